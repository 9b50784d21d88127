import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// A window's one prominent button: white words on the prominent fill, drawn here because the style lightens a
// highlighted button's fill under its words to about 2:1, and draws its focus frame in the fill's own colour.
Button {
    id: button

    contentItem: Label {
        text: button.text
        font: button.font
        color: Palette.onFill
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 24
        radius: 6
        color: Palette.prominentFill
        opacity: button.enabled ? (button.down ? 0.85 : 1) : 0.45
    }
    // Around the fill, on what the button stands on: a ring on the fill itself would read 3:1 at best.
    ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 8; visible: button.visualFocus }
}
