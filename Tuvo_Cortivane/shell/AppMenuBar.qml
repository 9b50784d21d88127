import QtQuick
import QtQuick.Controls
import TuvoCortivane

// The main window's application menu: About, then the update check, voice recording and the notetaker.
// There is no New Window command.
MenuBar {
    id: bar
    signal aboutRequested()

    Menu {
        title: "Tuvo Cortivane"
        Action {
            objectName: "aboutAction"
            text: "About Tuvo Cortivane"
            onTriggered: bar.aboutRequested()
        }
        Action {
            objectName: "checkForUpdatesAction"
            text: "Check for Updates…"
            enabled: QuorvelMacApp.canCheckForUpdates
            onTriggered: QuorvelMacApp.checkForUpdates()
        }
        MenuSeparator {}
        Action {
            objectName: "voiceRecordingAction"
            text: QuorvelMacApp.recordingMenuTitle
            onTriggered: QuorvelMacApp.toggleVoiceRecording()
        }
        Action {
            objectName: "sendNotetakerAction"
            text: "Send Notetaker to Meeting…"
            onTriggered: QuorvelMacApp.sendNotetaker()
        }
    }
}
