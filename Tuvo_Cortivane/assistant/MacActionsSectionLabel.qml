import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// The heading of a section of the actions popover: small, semibold capitals, spaced out.
Label {
    textFormat: Text.PlainText
    font.pixelSize: 11
    font.weight: Font.DemiBold
    font.capitalization: Font.AllUppercase
    font.letterSpacing: 0.6
    color: Palette.secondaryText
    Accessible.role: Accessible.Heading
}
