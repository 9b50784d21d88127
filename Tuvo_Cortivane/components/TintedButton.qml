import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// A small bordered button tinted with the brand colour; `busy` shows a spinner in place of its title. The tint is
// the brand as words take it in this appearance: its title reads over its own faint fill.
AbstractButton {
    id: button
    property bool busy: false
    property color tint: Palette.accent
    // What the button lies on when that is a tint itself (a card's faint fill): its words read over both.
    property color below: "transparent"
    readonly property color ink: Palette.readableOn(tint, fill.color, below)

    leftPadding: 10
    rightPadding: 10
    topPadding: 4
    bottomPadding: 4
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.Button
    Accessible.name: text

    contentItem: Item {
        implicitWidth: busy ? spinner.implicitWidth : title.implicitWidth
        implicitHeight: Math.max(title.implicitHeight, busy ? spinner.implicitHeight : 0)
        Label {
            id: title
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            font.pixelSize: 12
            font.weight: Font.Medium
            color: button.ink
        }
        SmallSpinner {
            id: spinner
            anchors.centerIn: parent
            visible: button.busy
            implicitWidth: 14
            implicitHeight: 14
            color: button.ink
        }
    }
    ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 8; visible: parent.visualFocus }
    background: Rectangle {
        id: fill
        radius: 6
        color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b,
                       button.down ? 0.24 : (button.hovered && button.enabled ? 0.18 : 0.12))
        border.width: 1
        border.color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.3)
        antialiasing: true
    }
}
