import TuvoCortivane.Actions
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Probing
import TuvoCortivane.Shell
import TuvoCortivane.ProjectList
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The Actions page: the user's tasks in due groups, today's assistant completions, the completed group
// and the add field. Rows drag onto other rows of the due groups (upper or lower half); Alt+Up and
// Alt+Down move the focused row one place the same way.
FocusScope {
    id: page
    objectName: "actionsView"
    property ActionsViewState pageState: ActionsViewState {}
    // Rows by task id, for keyboard focus; the focused row keeps the focus when the list is rebuilt.
    property var rowItems: ({})
    property string focusedTaskId

    function focusRow(taskId) {
        const item = rowItems[taskId]
        if (!item)
            return
        item.forceActiveFocus(Qt.TabFocusReason)
        ScrollIntoView.reveal(scroll.contentItem, item)
    }

    Component.onCompleted: pageState.appeared()

    Shortcut {
        sequence: StandardKey.New
        context: Qt.WindowShortcut
        enabled: page.visible
        onActivated: page.pageState.focusAddField()
    }
    Shortcut {
        sequences: [StandardKey.Refresh, "Ctrl+R"]
        context: Qt.WindowShortcut
        enabled: page.visible
        onActivated: page.pageState.refresh()
    }
    Connections {
        target: page.pageState
        function onAddFieldFocusRequested() {
            addField.forceActiveFocus()
            ScrollIntoView.reveal(scroll.contentItem, addField)
        }
        function onAddFieldFocusReleased() { page.forceActiveFocus() }
        function onListChanged() {
            const id = page.focusedTaskId
            if (id.length > 0 && !(page.rowItems[id] && page.rowItems[id].activeFocus))
                Qt.callLater(page.focusRow, id)
        }
    }
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                page.pageState.becameActive()
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            id: column
            x: 32
            y: 32
            width: Math.min(820, scroll.availableWidth - 64)
            spacing: 24

            // Header.
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                ColumnLayout {
                    spacing: 4
                    Label {
                        objectName: "actionsTitle"
                        text: qsTr("Actions")
                        font.family: "serif"
                        font.pixelSize: 34
                        font.weight: Font.DemiBold
                        color: Palette.text
                    }
                    Label {
                        objectName: "actionsSummary"
                        text: page.pageState.headerSummary
                        font.pixelSize: 17
                        color: Palette.secondaryText
                        maximumLineCount: 1
                    }
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                Button {
                    id: mineOnly
                    objectName: "actionsMineOnly"
                    checkable: true
                    checked: page.pageState.model.mineOnly
                    onToggled: page.pageState.model.mineOnly = checked
                    text: qsTr("Mine only")
                    font.pixelSize: 12
                    contentItem: Row {
                        spacing: 4
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "person.fill"
                            size: 13
                            color: mineOnly.checked ? Palette.brand : Palette.secondaryText
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: mineOnly.text
                            font: mineOnly.font
                            color: mineOnly.checked ? Palette.brand : Palette.text
                        }
                    }
                    ToolTip.visible: hovered
                    ToolTip.delay: AppToolTip.delay
                    ToolTip.text: qsTr("Hide actions you handed to someone else")
                }
                ProjectFilterMenu {
                    selection: page.pageState.filterProjectId
                    onSelectionChanged: {
                        if (selection.toUpperCase() !== page.pageState.filterProjectId)
                            page.pageState.filterProjectId = selection
                    }
                }
                ToolButton {
                    objectName: "actionsNewTask"
                    text: qsTr("New Task")
                    onClicked: page.pageState.focusAddField()
                    ToolTip.visible: hovered
                    ToolTip.delay: AppToolTip.delay
                    ToolTip.text: qsTr("Add a task (Ctrl+N)")
                }
                ToolButton {
                    objectName: "actionsRefresh"
                    text: qsTr("Refresh")
                    enabled: !page.pageState.isLoading
                    onClicked: page.pageState.refresh()
                    ToolTip.visible: hovered
                    ToolTip.delay: AppToolTip.delay
                    ToolTip.text: qsTr("Reload your tasks")
                }
            }

            // Add-task area.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: addRow.implicitHeight + 20
                    radius: 12
                    color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.03)
                    border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.07)
                    RowLayout {
                        id: addRow
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        anchors.topMargin: 10
                        anchors.bottomMargin: 10
                        spacing: 10
                        Symbol { name: "plus.circle.fill"; size: 18; color: Palette.brand }
                        TextField {
                            id: addField
                            objectName: "actionsAddField"
                            Layout.fillWidth: true
                            placeholderText: qsTr("Add a task…")
                            background: null
                            text: page.pageState.draftTask
                            onTextEdited: page.pageState.draftTask = text
                            onAccepted: page.pageState.submitDraft()
                            Keys.onEscapePressed: page.pageState.escapeDraft()
                            onActiveFocusChanged: if (activeFocus) page.focusedTaskId = ""
                        }
                        ToolButton {
                            id: dueButton
                            objectName: "actionsDue"
                            text: page.pageState.draftDueLabel
                            font.pixelSize: 12
                            onClicked: dueMenu.popup(dueButton, 0, dueButton.height)
                            ToolTip.visible: hovered && !dueMenu.visible
                            ToolTip.delay: AppToolTip.delay
                            ToolTip.text: qsTr("When it's due")
                            Menu {
                                id: dueMenu
                                Repeater {
                                    model: page.pageState.dueLabels
                                    MenuItem {
                                        required property string modelData
                                        required property int index
                                        text: modelData
                                        checkable: true
                                        checked: page.pageState.draftDue === index
                                        onTriggered: page.pageState.draftDue = index
                                    }
                                }
                            }
                        }
                        Button {
                            objectName: "actionsAdd"
                            visible: page.pageState.canAdd
                            text: qsTr("Add")
                            highlighted: true
                            palette.highlight: Palette.brand
                            onClicked: page.pageState.submitDraft()
                        }
                    }
                }
                Label {
                    objectName: "actionsAddFailed"
                    visible: page.pageState.addFailed
                    Layout.leftMargin: 4
                    text: qsTr("Couldn't add that task. Check your connection and try again.")
                    font.pixelSize: 11
                    color: Palette.destructive
                }
            }

            // List area.
            BusyIndicator {
                objectName: "actionsLoading"
                visible: page.pageState.isLoading && page.pageState.isEmpty
                running: visible
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 36
            }
            LoadFailureBanner {
                objectName: "actionsLoadError"
                text: page.pageState.loadError
                Layout.preferredWidth: column.width
                Layout.topMargin: visible ? 12 : 0
                onRetry: page.pageState.refresh()
            }
            ColumnLayout {
                objectName: "actionsEmpty"
                visible: page.pageState.showsEmptyState
                Layout.preferredWidth: column.width
                Layout.topMargin: 16
                spacing: 12
                Symbol { Layout.alignment: Qt.AlignHCenter; name: "checkmark.circle"; size: 44; color: Palette.secondaryText }
                Label {
                    objectName: "actionsEmptyTitle"
                    Layout.alignment: Qt.AlignHCenter
                    text: page.pageState.emptyTitle
                    font.pixelSize: 17
                    color: Palette.secondaryText
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Type one above, capture tasks from an entry, or ask Tuvo to add one.")
                    font.pixelSize: 13
                    color: Palette.tertiaryText
                }
            }

            Repeater {
                model: page.pageState.isEmpty ? [] : page.pageState.groups
                delegate: ColumnLayout {
                    id: group
                    required property var modelData
                    objectName: "actionsGroup_" + modelData.bucket
                    Layout.fillWidth: true
                    spacing: 10
                    RowLayout {
                        spacing: 8
                        Label {
                            text: group.modelData.label
                            font.family: "serif"
                            font.pixelSize: 17
                            font.weight: Font.DemiBold
                            color: Palette.text
                        }
                        Rectangle {
                            implicitWidth: countText.implicitWidth + 12
                            implicitHeight: countText.implicitHeight + 2
                            radius: height / 2
                            color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.12)
                            Label {
                                id: countText
                                objectName: "actionsGroupCount"
                                anchors.centerIn: parent
                                text: group.modelData.count
                                font.pixelSize: 11
                                color: Palette.tertiaryText
                            }
                        }
                        Item { Layout.fillWidth: true }
                    }
                    TaskCard {
                        Layout.fillWidth: true
                        ids: group.modelData.ids
                        dropTargets: true
                    }
                }
            }

            ColumnLayout {
                objectName: "actionsDoneByTuvo"
                visible: !page.pageState.isEmpty && page.pageState.showsDoneByTuvo
                Layout.fillWidth: true
                spacing: 10
                RowLayout {
                    spacing: 6
                    Symbol { name: "sparkles"; size: 15; color: Palette.brand }
                    Label {
                        text: qsTr("Done by Tuvo today")
                        font.family: "serif"
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        color: Palette.text
                    }
                }
                TaskCard {
                    Layout.fillWidth: true
                    visible: page.pageState.doneByTuvoIds.length > 0
                    ids: page.pageState.doneByTuvoIds
                }
                Label {
                    objectName: "actionsUndoNote"
                    visible: page.pageState.tuvoUndoNote.length > 0
                    Layout.leftMargin: 4
                    text: page.pageState.tuvoUndoNote
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
            }

            CompletedTasksGroup {
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.rightMargin: 4
                visible: !page.pageState.isEmpty && ids.length > 0
                ids: page.pageState.completedIds
                expanded: page.pageState.completedExpanded
                onToggled: page.pageState.completedExpanded = !page.pageState.completedExpanded
                row: Component {
                    TaskRowFrame { dropTarget: false }
                }
            }
            Item { implicitHeight: 32 }
        }
    }

    // A group's card of rows with dividers between them.
    component TaskCard: Rectangle {
        id: card
        property var ids: []
        property bool dropTargets: false
        implicitHeight: cardRows.implicitHeight + 8
        radius: 12
        color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.03)
        border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.07)
        ColumnLayout {
            id: cardRows
            y: 4
            width: parent.width
            spacing: 0
            Repeater {
                model: card.ids
                delegate: ColumnLayout {
                    required property string modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 0
                    TaskRowFrame {
                        Layout.fillWidth: true
                        taskId: modelData
                        dropTarget: card.dropTargets
                    }
                    Rectangle {
                        visible: index < card.ids.length - 1
                        Layout.fillWidth: true
                        Layout.leftMargin: 38
                        implicitHeight: 1
                        color: Palette.separator
                    }
                }
            }
        }
    }

    // One row with its focus, keys, drag source and (in due groups) drop target and edge line.
    component TaskRowFrame: FocusScope {
        id: frame
        property string taskId
        property bool dropTarget: false
        readonly property bool draggable: taskRow.rowState.canDrag
        implicitHeight: taskRow.implicitHeight
        activeFocusOnTab: true
        objectName: "actionsRow_" + taskId
        Layout.fillWidth: true

        Component.onCompleted: page.rowItems[taskId] = frame
        onActiveFocusChanged: if (activeFocus) page.focusedTaskId = taskId
        Component.onDestruction: if (page.rowItems[taskId] === frame) delete page.rowItems[taskId]
        onHeightChanged: if (dropTarget) page.pageState.setRowHeight(taskId, height)

        Keys.onPressed: event => {
            if (event.modifiers & Qt.AltModifier && (event.key === Qt.Key_Up || event.key === Qt.Key_Down)) {
                page.pageState.moveByKey(taskId, event.key === Qt.Key_Up)
                event.accepted = true
            } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                page.focusRow(page.pageState.neighbourRow(taskId, event.key === Qt.Key_Up ? -1 : 1))
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                page.pageState.openDetail(taskId)
                event.accepted = true
            } else if (event.key === Qt.Key_Space) {
                page.pageState.toggle(taskId)
                event.accepted = true
            }
        }

        // In a demo run a probe finds the row's check box by its frame.
        Loader {
            anchors.fill: parent
            active: page.pageState.reportsRowFrames && frame.taskId.length > 0
            sourceComponent: ActionsDemoRowFrameReporter { taskId: frame.taskId }
        }

        Rectangle {
            anchors.fill: parent
            radius: 6
            color: "transparent"
            border.width: frame.activeFocus ? 2 : 0
            border.color: Palette.accent
        }

        TaskRowView {
            id: taskRow
            anchors.left: parent.left
            anchors.right: parent.right
            taskId: frame.taskId
            density: "regular"
            showsProjectChip: true
            canOpenProject: true
            showsOnActionsToggle: false
            showsUndo: page.pageState.undoableIds.indexOf(frame.taskId) >= 0
            onToggle: page.pageState.toggle(frame.taskId)
            onOpenDetail: page.pageState.openDetail(frame.taskId)
            onOpenProject: projectId => page.pageState.openProject(projectId)
            onTuvoUndo: page.pageState.undo(frame.taskId)

            Drag.active: dragHandler.active
            Drag.dragType: Drag.Automatic
            Drag.supportedActions: Qt.MoveAction
            Drag.mimeData: ({ "text/plain": frame.taskId })
            DragHandler {
                id: dragHandler
                enabled: frame.draggable
                target: null
            }
        }

        DropArea {
            objectName: "actionsDrop_" + frame.taskId
            anchors.fill: parent
            enabled: frame.dropTarget
            keys: ["text/plain"]
            onEntered: drag => page.pageState.hoverRow(frame.taskId, drag.y)
            onPositionChanged: drag => page.pageState.hoverRow(frame.taskId, drag.y)
            onExited: page.pageState.exitRow(frame.taskId)
            onDropped: drop => {
                if (!drop.hasText)
                    return
                drop.accept(Qt.MoveAction)
                page.pageState.dropOnRow(drop.text, frame.taskId, drop.y)
            }
        }

        Rectangle {
            objectName: "actionsEdge"
            visible: frame.dropTarget && page.pageState.targetedEdgeId === frame.taskId
            x: 10
            width: parent.width - 20
            height: 2
            radius: 1
            y: page.pageState.targetedEdgeAbove ? 0 : parent.height - height
            color: Palette.brand
        }
    }

    Loader {
        id: sheetLoader
        active: page.pageState.detailTaskId.length > 0
        sourceComponent: TaskDetailSheet {
            taskId: page.pageState.detailTaskId
            onClosed: {
                page.pageState.closeDetail()
                // The keyboard goes back to the row the sheet was opened from.
                Qt.callLater(page.focusRow, page.focusedTaskId)
            }
            onOpenEntry: (entryId, taskId) => page.pageState.openEntry(entryId, taskId)
            Component.onCompleted: open()
        }
    }
}
