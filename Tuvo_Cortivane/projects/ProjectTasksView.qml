import TuvoCortivane.Projects
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Actions
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A project's Tasks tab: the counts line and the completed switch, the add field, the open tasks by when
// they are due, then the completed group. Every row has a menu (Move to, Actions, Delete).
Item {
    id: root
    objectName: "projectTasksView"
    property ProjectDetailViewState page
    property ProjectTasksViewState tasksState: ProjectTasksViewState { page: root.page }

    ListView {
        id: list
        objectName: "projectTasksRows"
        anchors.fill: parent
        // Rows scrolled up past the tab's top stay inside the tab, off the project's header and the toolbar.
        clip: true
        model: root.tasksState.rows
        boundsBehavior: Flickable.StopAtBounds
        // Rows that leave the view are kept for rows that come into it: building one costs more than a frame has.
        reuseItems: true
        currentIndex: -1
        readonly property real columnWidth: Math.min(820, width - 48)
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        // The list keys move the current task over the headings, Return opens it and Space ticks it; the add
        // field keeps the keys it types with.
        activeFocusOnTab: true
        keyNavigationEnabled: false
        highlightMoveDuration: 0
        highlight: ListKeyRing { visible: list.activeFocus }
        // Tab into the list lands on a row the ring shows, not on none.
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        Keys.onPressed: event => {
            if (list.Window.activeFocusItem instanceof TextInput)
                return
            if (ListKeyMove.moveCurrent(list, event.key, event.modifiers, row => root.tasksState.rows.isTaskRow(row))) {
                event.accepted = true
            } else if (list.currentItem && root.tasksState.rows.isTaskRow(list.currentIndex)
                       && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
                if (event.key === Qt.Key_Space)
                    root.tasksState.toggle(list.currentItem.taskId)
                else
                    root.tasksState.openDetail(list.currentItem.taskId)
                event.accepted = true
            }
        }

        header: Item {
            width: list.width
            implicitHeight: top.implicitHeight + 20
            ColumnLayout {
                id: top
                x: 24
                y: 20
                width: list.columnWidth
                spacing: 14

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Symbol { name: "checklist"; size: 15; color: Palette.secondaryText }
                    Label {
                        text: qsTr("Tasks")
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Palette.secondaryText
                    }
                    Label {
                        objectName: "projectTasksCounts"
                        text: root.tasksState.countsText
                        font.pixelSize: 11
                        color: Palette.tertiaryText
                    }
                    Item { Layout.fillWidth: true }
                    AppSwitch {
                        objectName: "projectTasksShowCompleted"
                        text: qsTr("Show completed")
                        font.pixelSize: 11
                        checked: root.tasksState.showCompleted
                        onToggled: root.tasksState.showCompleted = checked
                    }
                }
                TaskWriteFailureNotice {
                    objectName: "projectTasksWriteFailure"
                    Layout.fillWidth: true
                }

                GlassCard {
                    Layout.fillWidth: true
                    cornerRadius: 10
                    implicitHeight: addRow.implicitHeight + 20
                    RowLayout {
                        id: addRow
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        anchors.topMargin: 10
                        anchors.bottomMargin: 10
                        spacing: 10
                        Symbol { name: "plus.circle.fill"; size: 16; color: Palette.accent }
                        TextField {
                            objectName: "projectTasksAddField"
                            Layout.fillWidth: true
                            background: null
                            placeholderText: root.tasksState.placeholder
                            text: root.tasksState.draftTask
                            onTextEdited: root.tasksState.draftTask = text
                            onAccepted: root.tasksState.submitDraft()
                        }
                        ProminentButton {
                            objectName: "projectTasksAdd"
                            visible: root.tasksState.draftTask.length > 0
                            text: qsTr("Add")
                            highlighted: true
                            font.pixelSize: 12
                            onClicked: root.tasksState.submitDraft()
                        }
                    }
                }

                ColumnLayout {
                    objectName: "projectTasksEmpty"
                    visible: !root.tasksState.hasTasks
                    Layout.fillWidth: true
                    Layout.topMargin: 28
                    Layout.bottomMargin: 28
                    spacing: 8
                    Symbol { Layout.alignment: Qt.AlignHCenter; name: "checkmark.circle"; size: 30; color: Palette.secondaryText }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: qsTr("No tasks yet")
                        color: Palette.secondaryText
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: qsTr("Add one above, or create a note — extracted tasks land here.")
                        font.pixelSize: 11
                        color: Palette.tertiaryText
                    }
                }
            }
        }

        delegate: Loader {
            id: slot
            required property int index
            required property string kind
            required property string taskId
            required property string bucket
            required property string label
            required property int count
            required property bool inCard
            required property bool firstInCard
            required property bool lastInCard
            required property bool expanded
            // Kept aside by the list view for a row that comes into view: no longer one of the tab's rows.
            property bool pooled: false
            ListView.onPooled: pooled = true
            ListView.onReused: pooled = false
            visible: !pooled
            x: 24
            width: list.columnWidth
            sourceComponent: kind === "task" ? taskSlot : kind === "group" ? sectionHeading : completedHeading

            Component {
                id: sectionHeading
                Item {
                    objectName: "projectTasksSection_" + slot.bucket
                    // The first section sits under the add field, the others 18 below the card above.
                    implicitHeight: (slot.index === 0 ? 14 : 18) + headingText.implicitHeight + 6
                    Label {
                        id: headingText
                        y: slot.index === 0 ? 14 : 18
                        text: slot.label
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Palette.secondaryText
                    }
                }
            }
            Component {
                id: completedHeading
                Item {
                    objectName: "projectTasksCompleted"
                    implicitHeight: (slot.index === 0 ? 14 : 18) + completedButton.implicitHeight
                    CompletedGroupHeader {
                        id: completedButton
                        y: slot.index === 0 ? 14 : 18
                        width: parent.width
                        count: slot.count
                        expanded: slot.expanded
                        onClicked: root.tasksState.completedExpanded = !root.tasksState.completedExpanded
                    }
                }
            }
            Component {
                id: taskSlot
                // A row of a section's card: the card's edge (its rounded ends on the first and last row), the
                // row and the divider under it; completed rows stand without a card.
                Item {
                    implicitHeight: taskRow.implicitHeight + (slot.inCard && !slot.lastInCard ? 1 : 0)
                    Item {
                        anchors.fill: parent
                        visible: slot.inCard
                        clip: true
                        GlassCard {
                            width: parent.width
                            y: slot.firstInCard ? 0 : -16
                            height: parent.height + (slot.firstInCard ? 0 : 16) + (slot.lastInCard ? 0 : 16)
                            cornerRadius: 12
                        }
                    }
                    ProjectTaskRow {
                        id: taskRow
                        objectName: slot.pooled ? "" : "projectTaskRow_" + taskId
                        width: parent.width
                        taskId: slot.taskId
                    }
                    Rectangle {
                        visible: slot.inCard && !slot.lastInCard
                        x: 40
                        y: taskRow.height
                        width: parent.width - 40
                        height: 1
                        color: Palette.separator
                    }
                }
            }
        }

        footer: Item { width: list.width; height: 20 }
    }

    // One task's row with its menu.
    component ProjectTaskRow: TaskRowView {
        id: taskRow
        objectName: "projectTaskRow_" + taskId
        density: "regular"
        showsProjectChip: false
        canOpenProject: false
        onToggle: root.tasksState.toggle(taskId)
        onOpenDetail: root.tasksState.openDetail(taskId)
        onSetOnActions: onList => root.tasksState.setOnActions(taskId, onList)
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: eventPoint => taskMenu.popup()
        }
        Menu {
            id: taskMenu
            objectName: "projectTaskMenu"
            Menu {
                title: qsTr("Move to")
                Repeater {
                    model: root.tasksState.quadrantChoices
                    MenuItem {
                        required property var modelData
                        text: modelData.label
                        onTriggered: root.tasksState.moveTo(taskRow.taskId, modelData.key)
                    }
                }
            }
            MenuItem {
                // The row's own state, not a search of the project's list.
                text: taskRow.onActions ? qsTr("Remove from Actions") : qsTr("Add to Actions")
                onTriggered: root.tasksState.toggleOnActions(taskRow.taskId)
            }
            MenuSeparator {}
            MenuItem {
                text: qsTr("Delete")
                palette.windowText: Palette.destructive
                palette.text: Palette.destructive
                onTriggered: root.tasksState.deleteTask(taskRow.taskId)
            }
        }
    }

    Loader {
        active: root.tasksState.detailTaskId.length > 0
        sourceComponent: TaskDetailSheet {
            taskId: root.tasksState.detailTaskId
            onClosed: root.tasksState.closeDetail()
            onOpenEntry: (entryId, taskId) => root.tasksState.openEntry(entryId, taskId)
            Component.onCompleted: open()
        }
    }
}
