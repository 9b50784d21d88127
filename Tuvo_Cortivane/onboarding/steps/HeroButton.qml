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
    // Drawn here: the style lightens a highlighted button's fill under its white words to 2:1.
    contentItem: Label {
        text: button.text
        font: button.font
        color: Palette.onFill
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitHeight: 32
        radius: 8
        color: Palette.prominentFill
        opacity: button.enabled ? (button.down ? 0.85 : 1) : 0.45
        border.width: button.visualFocus ? 2 : 0
        border.color: Palette.text
    }
    onClicked: button.activated()

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: button.visible && button.enabled
        onActivated: button.activated()
    }
}
