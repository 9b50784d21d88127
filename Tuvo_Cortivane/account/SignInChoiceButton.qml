import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// A large button of the sign-in screen's first step, the screen of a first start. Drawn in opaque flat
// colours with sharp-edged corners: a software renderer compiles the program for smoothed edges and
// gradients when a frame first needs it, tens of milliseconds, and the first frame then needs none.
Button {
    id: control

    background: Rectangle {
        implicitWidth: 80
        implicitHeight: 24
        radius: 2
        antialiasing: false
        color: !control.enabled ? Palette.window
            : control.down ? Palette.selection
            : control.highlighted ? Qt.tint(Palette.raisedSurface, Qt.rgba(Palette.brand.r, Palette.brand.g,
                                                                           Palette.brand.b, control.hovered ? 0.2 : 0.12))
            : control.hovered ? Palette.raisedSurface : Palette.surface
        border.width: control.visualFocus ? 2 : 1
        border.color: control.highlighted || control.visualFocus ? Palette.brand : Palette.separator
    }
    // Around the button, on the screen's ground: the highlighted button's border is the brand's at rest, so a
    // wider one alone hardly marks the keyboard (2.8:1 in Dark).
    ListKeyRing { anchors.fill: parent; anchors.margins: -3; radius: 4; visible: control.visualFocus }
}
