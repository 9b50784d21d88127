import TuvoCortivane.Assistant
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// What the assistant waits to do on a note and what it did: approve or skip each waiting action (or all
// of them), undo or dismiss a done one, open the task a changed line touched or the note's hand-off.
// Every line is plain text: nothing a server wrote becomes markup or a link.
Item {
    id: root
    property QtObject model: null
    readonly property MacActionsPopoverState popoverState: popover
    // The app's text size over its default; from the largest standard size up a done line's controls
    // go under its text.
    property real fontScale: Qt.application.font.pointSize > 0 ? Qt.application.font.pointSize / 11 : 1
    // A note page demonstration runs: the buttons carry click targets and the popover reports what it draws.
    property bool demoRunning: false
    signal openTask(string taskId)
    signal openHandoff()
    signal close()

    MacActionsPopoverState {
        id: popover
        model: root.model
        fontScale: root.fontScale
        onOpenTaskRequested: taskId => root.openTask(taskId)
        onOpenHandoffRequested: root.openHandoff()
        onCloseRequested: root.close()
    }

    readonly property int spring: ReduceMotion.reduceMotion ? 0 : 200

    implicitWidth: 340
    implicitHeight: column.implicitHeight + 32

    Loader {
        anchors.fill: parent
        z: -1
        active: root.demoRunning
        sourceComponent: Component { TuvoActionsReporter { popover: root.popoverState } }
    }

    ColumnLayout {
        id: column
        x: 0
        y: 16
        width: 340
        spacing: 18

        RowLayout {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 6
            Row {
                spacing: 6
                Accessible.role: Accessible.Heading
                Accessible.name: "Tuvo on this note"
                Label { text: "✦"; color: Palette.accent; font.pixelSize: 15; font.weight: Font.DemiBold; Accessible.ignored: true }
                Label { objectName: "popoverTitle"; text: "Tuvo on this note"; font.pixelSize: 15; font.weight: Font.DemiBold; color: Palette.text }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            LinkButton {
                objectName: "popoverDone"
                text: "Done"
                palette.buttonText: Palette.secondaryText
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: "Close"
                onClicked: popover.close()
            }
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(sections.implicitHeight, 480)
            contentHeight: sections.implicitHeight
            clip: true
            boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

            ColumnLayout {
                id: sections
                x: 16
                width: scroller.width - 32
                spacing: 18

                // Waiting card.
                ColumnLayout {
                    objectName: "popoverWaiting"
                    visible: popover.hasCard
                    Layout.fillWidth: true
                    spacing: 8
                    MacActionsSectionLabel { text: "Needs your yes" }
                    Repeater {
                        model: KeptRows { rows: popover.pendingRows }
                        delegate: Rectangle {
                            id: box
                            required property var modelData
                            required property int index
                            objectName: "pendingBox" + index
                            Layout.fillWidth: true
                            implicitHeight: boxColumn.implicitHeight + 24
                            radius: 10
                            color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, Palette.dark ? 0.16 : 0.07)
                            Accessible.role: Accessible.Grouping
                            Accessible.name: modelData.text

                            ColumnLayout {
                                id: boxColumn
                                x: 12; y: 12
                                width: box.width - 24
                                spacing: 4
                                Label {
                                    objectName: "pendingText" + box.index
                                    Layout.fillWidth: true
                                    text: box.modelData.text
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.pixelSize: 14
                                    color: Palette.text
                                }
                                Label {
                                    objectName: "pendingQuote" + box.index
                                    visible: box.modelData.quote.length > 0
                                    Layout.fillWidth: true
                                    text: "“" + box.modelData.quote + "”"
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.pixelSize: 13
                                    font.italic: true
                                    color: Palette.secondaryText
                                }
                                RowLayout {
                                    Layout.topMargin: 6
                                    spacing: 8
                                    enabled: !popover.isApprovingAll
                                    SmallSpinner { visible: box.modelData.busy; Layout.preferredWidth: 14; Layout.preferredHeight: 14 }
                                    ProminentButton {
                                        objectName: "approve" + box.index
                                        visible: !box.modelData.busy
                                        text: "Approve"
                                        highlighted: true
                                        Accessible.name: "Approve: " + box.modelData.text
                                        onClicked: popover.approve(box.modelData.id)
                                        ClickTarget { key: "tuvo.approve." + box.modelData.id; running: root.demoRunning }
                                    }
                                    Button {
                                        objectName: "skip" + box.index
                                        visible: !box.modelData.busy
                                        text: "Skip"
                                        Accessible.name: "Skip: " + box.modelData.text
                                        onClicked: popover.skip(box.modelData.id)
                                        ClickTarget { key: "tuvo.skip." + box.modelData.id; running: root.demoRunning }
                                    }
                                }
                            }
                        }
                    }
                    RowLayout {
                        objectName: "approveAllRow"
                        visible: popover.showsApproveAll
                        Layout.topMargin: 2
                        spacing: 8
                        Button {
                            objectName: "approveAll"
                            text: "Approve all"
                            enabled: !popover.isApprovingAll
                            onClicked: popover.approveAll()
                            ClickTarget { key: "tuvo.approveAll"; running: root.demoRunning }
                        }
                        SmallSpinner { visible: popover.isApprovingAll; Layout.preferredWidth: 14; Layout.preferredHeight: 14 }
                    }
                }

                // Error line.
                RowLayout {
                    objectName: "popoverError"
                    visible: popover.errorText.length > 0
                    Layout.fillWidth: true
                    spacing: 6
                    Symbol { name: "exclamationmark.circle"; size: 14; color: Palette.destructive; Layout.alignment: Qt.AlignTop }
                    Label {
                        objectName: "popoverErrorText"
                        Layout.fillWidth: true
                        text: popover.errorText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: Palette.destructive
                    }
                    Item { Layout.minimumWidth: 8 }
                    LinkButton {
                        objectName: "popoverErrorDismiss"
                        text: "Dismiss"
                        palette.buttonText: Palette.secondaryText
                        onClicked: popover.clearError()
                    }
                }

                // Done lines.
                ColumnLayout {
                    objectName: "popoverDoneList"
                    visible: popover.doneRows.length > 0
                    Layout.fillWidth: true
                    spacing: 10
                    MacActionsSectionLabel { text: "Done" }
                    Repeater {
                        model: KeptRows { rows: popover.doneRows }
                        delegate: Item {
                            id: line
                            required property var modelData
                            required property int index
                            readonly property bool quietLook: modelData.emphasis !== "normal"
                            readonly property bool large: popover.largeTypeLayout
                            objectName: "doneLine" + index
                            Layout.fillWidth: true
                            implicitHeight: large ? textColumn.implicitHeight + 4 + controlsBox.height
                                                  : Math.max(textColumn.implicitHeight, controlsBox.height)

                            Symbol {
                                y: 2
                                width: 16
                                name: line.modelData.symbol
                                size: 12
                                color: line.quietLook ? Palette.secondaryText : Palette.accent
                                Accessible.ignored: true
                            }
                            Column {
                                id: textColumn
                                x: 24
                                width: line.width - 24 - (line.large ? 0 : controlsBox.width + 10)
                                spacing: 2
                                TextEdit {
                                    objectName: "doneText" + line.index
                                    width: parent.width
                                    text: line.modelData.text
                                    textFormat: TextEdit.PlainText
                                    readOnly: true
                                    selectByMouse: true
                                    wrapMode: TextEdit.Wrap
                                    font.pixelSize: 14
                                    font.strikeout: line.modelData.emphasis === "struck"
                                    color: line.quietLook ? Palette.secondaryText : Palette.text
                                }
                                Row {
                                    objectName: "changedHint" + line.index
                                    visible: line.modelData.changed
                                    spacing: 6
                                    Label { text: "Changed since."; font.pixelSize: 13; color: Palette.secondaryText }
                                    Label {
                                        objectName: "changedOpen" + line.index
                                        visible: line.modelData.taskId.length > 0
                                        text: "Open"
                                        font.pixelSize: 13
                                        font.underline: true
                                        color: Palette.accent
                                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: popover.openTask(line.modelData.taskId) }
                                    }
                                }
                            }
                            Item {
                                id: controlsBox
                                x: line.large ? 24 : line.width - width
                                y: line.large ? textColumn.implicitHeight + 4 : 0
                                width: line.modelData.busy ? 14 : controls.implicitWidth
                                height: line.modelData.busy ? 14 : controls.implicitHeight
                                SmallSpinner { visible: line.modelData.busy; width: 14; height: 14 }
                                Row {
                                    id: controls
                                    objectName: "doneControls" + line.index
                                    visible: !line.modelData.busy
                                    spacing: 8
                                    Label {
                                        objectName: "doneOpen" + line.index
                                        visible: line.modelData.showsOpen
                                        text: "Open"
                                        font.pixelSize: 13
                                        font.weight: Font.DemiBold
                                        color: Palette.accent
                                        Accessible.role: Accessible.Button
                                        Accessible.name: "Open the brief"
                                        HoverHandler { id: openHover }
                                        ToolTip.visible: openHover.hovered
                                        ToolTip.delay: AppToolTip.delay
                                        ToolTip.text: "Show the note's Hand-off tab"
                                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: popover.openHandoff() }
                                        ClickTarget { key: "tuvo.open." + line.modelData.id; running: root.demoRunning }
                                    }
                                    Label {
                                        visible: line.modelData.showsSeparator
                                        text: "·"
                                        leftPadding: 2; rightPadding: 2
                                        font.pixelSize: 13
                                        color: Palette.secondaryText
                                        Accessible.ignored: true
                                    }
                                    Label {
                                        objectName: "doneUndo" + line.index
                                        visible: line.modelData.showsUndo
                                        text: "Undo"
                                        font.pixelSize: 13
                                        color: Palette.accent
                                        Accessible.role: Accessible.Button
                                        Accessible.name: "Undo " + line.modelData.text
                                        HoverHandler { id: undoHover }
                                        ToolTip.visible: undoHover.hovered
                                        ToolTip.delay: AppToolTip.delay
                                        ToolTip.text: "Put it back the way it was"
                                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: popover.undo(line.modelData.id) }
                                        ClickTarget { key: "tuvo.undo." + line.modelData.id; running: root.demoRunning }
                                    }
                                    Label {
                                        objectName: "doneDismiss" + line.index
                                        visible: line.modelData.showsDismiss
                                        text: "Dismiss"
                                        font.pixelSize: 13
                                        color: Palette.secondaryText
                                        Accessible.role: Accessible.Button
                                        Accessible.name: "Dismiss " + line.modelData.text
                                        HoverHandler { id: dismissHover }
                                        ToolTip.visible: dismissHover.hovered
                                        ToolTip.delay: AppToolTip.delay
                                        ToolTip.text: "Clear this from the note"
                                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: popover.dismiss(line.modelData.id) }
                                        ClickTarget { key: "tuvo.dismiss." + line.modelData.id; running: root.demoRunning }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
