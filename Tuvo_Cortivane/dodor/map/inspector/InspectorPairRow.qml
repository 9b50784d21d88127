import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// A related pair of categories: the source's name, then the target's after a turned arrow, with the count
// of related record pairs. Each name centres the map on its category.
Item {
    id: pairRow
    required property var row
    required property DodorMapInspectorState inspector
    required property Item space

    width: parent ? parent.width : 0
    implicitHeight: pairColumn.implicitHeight + 8
    objectName: "pairRow_" + row.edgeId

    InspectorHoverFrameReporter {
        anchors.fill: parent
        frameKey: pairRow.row.frameKey
        nodeId: pairRow.row.sourceId
        inspector: pairRow.inspector
        space: pairRow.space
    }

    Column {
        id: pairColumn
        y: 4
        width: parent.width
        spacing: 4
        AbstractButton {
            objectName: "pairSource"
            onClicked: pairRow.inspector.centerOnPairNode(pairRow.row.sourceId)
            Accessible.name: pairRow.row.sourceLabel
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            background: Item {}
            contentItem: Text { text: pairRow.row.sourceLabel; font.pixelSize: 11; color: Palette.text }
        }
        Row {
            width: parent.width
            spacing: 7
            Symbol { name: "arrow.turn.down.right"; size: 11; color: Palette.secondaryText }
            AbstractButton {
                objectName: "pairTarget"
                width: parent.width - 18 - 7 - countText.width - 7
                onClicked: pairRow.inspector.centerOnPairNode(pairRow.row.targetId)
                Accessible.name: pairRow.row.targetLabel
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                background: Item {}
                contentItem: Text {
                    text: pairRow.row.targetLabel
                    font.pixelSize: 11
                    color: Palette.text
                    elide: Text.ElideRight
                }
            }
            Text {
                id: countText
                objectName: "pairCount"
                text: pairRow.row.countText
                font.pixelSize: 11
                color: Palette.secondaryText
            }
        }
    }
}
