import QtQuick
import QtQuick.Controls
import TuvoCortivane.Capture
import TuvoCortivane.Components

// Why a meeting ended without sound from this computer, with the sound settings one click away when a
// settings program is installed. Escape or closing the window cancels.
AlertWindow {
    objectName: "noSystemAudioAlertDialog"

    required property NoSystemAudioAlert alert

    symbolName: "speaker.slash"
    heading: alert.title
    message: alert.text
    onDismissed: alert.cancel()

    Button {
        objectName: "noSystemAudioCancel"
        text: alert.cancelButton
        onClicked: alert.cancel()
    }
    ProminentButton {
        objectName: "noSystemAudioOpenSettings"
        visible: alert.offersSettings
        text: alert.settingsButton
        highlighted: true
        onClicked: alert.openSettings()
    }
}
