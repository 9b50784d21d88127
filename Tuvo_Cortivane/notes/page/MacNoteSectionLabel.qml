import QtQuick
import QtQuick.Controls

// The secondary caption above a section.
Label {
    SystemPalette { id: systemPalette }
    textFormat: Text.PlainText
    font.pixelSize: 13
    font.weight: Font.Medium
    color: Qt.rgba(systemPalette.text.r, systemPalette.text.g, systemPalette.text.b, 0.6)
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignLeft
}
