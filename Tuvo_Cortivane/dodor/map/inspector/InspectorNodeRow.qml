import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Probing
import QtQuick
import QtQuick.Controls

// A node in the map inspector's lists: the explore button (icon, label, detail line) and, where the node
// can be opened, a small open button. Reports its frame for hover tracking.
Item {
    id: nodeRow
    required property var row
    required property DodorMapInspectorState inspector
    required property Item space

    width: parent ? parent.width : 0
    implicitHeight: explore.implicitHeight
    objectName: "nodeRow_" + row.id

    InspectorHoverFrameReporter {
        anchors.fill: parent
        frameKey: nodeRow.row.frameKey
        nodeId: nodeRow.row.id
        inspector: nodeRow.inspector
        space: nodeRow.space
    }
    ProbeAnchorView { anchors.fill: parent; anchorId: nodeRow.row.probeId }

    AbstractButton {
        id: explore
        objectName: "exploreButton"
        anchors.left: parent.left
        anchors.right: openButton.visible ? openButton.left : parent.right
        anchors.rightMargin: openButton.visible ? 6 : 0
        enabled: nodeRow.row.canExplore
        hoverEnabled: true
        topPadding: 8
        bottomPadding: 8
        leftPadding: 6
        rightPadding: 6
        onClicked: nodeRow.inspector.explore(nodeRow.row.id)
        // A row of the panel's lists the keys move through, while it can be explored.
        readonly property bool inspectorListRow: enabled
        Keys.onReturnPressed: explore.clicked()
        Keys.onEnterPressed: explore.clicked()
        ToolTip.text: nodeRow.row.exploreHelp
        ToolTip.visible: hovered
        ToolTip.delay: 500
        Accessible.name: nodeRow.row.label

        background: Rectangle {
            objectName: "rowHighlight"
            radius: 8
            color: nodeRow.row.id === nodeRow.inspector.highlightedNodeId
                   ? Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.045) : "transparent"
            ListKeyRing { anchors.fill: parent; visible: explore.visualFocus }
        }
        contentItem: Row {
            spacing: 10
            Item {
                width: 16
                height: 18
                Symbol {
                    objectName: "rowIcon"
                    y: 2
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: nodeRow.row.symbol
                    size: 14
                    // A project's own colour, deepened or lightened until it reads on the inspector's surface.
                    color: Palette.readableOn(nodeRow.row.iconColor, Palette.raisedSurface)
                }
            }
            Column {
                width: explore.availableWidth - 26
                spacing: 3
                Text {
                    objectName: "rowLabel"
                    width: parent.width
                    text: nodeRow.row.label
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Palette.text
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "rowDetail"
                    width: parent.width
                    text: nodeRow.row.detail
                    font.pixelSize: 10
                    color: Palette.secondaryText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }
    }

    AbstractButton {
        id: openButton
        objectName: "openButton"
        visible: nodeRow.row.showsOpen
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        hoverEnabled: true
        onClicked: nodeRow.inspector.openNode(nodeRow.row.id)
        ToolTip.text: nodeRow.row.openHelp
        ToolTip.visible: hovered
        ToolTip.delay: 500
        Accessible.name: nodeRow.row.openLabel
        background: Item {}
        contentItem: Symbol { name: "arrow.up.right"; size: 11; color: Palette.secondaryText }
    }
}
