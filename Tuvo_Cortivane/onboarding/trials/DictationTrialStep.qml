import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The dictation try-out inside the window: which key to hold, the sentence to say, where the words land,
// the live status with its level, and "Hold to talk" for those who would rather click.
ColumnLayout {
    id: step
    objectName: "dictationTrialStep"
    property QtObject trial
    property bool accessibilityTrusted: false
    // Callers that attach the try-out themselves pass false.
    property bool managesActivation: true
    property bool reduceMotion: ReduceMotion.reduceMotion
    readonly property alias stepState: viewState

    spacing: 14

    DictationTrialStepState {
        id: viewState
        trial: step.trial
        accessibilityTrusted: step.accessibilityTrusted
        managesActivation: step.managesActivation
        shown: step.visible
    }

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    RowLayout {
        objectName: "dictationTrialInstruction"
        spacing: 0
        Label { text: viewState.instructionLead; font.pixelSize: 24; font.weight: Font.Medium; color: Palette.text }
        KeyCap { objectName: "dictationTrialKey"; text: viewState.triggerLabel; size: "hero" }
        Label { text: viewState.instructionTail; font.pixelSize: 24; font.weight: Font.Medium; color: Palette.text }
    }

    TrialBox {
        Layout.fillWidth: true
        prompt: Component {
            Label {
                objectName: "dictationTrialPrompt"
                textFormat: Text.StyledText
                text: step.escaped(viewState.promptLead) + "<i><font color=\"" + Palette.text + "\">“"
                      + step.escaped(viewState.sample) + "”</font></i>"
                font.pixelSize: 13
                color: Palette.secondaryText
                wrapMode: Text.Wrap
            }
        }
        content: Component {
            Item {
                implicitHeight: Math.max(caret.height, inserted.visible ? inserted.implicitHeight : 0,
                                         placeholderText.visible ? placeholderText.implicitHeight : 0)
                Rectangle {
                    id: caret
                    objectName: "dictationTrialCaret"
                    visible: viewState.phase === "listening"
                    width: 1.5
                    height: 18
                    color: Palette.brand
                }
                TextEdit {
                    id: inserted
                    objectName: "dictationTrialInserted"
                    visible: viewState.phase === "inserted"
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    text: viewState.insertedText
                    font.pixelSize: 15
                    color: Palette.text
                    selectionColor: Palette.selection
                    opacity: 1
                    onVisibleChanged: if (visible && !step.reduceMotion) fadeIn.restart()
                    NumberAnimation { id: fadeIn; target: inserted; property: "opacity"; from: 0; to: 1; duration: 250 }
                }
                Label {
                    id: placeholderText
                    objectName: "dictationTrialPlaceholder"
                    visible: viewState.phase !== "listening" && viewState.phase !== "inserted"
                    width: parent.width
                    text: viewState.placeholder
                    font.pixelSize: 15
                    color: Palette.tertiaryText
                    wrapMode: Text.Wrap
                }
            }
        }
        status: Component {
            RowLayout {
                spacing: 10
                TrialLevelBars {
                    objectName: "dictationTrialLevel"
                    visible: viewState.phase === "idle" || viewState.phase === "listening"
                    level: viewState.level
                }
                SmallSpinner {
                    visible: viewState.phase === "transcribing"
                    color: Palette.secondaryText
                }
                Symbol {
                    visible: viewState.phase === "inserted" || viewState.phase === "failed"
                    name: viewState.phase === "inserted" ? "checkmark.circle.fill" : "exclamationmark.circle"
                    color: viewState.phase === "inserted" ? Palette.success : Palette.warning
                    size: 15
                }
                Label {
                    objectName: "dictationTrialStatus"
                    Layout.fillWidth: true
                    text: viewState.statusText
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Palette.secondaryText
                    wrapMode: Text.Wrap
                }
                HoldToTalkPill {
                    objectName: "holdToTalkPill"
                    Layout.leftMargin: 8
                    isListening: viewState.phase === "listening"
                    onPressBegan: viewState.pressBegan()
                    onPressEnded: viewState.pressEnded()
                }
            }
        }
    }

    Label {
        objectName: "dictationTrialClosing"
        Layout.fillWidth: true
        text: viewState.closingSentence
        font.pixelSize: 11
        color: Palette.tertiaryText
        wrapMode: Text.Wrap
    }
}
