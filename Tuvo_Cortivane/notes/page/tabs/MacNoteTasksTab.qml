import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Actions
import QtQuick
import QtQuick.Controls

// The tasks tab of a note page: the note's tasks as shared task rows, the highlighted one on a pink
// ground; "Finding the tasks…" while the note is processed and none has come; "No tasks in this note."
Item {
    id: root
    property string entryId
    property bool isProcessing: false
    // Set while the note is stalled in processing.
    property string stallText
    property string flashingTaskId
    readonly property MacNoteTasksTabState tabState: tasksTab
    signal open(string taskId)

    MacNoteTasksTabState {
        id: tasksTab
        entryId: root.entryId
        isProcessing: root.isProcessing
        flashingTaskId: root.flashingTaskId
        onOpenRequested: taskId => root.open(taskId)
    }

    implicitHeight: tasksTab.content === "list" ? list.implicitHeight
                  : tasksTab.content === "finding" ? finding.implicitHeight : noneText.implicitHeight

    Column {
        id: list
        objectName: "tasksList"
        visible: tasksTab.content === "list"
        width: root.width
        spacing: 8

        TaskWriteFailureNotice {
            objectName: "tasksWriteFailure"
            width: list.width
        }
        Repeater {
            model: tasksTab.rows
            delegate: Item {
                id: taskItem
                required property var modelData
                required property int index
                objectName: "taskRow" + index
                width: list.width
                implicitHeight: taskRow.implicitHeight + 8

                Rectangle {
                    objectName: "taskFlash" + taskItem.index
                    anchors.fill: parent
                    radius: 8
                    color: Palette.brand
                    opacity: taskItem.modelData.flashing ? 0.18 : 0
                }
                TaskRowView {
                    id: taskRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    title: taskItem.modelData.title
                    isCompleted: taskItem.modelData.isCompleted
                    isOnActions: taskItem.modelData.onActions
                    onToggle: tasksTab.toggle(taskItem.modelData.id, taskItem.modelData.isCompleted)
                    onOpenDetail: tasksTab.open(taskItem.modelData.id)
                    onSetOnActions: onList => tasksTab.setOnActions(taskItem.modelData.id, onList)
                }
            }
        }
    }

    MacNoteStatusLine {
        id: finding
        objectName: "tasksFinding"
        visible: tasksTab.content === "finding"
        width: root.width
        still: root.stallText !== ""
        text: still ? root.stallText : qsTr("Finding the tasks…")
    }

    Label {
        id: noneText
        objectName: "tasksNone"
        visible: tasksTab.content === "none"
        width: root.width
        text: qsTr("No tasks in this note.")
        font.pixelSize: 14
        color: Palette.secondaryText
        wrapMode: Text.Wrap
    }
}
