import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Ai
import TuvoCortivane.Shell
import TuvoCortivane.Shortcuts
import TuvoCortivane.Components

// The Recording page: the capture shortcuts and the quick-note chord, how dictation starts, the
// microphone, calling Tuvo, saving a copied link and the recording languages. Every choice is stored the
// moment it is made; the languages show their save beside them.
Item {
    id: page
    property RecordingSettingsPageState pageState: RecordingSettingsPageState {}
    property var testControls: TranscriptionTestControlsState {}
    property ShortcutRecorderState quickNoteRecorder: ShortcutRecorderState {}
    property ShortcutRecorderState meetingRecorder: ShortcutRecorderState {}
    property ShortcutRecorderState callRecorder: ShortcutRecorderState {}
    property ShortcutRecorderState linkRecorder: ShortcutRecorderState {}
    property SingleKeyMenuState quickNoteSingleKey: SingleKeyMenuState {}
    property SingleKeyMenuState meetingSingleKey: SingleKeyMenuState {}
    readonly property RecordingLanguageSettings languages: pageState.languages
    readonly property int labelWidth: 160
    readonly property color secondary: Palette.secondaryText
    readonly property var tones: ({ "secondary": secondary, "orange": Palette.warning, "green": Palette.success })

    objectName: "recordingSettingsPage"
    Component.onCompleted: pageState.appear()

    component Header: Label {
        font.weight: Font.DemiBold
        font.pixelSize: 13
        Layout.topMargin: 10
    }
    component Caption: Label {
        Layout.fillWidth: true
        Layout.leftMargin: page.labelWidth + 12
        font.pixelSize: 11
        color: page.secondary
        wrapMode: Text.Wrap
    }
    component RowLabel: Label {
        Layout.preferredWidth: page.labelWidth
        wrapMode: Text.Wrap
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth - 48
            x: 24
            spacing: 6

            Label { text: "Recording"; font.pixelSize: 22; font.weight: Font.DemiBold; Layout.topMargin: 24 }

            TranscriptionTestControls {
                Layout.fillWidth: true
                controls: page.testControls
            }

            Header { text: "Voice Capture" }
            RowLayout {
                spacing: 12
                RowLabel { text: "Quick note" }
                RowLayout {
                    spacing: 8
                    ShortcutRecorder { name: "startRecording"; recorder: page.quickNoteRecorder }
                    SingleKeyMenu { objectName: "quickNoteSingleKey"; name: "startRecording"; menuState: page.quickNoteSingleKey; visible: !page.quickNoteRecorder.commandsOnly }
                }
            }
            AppSwitch {
                objectName: "chordSwitch"
                Layout.leftMargin: page.labelWidth + 12
                text: page.pageState.chordLabel
                checked: page.pageState.chordEnabled
                enabled: page.pageState.chordSupported
                onToggled: page.pageState.chordEnabled = checked
            }
            Caption {
                objectName: "chordUnavailable"
                visible: !page.pageState.chordSupported || page.pageState.chordLimited
                text: page.pageState.chordUnavailableReason
            }
            RowLayout {
                spacing: 12
                RowLabel { text: "Meeting" }
                RowLayout {
                    spacing: 8
                    ShortcutRecorder { name: "startMeetingRecording"; recorder: page.meetingRecorder }
                    SingleKeyMenu { objectName: "meetingSingleKey"; name: "startMeetingRecording"; menuState: page.meetingSingleKey; visible: !page.meetingRecorder.commandsOnly }
                }
            }
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                RowLabel { text: "Dictation" }
                // The summary wraps: a row no narrower than its unwrapped text would widen the whole page.
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    Label {
                        objectName: "dictationSummary"
                        text: page.pageState.dictationSummary
                        color: page.secondary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        Layout.maximumWidth: implicitWidth
                    }
                    Button {
                        objectName: "changeDictation"
                        text: "Change…"
                        font.pixelSize: 11
                        padding: 4
                        onClicked: page.pageState.openDictationSettings()
                    }
                }
            }
            RowLayout {
                spacing: 12
                RowLabel { text: "Microphone" }
                RowLayout {
                    spacing: 8
                    Label {
                        objectName: "microphoneStatus"
                        text: page.pageState.microphoneText
                        color: page.tones[page.pageState.microphoneTone] ?? page.secondary
                    }
                    Button {
                        objectName: "openSoundSettings"
                        visible: page.pageState.offersSoundSettings
                        text: "Open Sound Settings"
                        font.pixelSize: 11
                        padding: 4
                        onClicked: page.pageState.openSoundSettings()
                    }
                }
            }
            Caption {
                objectName: "voiceCaptureCaption"
                text: "All three work from any app. Quick note records your mic and files the note into Notes with a summary and its tasks. Meeting also captures the other side of the call on this computer, with nothing joining it. "
                      + (!page.quickNoteRecorder.commandsOnly ? "A function key can stand alone; letter keys need a modifier."
                         : page.quickNoteRecorder.keyboardSettings ? "Give each command a key in the desktop's keyboard settings; a function key can stand alone there."
                         : "This desktop has no settings that give a command a key: run each from a terminal or a launcher.")
            }

            Header { text: "Call Tuvo" }
            RowLayout {
                spacing: 12
                RowLabel { text: page.callRecorder.commandsOnly ? "Command" : "Shortcut" }
                ShortcutRecorder { name: "callTuvo"; recorder: page.callRecorder }
            }
            Button {
                objectName: "callTuvo"
                Layout.leftMargin: page.labelWidth + 12
                text: "Call Tuvo"
                onClicked: page.pageState.callTuvo()
            }
            Caption {
                text: "Talk to Tuvo from any app about your notes, meetings and tasks: ask what you decided, what's on your list, or add a task or a note. With Claude Code connected (Settings → Claude Code) it also catches you up on your chats and starts and replies to them. The call floats over your work; "
                      + (page.callRecorder.commandsOnly ? "run its command again" : "press the shortcut again")
                      + " to hang up. It uses your microphone while it's on."
            }

            Header { text: "Save Links" }
            RowLayout {
                spacing: 12
                RowLabel { text: "Save copied link or chat" }
                ShortcutRecorder { name: "saveCopiedLink"; recorder: page.linkRecorder }
            }
            Caption {
                // Natively on Wayland only the window in front is shown what was copied.
                text: (page.pageState.readsOtherProgramsClipboard
                       ? "Copy a link in any app — a TikTok, a Reel, a YouTube video, an article — and "
                       : "Copy a link — a TikTok, a Reel, a YouTube video, an article — then open Tuvo Cortivane's window (this desktop shows what you copied only to the window in front) and ")
                      + (page.linkRecorder.commandsOnly ? "run its command" : "press the shortcut") + ". Tuvo saves it to Notes, fetches the page and summarizes it, just like sharing it from your iPhone. Copied WhatsApp chat messages are added to that chat's note. To tell Tuvo what to focus on, paste the link into the Note box on the Dashboard and type it next to the link."
            }

            Header { text: "Recording Language" }
            LoadFailureBanner {
                objectName: "recordingLanguagesRead"
                Layout.fillWidth: true
                text: page.languages.profileRead.sentence
                busy: page.languages.profileRead.busy
                onRetry: page.languages.profileRead.retry()
            }
            RowLayout {
                spacing: 12
                RowLabel { text: "Primary language" }
                RowLayout {
                    spacing: 8
                    OptionPicker {
                        objectName: "primaryLanguagePicker"
                        Layout.preferredWidth: 200
                        model: page.languages.primaryOptions
                        chosen: page.languages.primaryLanguage
                        onPicked: value => page.languages.savePrimaryLanguage(value)
                    }
                    SaveIndicator {
                        objectName: "primaryLanguageSave"
                        saveState: page.languages.languageSaveState.state
                        errorMessage: page.languages.languageSaveState.errorMessage
                    }
                }
            }
            RowLayout {
                spacing: 12
                RowLabel { text: "Also speak" }
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    Button {
                        id: alsoSpeak
                        objectName: "alsoSpeak"
                        flat: true
                        text: page.languages.additionalTitle
                        // A long list of languages is cut short rather than widening the page; hovering shows it all.
                        Layout.fillWidth: true
                        Layout.minimumWidth: 80
                        Layout.maximumWidth: implicitWidth
                        contentItem: RowLayout {
                            spacing: 4
                            Label {
                                id: alsoSpeakTitle
                                text: alsoSpeak.text
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            Label { text: "▾" }
                        }
                        ToolTip.visible: hovered && alsoSpeakTitle.truncated && !alsoSpeakMenu.opened
                        ToolTip.delay: AppToolTip.delay
                        ToolTip.text: page.languages.additionalTitle
                        onClicked: alsoSpeakMenu.open()

                        Menu {
                            id: alsoSpeakMenu
                            objectName: "alsoSpeakMenu"
                            onAboutToShow: page.languages.refresh()
                            y: alsoSpeak.height
                            Repeater {
                                model: page.languages.additionalItems
                                delegate: AppMenuItem {
                                    checkable: true
                                    required property var modelData
                                    objectName: "alsoSpeak_" + modelData.code
                                    text: modelData.label
                                    checked: modelData.checked
                                    onTriggered: page.languages.toggleAdditionalLanguage(modelData.code)
                                }
                            }
                        }
                    }
                    SaveIndicator {
                        objectName: "additionalLanguagesSave"
                        saveState: page.languages.additionalSaveState.state
                        errorMessage: page.languages.additionalSaveState.errorMessage
                    }
                }
            }
            Caption {
                Layout.bottomMargin: 24
                text: "Your speech is transcribed in whatever language you actually spoke — naming your languages here just tells us which detections to trust. It matters most on very short recordings, where detection alone is unreliable: those get retried in your primary language if they come back as something you don't speak."
            }
        }
    }
}
