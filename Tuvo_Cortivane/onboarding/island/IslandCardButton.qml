import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// The coach card's prominent button: white title on the deepened brand colour, in a small or large size.
Button {
    id: button
    property bool large: false
    font.pixelSize: large ? 13 : 12
    topPadding: large ? 7 : 4
    bottomPadding: large ? 7 : 4
    leftPadding: large ? 16 : 12
    rightPadding: large ? 16 : 12
    hoverEnabled: true
    contentItem: Label {
        text: button.text
        font: button.font
        color: IslandPalette.primary
        horizontalAlignment: Text.AlignHCenter
    }
    // Hovered and pressed deepen the fill: a lighter one takes the white title under 4.5:1.
    ListKeyRing { anchors.fill: parent; anchors.margins: -2; border.color: IslandPalette.brandText; radius: button.large ? 10 : 8; visible: parent.visualFocus }
    background: Rectangle {
        radius: button.large ? 8 : 6
        color: button.down ? Qt.darker(IslandPalette.prominentFill, 1.2) : button.hovered ? Qt.darker(IslandPalette.prominentFill, 1.08) : IslandPalette.prominentFill
    }
}
