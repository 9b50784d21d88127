import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// A window's one prominent button: white words on the prominent fill, drawn here because the style lightens a
// highlighted button's fill under its words to about 2:1.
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
        border.width: button.visualFocus ? 2 : 0
        border.color: Palette.text
    }
}
