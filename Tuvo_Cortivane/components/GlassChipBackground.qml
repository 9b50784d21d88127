import TuvoCortivane.Appearance
import QtQuick

// The capsule behind a filter chip: filled with the tint when selected, else the window's material
// with a 1 px white outline at 8 %. Adds no space: it fills what it is placed behind. The tint is deep enough
// for a selected chip's white words.
Rectangle {
    property bool selected: false
    property color tint: Palette.prominentFill

    SystemPalette { id: systemPalette }
    radius: height / 2
    color: selected ? tint : Qt.rgba(systemPalette.window.r, systemPalette.window.g, systemPalette.window.b, 0.92)
    border.width: 1
    border.color: selected ? "transparent" : Palette.rim
    antialiasing: true
}
