import TuvoCortivane.Settings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The once-asked question of the dictation language, over the main window. Every answer closes it; a write
// that failed keeps it open with one line that says so (and a way out).
Dialog {
    id: sheet
    objectName: "recordingLanguagePrompt"
    // Emitted however the sheet goes away.
    signal dismissed()

    property RecordingLanguagePromptState promptState: RecordingLanguagePromptState {}

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 420
    padding: 24
    closePolicy: promptState.saveError.length > 0 ? Popup.CloseOnEscape : Popup.NoAutoClose
    onAboutToShow: promptState.loadFromProfile()
    onOpened: content.forceActiveFocus()
    onClosed: dismissed()

    Connections {
        target: sheet.promptState
        function onSaved() { sheet.close() }
    }

    contentItem: ColumnLayout {
        id: content
        spacing: 16
        focus: true
        Keys.onReturnPressed: if (saveButton.enabled) sheet.promptState.saveSelection()
        Keys.onEnterPressed: if (saveButton.enabled) sheet.promptState.saveSelection()

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                objectName: "recordingLanguageTitle"
                text: "What language do you dictate in?"
                font.pixelSize: 20
                font.bold: true
                color: Palette.text
            }
            Label {
                objectName: "recordingLanguageExplanation"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Palette.secondaryText
                text: "Naming it makes short dictations far more accurate. Without it, a few words can be mistaken for another language entirely. You can change this any time in Settings → Recording."
            }
        }

        ComboBox {
            id: picker
            objectName: "recordingLanguagePicker"
            Layout.preferredWidth: 240
            Accessible.name: "Language"
            model: sheet.promptState.options
            textRole: "label"
            valueRole: "code"
            currentIndex: sheet.promptState.selectionIndex
            onActivated: sheet.promptState.selection = currentValue
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                text: "Speak any others?"
                font.pixelSize: 13
                font.bold: true
                color: Palette.text
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                font.pixelSize: 11
                color: Palette.secondaryText
                text: "Optional. We transcribe whatever you actually spoke; this just tells us which detections to trust on very short recordings."
            }
            LinkButton {
                id: othersButton
                objectName: "recordingLanguageOthers"
                text: sheet.promptState.additionalTitle + "  ▾"
                onClicked: othersMenu.opened ? othersMenu.close() : othersMenu.popup(othersButton, 0, othersButton.height)
                Menu {
                    id: othersMenu
                    objectName: "recordingLanguageOthersMenu"
                    Repeater {
                        model: sheet.promptState.additionalItems
                        AppMenuItem {
                            checkable: true
                            required property var modelData
                            objectName: "recordingLanguageOther_" + modelData.code
                            text: modelData.label
                            checked: modelData.checked
                            onToggled: sheet.promptState.setAdditional(modelData.code, checked)
                        }
                    }
                }
            }
        }

        Label {
            objectName: "recordingLanguageError"
            Layout.fillWidth: true
            visible: text.length > 0
            text: sheet.promptState.saveError
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: Palette.destructive
        }

        RowLayout {
            Layout.fillWidth: true
            LinkButton {
                id: automaticButton
                objectName: "recordingLanguageAutomatic"
                text: "I switch languages"
                enabled: !sheet.promptState.isSaving
                palette.buttonText: Palette.accent
                ToolTip.visible: hovered
                ToolTip.text: "Leaves it on auto-detect."
                onClicked: sheet.promptState.keepAutomatic()
            }
            Item { Layout.fillWidth: true }
            LinkButton {
                objectName: "recordingLanguageClose"
                visible: sheet.promptState.saveError.length > 0
                text: "Close"
                onClicked: sheet.close()
            }
            ProminentButton {
                id: saveButton
                objectName: "recordingLanguageSave"
                text: "Save"
                enabled: !sheet.promptState.isSaving
                onClicked: sheet.promptState.saveSelection()
            }
        }
    }
}
