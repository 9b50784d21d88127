import TuvoCortivane.Dictation
import TuvoCortivane.Appearance
import TuvoCortivane.Hover
import TuvoCortivane.Shell
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// The dark card of the latest dictations under the island: one row per dictation, its text on one line
// and its age (or how the pick went), the row under the pointer lit; a click inserts it.
Item {
    id: card
    objectName: "recentDictationsBubble"
    required property RecentDictationsBubbleState bubbleState

    implicitWidth: 380
    implicitHeight: column.implicitHeight + 8

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Qt.rgba(IslandPalette.face.r, IslandPalette.face.g, IslandPalette.face.b, 0.96)
        border.color: IslandPalette.primaryAt(0.16)
        border.width: 1
    }

    AlwaysOnHoverReader {
        anchors.fill: parent
        onChanged: inside => card.bubbleState.cardHoverChanged(inside)
    }

    Column {
        id: column
        x: 4
        y: 4
        width: parent.width - 8
        spacing: 2

        Text {
            objectName: "recentDictationsEmpty"
            visible: card.bubbleState.isEmpty
            width: parent.width
            padding: 10
            text: card.bubbleState.emptyText
            font.pixelSize: 11
            color: IslandPalette.tertiary
            wrapMode: Text.WordWrap
        }

        Repeater {
            model: card.bubbleState.rows
            delegate: AbstractButton {
                id: row
                required property var modelData
                objectName: "recentDictationRow_" + modelData.id
                width: column.width
                implicitHeight: Math.max(label.implicitHeight, trailing.implicitHeight) + 14
                hoverEnabled: true
                ToolTip.text: card.bubbleState.rowTooltip
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                onClicked: card.bubbleState.pick(modelData.id)

                ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 10; visible: parent.visualFocus }
                background: Rectangle {
                    radius: 8
                    color: IslandPalette.primaryAt(row.modelData.hovered ? 0.10 : 0)
                }
                contentItem: Item {
                    Text {
                        id: label
                        objectName: "recentDictationText"
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, parent.width - 16 - 6 - trailing.implicitWidth)
                        text: row.modelData.text
                        font.pixelSize: 12
                        color: IslandPalette.primary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        id: trailing
                        objectName: "recentDictationTrailing"
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.trailing
                        font.pixelSize: 10
                        font.weight: row.modelData.isFeedback ? Font.DemiBold : Font.Medium
                        font.family: row.modelData.isFeedback ? Qt.application.font.family : "monospace"
                        color: row.modelData.isFeedback ? IslandPalette.brandText : IslandPalette.secondary
                    }
                }

                AlwaysOnHoverReader {
                    anchors.fill: parent
                    onChanged: inside => card.bubbleState.rowHoverChanged(row.modelData.id, inside)
                }
            }
        }
    }
}
