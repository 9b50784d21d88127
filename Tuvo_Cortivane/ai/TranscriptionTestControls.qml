import TuvoCortivane.Components
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The transcription-model test block of the settings pages: shows nothing unless the signed-in user has
// a test-settings row, so a page places it unconditionally. `controls` is a TranscriptionTestControlsState.
Item {
    id: root
    property var controls: null
    readonly property bool shown: controls !== null && controls.hasSettings

    implicitWidth: 440
    implicitHeight: shown ? block.implicitHeight + 16 : 0
    visible: shown

    Component.onCompleted: if (controls) controls.appear()
    onControlsChanged: if (controls) controls.appear()

    // The window's active state stands in for the scene phase: becoming active reloads.
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (root.controls) root.controls.setApplicationActive(Qt.application.state === Qt.ApplicationActive)
        }
    }

    ColumnLayout {
        id: block
        objectName: "transcriptionTestBlock"
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 8 }
        spacing: 12
        enabled: root.shown && !root.controls.saving

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "transcriptionTestTitle"
                text: "Transcription test"
                font.bold: true
                font.pixelSize: 15
            }
            Item { Layout.fillWidth: true }
            // A small ring of dots; the style's own indicator fades in and would not show at once.
            Item {
                id: progress
                objectName: "transcriptionTestProgress"
                visible: root.shown && root.controls.saving
                implicitWidth: 16
                implicitHeight: 16
                Repeater {
                    model: 8
                    Rectangle {
                        required property int index
                        width: 3; height: 3; radius: 1.5
                        color: root.palette.windowText
                        opacity: 0.2 + 0.8 * index / 7
                        x: 6.5 + 6 * Math.cos(index * Math.PI / 4)
                        y: 6.5 + 6 * Math.sin(index * Math.PI / 4)
                    }
                }
                // Steps round on the busy signs' beat, only while it is on screen.
                rotation: ticker.step * 360 / ticker.steps
                OnScreenTicker {
                    id: ticker
                    steps: 8
                }
            }
        }

        ModelPicker {
            objectName: "dictationPicker"
            title: "Dictation"
            chosenIndex: root.shown ? root.controls.dictationModelIndex : -1
            offered: function (index) { return root.controls.isOfferedForDictation(index) }
            onPicked: (index) => root.controls.chooseForDictation(index)
        }
        ModelPicker {
            objectName: "voiceNotePicker"
            title: "Voice notes"
            chosenIndex: root.shown ? root.controls.voiceNoteModelIndex : -1
            onPicked: (index) => root.controls.chooseForVoiceNotes(index)
        }

        Caption { text: "Soniox is available for voice-note testing. Soniox dictation testing is temporarily unavailable." }
        Caption { text: "Changes apply to your next recording on your phone and this computer. Current model restores the previous transcription. Meetings continue using their existing service." }
        Caption {
            objectName: "largeVoiceNoteNotice"
            visible: root.shown && root.controls.showsLargeVoiceNoteNotice
            text: "Large voice notes continue using ElevenLabs because of GPT Transcribe’s file size limit."
        }
        Caption {
            objectName: "transcriptionTestError"
            visible: root.shown && root.controls.errorMessage !== ""
            text: root.shown ? root.controls.errorMessage : ""
            color: Palette.destructive
            opacity: 1
        }
        Item { Layout.preferredHeight: 0 }
    }

    // The caption font in the secondary style: the text colour, softened.
    component Caption: Label {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        opacity: 0.65
    }

    // A titled menu picker that shows the stored choice; picking asks the state and never changes the shown
    // value itself (the state's answer does).
    component ModelPicker: RowLayout {
        id: picker
        property string title
        property int chosenIndex: -1
        property var offered: function (index) { return true }
        signal picked(int index)
        Layout.fillWidth: true
        spacing: 12

        Label { text: picker.title; Layout.preferredWidth: 90 }
        ComboBox {
            id: combo
            objectName: picker.objectName + "Box"
            Layout.fillWidth: true
            model: root.controls ? root.controls.modelLabels : []
            currentIndex: picker.chosenIndex
            delegate: ItemDelegate {
                required property int index
                required property string modelData
                width: combo.width
                text: modelData
                enabled: picker.offered(index)
                highlighted: combo.highlightedIndex === index
            }
            onActivated: (index) => {
                picker.picked(index)
                combo.currentIndex = Qt.binding(() => picker.chosenIndex)
            }
        }
    }
}
