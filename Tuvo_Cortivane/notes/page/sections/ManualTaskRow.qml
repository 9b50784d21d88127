import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Probing
import TuvoCortivane.Shell
import TuvoCortivane.Actions
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One to-do of a typed note: completion, title, description, assignee and delete.
RowLayout {
    id: row
    property var page
    property string taskId
    readonly property alias state: rowState

    spacing: 12

    ManualTaskRowState {
        id: rowState
        page: row.page
        taskId: row.taskId
    }
    Component.onDestruction: rowState.leave()

    AbstractButton {
        objectName: "todoCompletion"
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 3
        implicitWidth: 22
        implicitHeight: 22
        onClicked: rowState.toggleCompleted()
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
        background: Loader {
            active: rowState.demoRunning
            sourceComponent: TodoReporter { taskId: rowState.taskId; isCompleted: rowState.isCompleted }
        }
        contentItem: Symbol {
            name: rowState.isCompleted ? "checkmark.circle.fill" : "circle"
            size: 20
            color: rowState.isCompleted ? Palette.accent : Palette.secondaryText
        }
        Accessible.name: rowState.isCompleted ? qsTr("Mark as not done") : qsTr("Mark as done")
        ToolTip.visible: hovered
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: Accessible.name
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        TextField {
            objectName: "todoTitle"
            Layout.fillWidth: true
            placeholderText: qsTr("Task")
            background: null
            padding: 0
            text: rowState.title
            onTextEdited: rowState.title = text
            onAccepted: rowState.saveNow()
            font.strikeout: rowState.isCompleted
            color: rowState.isCompleted ? Palette.secondaryText : Palette.text
        }
        TextField {
            objectName: "todoDescription"
            Layout.fillWidth: true
            placeholderText: qsTr("Description")
            background: null
            padding: 0
            text: rowState.description
            onTextEdited: rowState.description = text
            onAccepted: rowState.saveNow()
            font.pixelSize: 13
            color: Palette.secondaryText
        }
    }

    TaskAssigneeChip {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 3
        name: rowState.assigneeName
        initials: rowState.assigneeInitials
    }

    AbstractButton {
        objectName: "todoDelete"
        Layout.alignment: Qt.AlignTop
        implicitWidth: 22
        implicitHeight: 22
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
        onClicked: rowState.deleteTodo()
        contentItem: Symbol { name: "trash"; size: 18; color: Palette.secondaryText }
        Accessible.name: qsTr("Delete to-do")
        ToolTip.visible: hovered
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: Accessible.name
    }
}
