import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Shortcuts

// The Focus Timer page: the system-wide shortcut that starts, pauses and resumes the focus timer. The
// start-up's handler answers whatever is stored here, without a restart.
Item {
    id: page
    property ShortcutRecorderState recorder: ShortcutRecorderState {}
    readonly property color secondary: Palette.secondaryText

    objectName: "focusTimerSettingsPage"

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 10

        Label { text: "Focus Timer"; font.pixelSize: 22; font.weight: Font.DemiBold }
        Label { text: "Focus Timer"; font.weight: Font.DemiBold; font.pixelSize: 13; Layout.topMargin: 8 }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            // Where no key reaches the app the row holds the command to bind.
            Label { text: page.recorder.commandsOnly ? "Command" : "Global shortcut"; Layout.fillWidth: true }
            ShortcutRecorder { name: "toggleFocusTimer"; recorder: page.recorder }
        }
        Label {
            Layout.fillWidth: true
            objectName: "focusShortcutCaption"
            text: page.recorder.commandsOnly
                  ? (page.recorder.keyboardSettings
                     ? "Give the command a key in the desktop's keyboard settings: that key starts, pauses, or resumes the focus timer anywhere."
                     : "The command starts, pauses, or resumes the focus timer. This desktop has no settings that give it a key: run it from a terminal or a launcher.")
                  : "Press the shortcut anywhere to start, pause, or resume the focus timer. Works whether Tuvo Cortivane is in the foreground or not."
            font.pixelSize: 11
            color: page.secondary
            wrapMode: Text.WordWrap
        }
    }
}
