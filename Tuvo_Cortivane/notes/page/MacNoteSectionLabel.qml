import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// The secondary caption above a section.
Label {
    textFormat: Text.PlainText
    font.pixelSize: 13
    font.weight: Font.Medium
    color: Palette.secondaryText
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignLeft
}
