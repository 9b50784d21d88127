import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Actions
import QtQuick
import QtQuick.Controls

// The first open tasks of the Actions list, ticked off or opened in their sheet right here.
Item {
    id: card
    objectName: "actionsCard"
    property var tasks: []
    property int totalCount: 0
    signal seeAll()
    signal complete(string taskId)
    signal openDetail(string taskId)
    signal openProject(string projectId)

    implicitHeight: content.implicitHeight + 40

    CardSurface { anchors.fill: parent }

    Column {
        id: content
        x: 20
        y: 20
        width: card.width - 40
        spacing: 14

        DashboardCardHeader {
            width: content.width
            title: "Actions"
            buttonName: "actionsSeeAll"
            buttonText: card.totalCount >= 9 ? "See all " + card.totalCount : ""
            onButtonClicked: card.seeAll()
        }

        TaskWriteFailureNotice {
            objectName: "actionsCardWriteFailure"
            width: content.width
        }

        Row {
            objectName: "actionsEmptyState"
            visible: card.tasks.length === 0
            topPadding: 6
            bottomPadding: 6
            spacing: 12
            Symbol { name: "checkmark.circle"; size: 20; color: Palette.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Label { anchors.verticalCenter: parent.verticalCenter; text: "All clear."; color: Palette.secondaryText }
        }

        Column {
            objectName: "actionsList"
            visible: card.tasks.length > 0
            width: content.width
            // Kept rows: ticking one off moves the others up a row instead of making every row again.
            Repeater {
                model: KeptRows { rows: card.tasks }
                delegate: Column {
                    id: taskEntry
                    required property var modelData
                    required property int index
                    width: content.width
                    TaskRowView {
                        width: parent.width
                        taskId: taskEntry.modelData.id
                        title: taskEntry.modelData.title
                        density: "compact"
                        showsProjectChip: true
                        canOpenProject: true
                        showsOnActionsToggle: false
                        onToggle: card.complete(taskEntry.modelData.id)
                        onOpenDetail: card.openDetail(taskEntry.modelData.id)
                        onOpenProject: projectId => card.openProject(projectId)
                    }
                    Rectangle {
                        visible: taskEntry.index < card.tasks.length - 1
                        width: parent.width
                        height: 1
                        color: Palette.separator
                    }
                }
            }
        }
    }
}
