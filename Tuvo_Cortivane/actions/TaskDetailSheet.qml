import TuvoCortivane.Actions
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The editor of one task as a modal sheet. Its edits are written by Done and the source-note button
// only; completion, "Add to Actions" and Delete act at once.
Popup {
    id: sheet
    objectName: "taskDetailSheet"
    property string taskId
    readonly property TaskDetailSheetState sheetState: detail
    signal openEntry(string entryId, string taskId)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 480
    height: 560
    modal: true
    // The sheet holds the keyboard while it shows: nothing typed reaches the rows behind it.
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    onOpened: {
        detail.load()
        titleField.forceActiveFocus(Qt.PopupFocusReason)
    }
    // The keyboard goes back where it was when the sheet opened (a row of the list, the note page).
    property Item returnFocusTo: null
    onAboutToShow: returnFocusTo = parent && parent.Window ? parent.Window.activeFocusItem : null
    onClosed: {
        if (returnFocusTo && returnFocusTo.visible)
            returnFocusTo.forceActiveFocus(Qt.PopupFocusReason)
        returnFocusTo = null
    }

    TaskDetailSheetState {
        id: detail
        taskId: sheet.taskId
        onCloseRequested: sheet.close()
        onOpenEntryRequested: (entryId, taskId) => sheet.openEntry(entryId, taskId)
    }

    background: Rectangle {
        color: Palette.window
        radius: 10
        border.color: Palette.separator
    }

    contentItem: ColumnLayout {
        spacing: 0
        Keys.onReturnPressed: event => { if (!(event.modifiers & Qt.ShiftModifier)) detail.done() }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            spacing: 12
            AbstractButton {
                objectName: "detailCompletion"
                visible: detail.exists
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                onClicked: detail.toggleCompleted()
                contentItem: Symbol {
                    name: detail.isCompleted ? "checkmark.circle.fill" : "circle"
                    size: 22
                    color: detail.isCompleted ? Palette.accent : Palette.secondaryText
                }
                Accessible.name: detail.isCompleted ? qsTr("Mark as not done") : qsTr("Mark as done")
            }
            Label {
                objectName: "detailHeading"
                text: detail.heading
                font.family: "serif"
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Palette.text
            }
            Item { Layout.fillWidth: true }
            ProminentButton {
                objectName: "detailDone"
                text: qsTr("Done")
                highlighted: true
                onClicked: detail.done()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Palette.separator }
        TaskWriteFailureNotice {
            objectName: "detailWriteFailure"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: visible ? 10 : 0
        }

        Item {
            objectName: "detailMissing"
            visible: !detail.exists
            Layout.fillWidth: true
            Layout.fillHeight: true
            Column {
                anchors.centerIn: parent
                spacing: 8
                Symbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "trash"
                    size: 28
                    color: Palette.secondaryText
                }
                Label {
                    text: qsTr("This task no longer exists.")
                    color: Palette.secondaryText
                }
            }
        }

        ScrollView {
            id: scroller
            visible: detail.exists
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical.policy: ScrollBar.AsNeeded
            contentWidth: availableWidth
            // The column sits 20 down: the view scrolls to its last line and 20 beyond.
            contentHeight: fields.implicitHeight + 40

            ColumnLayout {
                id: fields
                width: scroller.availableWidth - 40
                x: 20
                y: 20
                spacing: 18

                component SectionLabel: Label {
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Palette.secondaryText
                }

                Label {
                    objectName: "detailUnsaved"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: detail.unsavedNotice
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Palette.warning
                }

                ColumnLayout {
                    spacing: 5
                    Layout.fillWidth: true
                    SectionLabel { text: qsTr("Title") }
                    TextField {
                        id: titleField
                        objectName: "detailTitle"
                        focus: true
                        Layout.fillWidth: true
                        placeholderText: qsTr("Title")
                        text: detail.title
                        onTextEdited: detail.title = text
                        onAccepted: detail.done()
                    }
                }
                ColumnLayout {
                    spacing: 5
                    Layout.fillWidth: true
                    SectionLabel { text: qsTr("Notes") }
                    TextArea {
                        objectName: "detailNotes"
                        // Tab goes on to the next control, as from every field of a form.
                        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        Layout.fillWidth: true
                        Layout.minimumHeight: 80
                        wrapMode: TextEdit.Wrap
                        padding: 6
                        text: detail.description
                        onTextChanged: if (text !== detail.description) detail.description = text
                        background: Rectangle {
                            radius: 6
                            color: Palette.surface
                            border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.12)
                        }
                    }
                }
                ColumnLayout {
                    spacing: 5
                    SectionLabel { text: qsTr("Due") }
                    Button {
                        id: dayButton
                        objectName: "detailDay"
                        text: detail.dayText
                        icon.name: ""
                        onClicked: dayPopup.open()
                        Popup {
                            id: dayPopup
                            focus: true
                            y: dayButton.height + 4
                            padding: 8
                            contentItem: ColumnLayout {
                                spacing: 4
                                RowLayout {
                                    ToolButton { text: "‹"; onClicked: grid.shiftMonth(-1); Accessible.name: qsTr("Previous month") }
                                    Label {
                                        Layout.fillWidth: true
                                        horizontalAlignment: Text.AlignHCenter
                                        text: grid.title
                                        font.weight: Font.DemiBold
                                    }
                                    ToolButton { text: "›"; onClicked: grid.shiftMonth(1); Accessible.name: qsTr("Next month") }
                                }
                                DayOfWeekRow {
                                    Layout.fillWidth: true
                                    locale: grid.locale
                                }
                                MonthGrid {
                                    id: grid
                                    objectName: "detailMonthGrid"
                                    Layout.fillWidth: true
                                    month: detail.dayMonth
                                    year: detail.dayYear
                                    function shiftMonth(step) {
                                        const next = new Date(Date.UTC(year, month + step, 1))
                                        year = next.getUTCFullYear()
                                        month = next.getUTCMonth()
                                    }
                                    delegate: Label {
                                        required property var model
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                        text: model.day
                                        readonly property bool chosen: model.year === detail.dayYear
                                            && model.month === detail.dayMonth && model.day === detail.dayOfMonth
                                        // Days of the months beside it can be picked too: set apart in the
                                        // secondary words' colour, which still reads, not faded.
                                        color: chosen ? Palette.onFill
                                             : model.month === grid.month ? Palette.text : Palette.secondaryText
                                        background: Rectangle {
                                            radius: width / 2
                                            color: parent.chosen ? Palette.brand : "transparent"
                                        }
                                    }
                                    // The picked day as a plain calendar day, whatever the zone.
                                    onClicked: date => {
                                        detail.pickDay(date.getFullYear(), date.getMonth(), date.getDate())
                                        dayPopup.close()
                                    }
                                }
                            }
                        }
                    }
                }
                ColumnLayout {
                    spacing: 5
                    SectionLabel { text: qsTr("Priority") }
                    SegmentedControl {
                        objectName: "detailPriority"
                        currentIndex: detail.priority
                        onCurrentIndexChanged: detail.priority = currentIndex
                        Repeater {
                            model: detail.priorityLabels
                            SegmentButton { required property string modelData; text: modelData; width: implicitWidth }
                        }
                    }
                }
                ColumnLayout {
                    spacing: 5
                    SectionLabel { text: qsTr("Matrix") }
                    SegmentedControl {
                        objectName: "detailQuadrant"
                        currentIndex: detail.quadrant
                        onCurrentIndexChanged: detail.quadrant = currentIndex
                        Repeater {
                            model: detail.quadrantLabels
                            SegmentButton { required property string modelData; text: modelData; width: implicitWidth }
                        }
                    }
                }
                ColumnLayout {
                    spacing: 5
                    SectionLabel { text: qsTr("Project") }
                    ComboBox {
                        objectName: "detailProject"
                        Layout.preferredWidth: 240
                        model: detail.projectChoices
                        currentIndex: detail.projectIndex
                        onActivated: index => detail.projectIndex = index
                    }
                }
                ColumnLayout {
                    spacing: 5
                    visible: detail.exists
                    Layout.fillWidth: true
                    SectionLabel { text: qsTr("Assigned to") }
                    RowLayout {
                        TaskAssigneeChip { taskId: sheet.taskId }
                        Label {
                            objectName: "detailHandedOver"
                            visible: detail.showsHandedOverNotice
                            text: qsTr("You can mark it done; the rest is theirs to edit.")
                            font.pixelSize: 11
                            color: Palette.secondaryText
                        }
                        Item { Layout.fillWidth: true }
                    }
                }
                ColumnLayout {
                    spacing: 5
                    visible: detail.hasSourceEntry
                    SectionLabel { text: qsTr("From") }
                    AbstractButton {
                        objectName: "detailSource"
                        hoverEnabled: true
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                        onClicked: detail.openSource()
                        contentItem: Row {
                            spacing: 6
                            Symbol { name: "doc.text"; size: 13; color: Palette.accent; anchors.verticalCenter: parent.verticalCenter }
                            Label { text: detail.sourceTitle; color: Palette.accent; elide: Text.ElideRight }
                            Symbol { name: "arrow.up.right"; size: 10; color: Palette.accent; anchors.verticalCenter: parent.verticalCenter }
                        }
                        ToolTip.visible: hovered
                        ToolTip.delay: AppToolTip.delay
                        ToolTip.text: qsTr("Open the note this action came from")
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Palette.separator }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            AbstractButton {
                objectName: "detailDelete"
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                onClicked: detail.showDeleteConfirm = true
                contentItem: Row {
                    spacing: 4
                    Symbol { name: "trash"; size: 13; color: Palette.destructive; anchors.verticalCenter: parent.verticalCenter }
                    Label { text: qsTr("Delete"); color: Palette.destructive }
                }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "detailAddToActions"
                visible: detail.showsAddToActions
                text: qsTr("Add to Actions")
                onClicked: detail.addToActions()
            }
        }
    }

    TitledDialog {
        id: deleteConfirmDialog
        objectName: "detailDeleteConfirm"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        width: 360
        title: qsTr("Delete this action?")
        visible: detail.showDeleteConfirm
        onRejected: detail.showDeleteConfirm = false
        contentItem: Label {
            text: qsTr("This removes it everywhere. It can't be undone.")
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                objectName: "detailDeleteConfirmButton"
                text: qsTr("Delete")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: detail.confirmDelete()
            }
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
    }
}
