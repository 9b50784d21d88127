import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Components
import TuvoCortivane.Shortcuts

// The Read Aloud page: the shortcut, the voice, its speed and mode, a test sentence and what this computer
// lets read aloud see. Every choice is stored the moment it is made; leaving the page stops the reader.
Item {
    id: page
    property ReadAloudSettingsPageState pageState: ReadAloudSettingsPageState {}
    property ShortcutRecorderState recorder: ShortcutRecorderState {}
    readonly property int labelWidth: 120
    readonly property color secondary: Palette.secondaryText
    readonly property bool systemEngine: pageState.engine === "system"
    // What the key offers when nothing selected can be read: no screen area where the desktop has no way to take one.
    readonly property string offers: pageState.screenCaptureOffered ? "a screen area or pasted text" : "pasted text"

    objectName: "readAloudSettingsPage"
    Component.onDestruction: pageState.leave()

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
    component PermissionState: RowLayout {
        id: permission
        required property bool granted
        property bool offersFix: true
        // Where the desktop has no such thing, the row says so instead of "Off".
        property bool offered: true
        signal fixRequested()
        Label {
            objectName: permission.objectName + "Text"
            text: !permission.offered ? "Not available on this desktop" : permission.granted ? "On" : "Off"
            color: permission.granted ? Palette.success : page.secondary
        }
        Button {
            visible: !permission.granted && permission.offersFix && permission.offered
            text: "Turn on…"
            onClicked: permission.fixRequested()
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth - 48
            x: 24
            spacing: 6

            Label { text: "Read Aloud"; font.pixelSize: 22; font.weight: Font.DemiBold; Layout.topMargin: 24 }

            // Where no key reaches the app the row holds the command to bind.
            Header { text: page.recorder.commandsOnly ? "Command" : "Shortcut" }
            RowLayout {
                spacing: 12
                RowLabel { text: page.recorder.commandsOnly ? "Command" : "Global shortcut" }
                RowLayout {
                    spacing: 8
                    ShortcutRecorder { name: "readAloud"; recorder: page.recorder }
                    Button {
                        id: suggestedButton
                        objectName: "suggestedShortcuts"
                        // Its picks are combinations the desktop would not bind here.
                        visible: !page.recorder.commandsOnly
                        text: "Suggested ▾"
                        font.pixelSize: 11
                        padding: 4
                        onClicked: suggestedMenu.open()

                        Menu {
                            id: suggestedMenu
                            y: suggestedButton.height
                            Repeater {
                                model: page.pageState.suggestedLabels
                                delegate: MenuItem {
                                    required property string modelData
                                    text: modelData
                                    onTriggered: page.pageState.assignSuggested(modelData)
                                }
                            }
                            MenuSeparator {}
                            MenuItem { text: "Single key"; enabled: false; font.pixelSize: 11 }
                            Repeater {
                                model: page.pageState.singleKeyLabels
                                delegate: MenuItem {
                                    required property string modelData
                                    text: modelData
                                    onTriggered: page.pageState.assignSingleKey(modelData)
                                }
                            }
                        }
                    }
                }
            }
            RowLayout {
                visible: !page.recorder.commandsOnly
                spacing: 12
                RowLabel { text: "Currently" }
                Label { objectName: "readAloudShortcutText"; text: page.pageState.shortcutText; color: page.secondary }
            }
            Caption {
                objectName: "readAloudShortcutCaption"
                text: page.recorder.commandsOnly
                      ? (!page.recorder.keyboardSettings
                         ? "This desktop has no settings that give a command a key: run the command from a terminal or a launcher. "
                           + (page.pageState.readsSelections ? "With text selected in any app it reads it straight away; otherwise it offers " + page.offers + "."
                                                             : "It offers " + page.offers + " (this desktop doesn't let Tuvo read a selection in another app).")
                           + " Run it again while reading to pause and resume."
                         : page.pageState.readsSelections
                         ? "Copy the command and give it a key in the desktop's keyboard settings. With text selected in any app that key reads it straight away; otherwise it offers " + page.offers + ". While reading, the same key pauses and resumes."
                         : "Copy the command and give it a key in the desktop's keyboard settings. That key offers " + page.offers + " (this desktop doesn't let Tuvo read a selection in another app). While reading, the same key pauses and resumes.")
                      : "Pick a ready-made combination from the Suggested menu, or click the box on the left and hold the keys you want. "
                        + (page.pageState.readsSelections ? "With text selected in any app the shortcut reads it straight away; otherwise it offers " + page.offers + "."
                                                          : "The shortcut offers " + page.offers + " (this desktop doesn't let Tuvo read a selection in another app).")
                        + " While reading, the same shortcut pauses and resumes."
            }

            Header { text: "Voice" }
            RowLayout {
                spacing: 12
                RowLabel { text: "Voice" }
                SegmentedControl {
                    objectName: "voiceEngine"
                    currentIndex: page.systemEngine ? 1 : 0
                    SegmentButton {
                        objectName: "naturalEngine"
                        text: "Natural"
                        width: implicitWidth
                        onClicked: page.pageState.engine = "natural"
                    }
                    SegmentButton {
                        objectName: "systemEngine"
                        text: "System (offline)"
                        width: implicitWidth
                        onClicked: page.pageState.engine = "system"
                    }
                }
            }
            RowLayout {
                visible: page.systemEngine
                spacing: 12
                RowLabel { text: "System voice" }
                OptionPicker {
                    id: systemVoicePicker
                    objectName: "systemVoicePicker"
                    // speech-dispatcher is asked only once the system voice is chosen; its voices come when it answers.
                    model: page.systemEngine ? page.pageState.systemVoiceList : []
                    chosen: page.pageState.systemVoiceIdentifier
                    onPicked: value => page.pageState.systemVoiceIdentifier = value
                    // A new list of voices keeps the same model, and may keep the count.
                    Connections {
                        target: page.pageState
                        function onSystemVoicesChanged() { ++systemVoicePicker.modelRevision }
                    }
                }
            }
            Caption {
                objectName: "systemVoicesNote"
                visible: page.systemEngine && page.pageState.systemVoicesNote !== ""
                text: page.pageState.systemVoicesNote
            }
            Caption {
                objectName: "compactVoicesWarning"
                visible: page.systemEngine && page.pageState.systemVoicesNote === "" && page.pageState.onlyCompactVoices
                text: "This computer has only compact voices installed, which is why the system voice sounds robotic. Installing a fuller voice for speech-dispatcher, such as an MBROLA voice for espeak-ng, makes a large difference."
            }
            Caption {
                objectName: "freeVoicesCaption"
                visible: page.systemEngine && page.pageState.systemVoicesNote === "" && !page.pageState.onlyCompactVoices
                text: "System voices are free and work offline. Text in another language is read with the best installed voice for that language."
            }
            RowLayout {
                visible: !page.systemEngine
                spacing: 12
                RowLabel { text: "Natural voice" }
                OptionPicker {
                    objectName: "naturalVoicePicker"
                    model: page.pageState.naturalVoices
                    chosen: page.pageState.naturalVoice
                    onPicked: value => page.pageState.naturalVoice = value
                }
            }
            Caption {
                objectName: "naturalVoicesCaption"
                visible: !page.systemEngine
                text: "Natural voices sound like a person reading. They need an internet connection and use your OpenAI key, so a long read costs a small amount. Speed changes are instant and never change the pitch."
            }
            RowLayout {
                spacing: 12
                RowLabel { text: "Default speed" }
                ComboBox {
                    objectName: "speedPicker"
                    model: page.pageState.speedOptions
                    textRole: "label"
                    currentIndex: page.pageState.speedIndex
                    Layout.preferredWidth: 120
                    onActivated: index => page.pageState.speedIndex = index
                }
            }
            RowLayout {
                spacing: 12
                RowLabel { text: "Default mode" }
                OptionPicker {
                    objectName: "modePicker"
                    model: [{ value: "asIs", label: "As is" }, { value: "summary", label: "Summary" }]
                    chosen: page.pageState.mode
                    Layout.preferredWidth: 120
                    onPicked: value => page.pageState.mode = value
                }
            }
            RowLayout {
                Layout.leftMargin: page.labelWidth + 12
                Button {
                    objectName: "testVoice"
                    text: "Test voice"
                    onClicked: page.pageState.testVoice()
                }
                SmallSpinner {
                    visible: page.pageState.isBuffering
                    running: visible
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                }
                Label {
                    objectName: "engineNote"
                    visible: page.pageState.engineNote !== ""
                    text: page.pageState.engineNote
                    font.pixelSize: 11
                    color: Palette.warning
                }
            }

            Header { text: "Permissions" }
            RowLayout {
                visible: page.pageState.readsSelections
                spacing: 12
                RowLabel { text: "Accessibility" }
                PermissionState {
                    objectName: "accessibilityPermission"
                    granted: page.pageState.accessibilityTrusted
                    onFixRequested: page.pageState.turnOnAccessibility()
                }
            }
            Caption {
                objectName: "selectionCaption"
                text: page.pageState.readsSelections
                      ? (page.recorder.commandsOnly ? "Lets its command pick up the text you have selected in another app."
                                                    : "Lets the shortcut pick up the text you have selected in another app.")
                      : "This desktop doesn't let Tuvo read text selected in another app: copy it and paste it into the card"
                        + (page.pageState.screenCaptureOffered ? ", or pick a screen area." : ".")
            }
            RowLayout {
                spacing: 12
                RowLabel { text: "Screen capture" }
                PermissionState {
                    objectName: "screenCapturePermission"
                    granted: page.pageState.screenCaptureAvailable
                    offered: page.pageState.screenCaptureOffered
                    offersFix: false
                }
            }
            Caption {
                objectName: "screenCaptureCaption"
                Layout.bottomMargin: 24
                text: !page.pageState.screenCaptureOffered
                      ? "Reading a screen area isn't available on this desktop: it offers no screenshot portal."
                      : page.pageState.screenCaptureAvailable
                      ? "Needed for \"Select area\" — the text is recognized on this computer and never leaves it."
                      : "Needed for \"Select area\": install maim, gnome-screenshot or spectacle. The text is recognized on this computer and never leaves it."
            }
        }
    }
}
