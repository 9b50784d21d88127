import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import QtQuick

// One note of the focus lens: the centre larger and in the board's tint.
Rectangle {
    id: node
    property string title
    property color tint: Palette.brand
    property bool isCentre: false
    signal clicked()
    readonly property FocusNodeState nodeState: FocusNodeState { isCentre: node.isCentre }
    width: nodeState.nodeWidth
    height: label.implicitHeight + 2 * nodeState.verticalPadding
    radius: 11
    color: isCentre ? Qt.rgba(tint.r, tint.g, tint.b, 0.28) : Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.07)
    border.width: nodeState.strokeWidth
    border.color: isCentre ? tint : Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.12)

    Text {
        id: label
        x: node.nodeState.horizontalPadding
        y: node.nodeState.verticalPadding
        width: node.width - 2 * node.nodeState.horizontalPadding
        text: node.title
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
        font.pixelSize: node.isCentre ? 13 : 12
        font.weight: node.isCentre ? Font.DemiBold : Font.Normal
        color: Palette.text
    }
    MouseArea { anchors.fill: parent; onClicked: node.clicked() }
}
