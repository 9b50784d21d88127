import TuvoCortivane.Appearance
import QtQuick

// The current row of a list the keys move through, drawn as a ring over the row: rows that draw their own
// card or fill would hide a fill behind them.
Rectangle {
    z: 2
    color: "transparent"
    radius: 8
    border.width: 2
    border.color: Palette.accent
}
