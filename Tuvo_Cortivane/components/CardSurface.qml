import TuvoCortivane.Appearance
import QtQuick

// The surface of the dashboard's cards and the dictation cards: the text colour at 3 % behind, a 1 px border of
// it at 7 %, so the card reads on light and dark alike. Adds no space: it fills what it is placed behind.
Rectangle {
    property real cornerRadius: 14

    radius: cornerRadius
    color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.03)
    border.width: 1
    border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.07)
    antialiasing: true
}
