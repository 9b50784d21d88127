import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// The one prominent, brand-coloured button of a one-action screen; Return presses it too.
Button {
    id: button
    property string title
    signal activated()

    text: title
    font.pixelSize: 15
    font.weight: Font.DemiBold
    leftPadding: 10 + 12
    rightPadding: 10 + 12
    topPadding: 3 + 8
    bottomPadding: 3 + 8
    highlighted: true
    palette.highlight: Palette.brand
    palette.button: Palette.brand
    palette.buttonText: "white"
    palette.highlightedText: "white"
    onClicked: button.activated()

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: button.visible && button.enabled
        onActivated: button.activated()
    }
}
