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

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            x: 24
            y: 20
            width: Math.min(820, scroll.availableWidth - 48)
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
                Switch {
                    objectName: "projectTasksShowCompleted"
                    text: qsTr("Show completed")
                    font.pixelSize: 11
                    palette.highlight: Palette.brand
                    checked: root.tasksState.showCompleted
                    onToggled: root.tasksState.showCompleted = checked
                }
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
                    Symbol { name: "plus.circle.fill"; size: 16; color: Palette.brand }
                    TextField {
                        objectName: "projectTasksAddField"
                        Layout.fillWidth: true
                        background: null
                        placeholderText: root.tasksState.placeholder
                        text: root.tasksState.draftTask
                        onTextEdited: root.tasksState.draftTask = text
                        onAccepted: root.tasksState.submitDraft()
                    }
                    Button {
                        objectName: "projectTasksAdd"
                        visible: root.tasksState.draftTask.length > 0
                        text: qsTr("Add")
                        highlighted: true
                        palette.highlight: Palette.brand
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

            ColumnLayout {
                objectName: "projectTasksSections"
                visible: root.tasksState.hasTasks
                Layout.fillWidth: true
                spacing: 18

                Repeater {
                    model: root.tasksState.sections
                    delegate: ColumnLayout {
                        id: section
                        required property var modelData
                        objectName: "projectTasksSection_" + modelData.id
                        Layout.fillWidth: true
                        spacing: 6
                        Label {
                            text: section.modelData.title
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: Palette.secondaryText
                        }
                        GlassCard {
                            Layout.fillWidth: true
                            cornerRadius: 12
                            implicitHeight: sectionRows.implicitHeight
                            ColumnLayout {
                                id: sectionRows
                                width: parent.width
                                spacing: 0
                                Repeater {
                                    model: section.modelData.ids
                                    delegate: ColumnLayout {
                                        required property string modelData
                                        required property int index
                                        Layout.fillWidth: true
                                        spacing: 0
                                        ProjectTaskRow { Layout.fillWidth: true; taskId: modelData }
                                        Rectangle {
                                            visible: index < section.modelData.ids.length - 1
                                            Layout.fillWidth: true
                                            Layout.leftMargin: 40
                                            implicitHeight: 1
                                            color: Palette.separator
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                CompletedTasksGroup {
                    objectName: "projectTasksCompleted"
                    Layout.fillWidth: true
                    visible: root.tasksState.showCompleted && ids.length > 0
                    ids: root.tasksState.completedIds
                    expanded: root.tasksState.completedExpanded
                    onToggled: root.tasksState.completedExpanded = !root.tasksState.completedExpanded
                    row: Component { ProjectTaskRow {} }
                }
            }
            Item { implicitHeight: 20 }
        }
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
