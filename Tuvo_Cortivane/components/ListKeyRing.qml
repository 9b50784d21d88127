import TuvoCortivane.Appearance
import QtQuick

// Where the keyboard is, drawn as a ring: over the current row of a list the keys move through (rows that draw
// their own card or fill would hide a fill behind them), and around a control that draws its own background
// in place of the style's, which carried the style's focus frame.
Rectangle {
    z: 2
    color: "transparent"
    radius: 8
    border.width: 2
    border.color: Palette.accent
}
