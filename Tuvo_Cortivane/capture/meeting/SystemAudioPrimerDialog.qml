import QtQuick
import QtQuick.Controls
import TuvoCortivane.Capture
import TuvoCortivane.Components

// The one-time explanation before the first meeting recording. Continue, Return, Escape or closing the
// window all let the meeting start.
AlertWindow {
    objectName: "systemAudioPrimerDialog"

    required property SystemAudioPrimer primer

    symbolName: "waveform"
    heading: primer.title
    message: primer.text
    width: 440
    onDismissed: primer.dismiss()
    onReturnPressed: primer.dismiss()

    ProminentButton {
        objectName: "systemAudioPrimerContinue"
        text: primer.continueButton
        highlighted: true
        onClicked: primer.dismiss()
    }
}
