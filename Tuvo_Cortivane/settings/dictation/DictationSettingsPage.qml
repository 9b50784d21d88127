import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Ai
import TuvoCortivane.Shortcuts
import TuvoCortivane.Dictation

// The Dictation page: how dictation starts, the polish shortcut, how text lands, formatting and the
// personal dictionary. Every choice is stored the moment it is made.
Item {
    id: page
    property DictationSettingsPageState pageState: DictationSettingsPageState {}
    property DictationSettingsState settings: DictationSettingsState {}
    property var testControls: TranscriptionTestControlsState {}
    property ShortcutRecorderState dictationRecorder: ShortcutRecorderState {}
    property ShortcutRecorderState polishRecorder: ShortcutRecorderState {}
    property SingleKeyMenuState singleKeyMenu: SingleKeyMenuState {}
    readonly property int labelWidth: 120
    readonly property color secondary: Palette.secondaryText

    objectName: "dictationSettingsPage"
    // The settings window only hides when closed: the page counts as shown while its window is on screen.
    readonly property bool shown: visible && Window.visibility !== Window.Hidden
    onShownChanged: shown ? pageState.appear() : pageState.disappear()
    Component.onCompleted: if (shown) pageState.appear()
    Component.onDestruction: pageState.disappear()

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
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth - 48
            x: 24
            spacing: 6

            Label { text: "Dictation"; font.pixelSize: 22; font.weight: Font.DemiBold; Layout.topMargin: 24 }

            TranscriptionTestControls {
                Layout.fillWidth: true
                controls: page.testControls
            }

            // Where no key reaches the app the rows hold the commands to bind.
            Header { text: page.dictationRecorder.commandsOnly ? "Command" : "Shortcut" }
            RowLayout {
                spacing: 12
                RowLabel { text: page.dictationRecorder.commandsOnly ? "Command" : "Global shortcut" }
                RowLayout {
                    spacing: 8
                    ShortcutRecorder { name: "startDictation"; recorder: page.dictationRecorder }
                    SingleKeyMenu { name: "startDictation"; menuState: page.singleKeyMenu; visible: !page.dictationRecorder.commandsOnly }
                }
            }
            Caption {
                objectName: "dictationShortcutCaption"
                text: page.dictationRecorder.commandsOnly
                      ? page.settings.commandsCaption
                      : "Function keys can be a single-key shortcut — pick one from the menu or press it in the recorder. Plain letter keys can't work alone: they'd trigger dictation every time you typed them."
            }

            DictationSettingsRows {
                Layout.fillWidth: true
                settings: page.settings
                showsAccessibility: true
                axTrusted: page.pageState.axTrusted
                otherPrograms: page.pageState.otherProgramsText
                onEnableAccessibilityRequested: page.pageState.enableAccessibility()
            }

            Header { text: "Polish" }
            RowLayout {
                spacing: 12
                RowLabel { text: page.polishRecorder.commandsOnly ? "Polish command" : "Polish shortcut" }
                ShortcutRecorder { name: "polishSelection"; recorder: page.polishRecorder }
            }
            RowLayout {
                // A stored combination no key reaches on this desktop is no "currently".
                visible: !page.polishRecorder.commandsOnly
                spacing: 12
                RowLabel { text: "Currently" }
                Label { objectName: "polishShortcutText"; text: page.pageState.polishShortcutText; color: page.secondary }
            }
            Caption {
                objectName: "polishCaption"
                text: page.pageState.polishCaption
            }

            Header { text: "Personal Dictionary" }
            RowLayout {
                spacing: 12
                RowLabel { text: "Dictionary" }
                RowLayout {
                    spacing: 10
                    Label { objectName: "dictionarySummary"; text: page.pageState.dictionarySummary; color: page.secondary }
                    Button {
                        objectName: "openDictionary"
                        text: "Open Dictionary…"
                        onClicked: page.pageState.openDictionary()
                    }
                }
            }
            Caption {
                Layout.bottomMargin: 24
                text: "Words bias transcription toward the right spelling; replacements always rewrite a mishearing (\"cortex vane\" → \"Cortivane\"). Transcription is also biased with your Cortivane vocabulary — project names and people from meetings — so names come out right."
            }
        }
    }
}
