import TuvoCortivane.MainWindow
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// Starts or stops a voice note through the capture coordinator.
ToolbarItem {
    id: button
    objectName: "toolbarRecord"
    required property RecordToolbarButtonState buttonState
    title: buttonState.label
    symbol: buttonState.symbol
    help: buttonState.helpText
    tint: buttonState.tintRed ? Palette.recording : Palette.accent
    onClicked: buttonState.press()
}
