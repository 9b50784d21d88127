import TuvoCortivane.Projects
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Actions
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A project's Matrix tab: the completed switch (shared with the Tasks tab) over the four cells, two by two.
// Cards drag between cells; a card opens the task's detail sheet.
Item {
    id: root
    objectName: "projectMatrixView"
    property ProjectDetailViewState page
    property ProjectMatrixViewState matrixState: ProjectMatrixViewState { page: root.page }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        // The column sits 20 down: the view scrolls to its last line and 20 beyond.
        contentHeight: matrixColumn.implicitHeight + 40

        ColumnLayout {
            id: matrixColumn
            x: 24
            y: 20
            width: scroll.availableWidth - 48
            spacing: 18

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Symbol { name: "square.grid.2x2"; size: 18; color: Palette.text }
                Label {
                    text: qsTr("Priority Matrix")
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: Palette.text
                }
                Item { Layout.fillWidth: true }
                AppSwitch {
                    objectName: "matrixShowCompleted"
                    text: qsTr("Show completed")
                    font.pixelSize: 12
                    checked: root.matrixState.showCompleted
                    onToggled: root.matrixState.showCompleted = checked
                }
            }
            TaskWriteFailureNotice {
                objectName: "matrixWriteFailure"
                Layout.fillWidth: true
            }

            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 18
                rowSpacing: 18
                // The four cells stay as the tasks change; each follows its own entry and its own cards.
                Repeater {
                    model: 4
                    delegate: ProjectMatrixQuadrant {
                        required property int index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 10
                        Layout.alignment: Qt.AlignTop
                        quadrant: root.matrixState.quadrants[index]
                        cards: root.matrixState.cards(index)
                        maximumCardsHeight: Math.max(240, scroll.height - 160)
                        onToggle: taskId => root.matrixState.toggle(taskId)
                        onOpen: taskId => root.matrixState.openDetail(taskId)
                        onSetOnActions: (taskId, onList) => root.matrixState.setOnActions(taskId, onList)
                        onMove: text => root.matrixState.moveTo(text, quadrant.key)
                    }
                }
            }
            Item { implicitHeight: 20 }
        }
    }

    Loader {
        active: root.matrixState.detailTaskId.length > 0
        sourceComponent: TaskDetailSheet {
            taskId: root.matrixState.detailTaskId
            onClosed: root.matrixState.closeDetail()
            onOpenEntry: (entryId, taskId) => root.matrixState.openEntry(entryId, taskId)
            Component.onCompleted: open()
        }
    }
}
