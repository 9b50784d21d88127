import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The quick-note try-out inside the window: the shortcut's keys, what to say, and the note followed from
// the recording to its title, summary and tasks.
ColumnLayout {
    id: step
    objectName: "quickNoteStep"
    property QtObject trial
    // True where the caller handles `openEntry` (the help page's practice sheet).
    property bool offersOpen: false
    // False where the caller starts and ends the practice itself (the first-run wizard).
    property bool managesActivation: true
    readonly property alias stepState: viewState
    signal openEntry(string entryId)

    spacing: 14

    QuickNoteStepState {
        id: viewState
        trial: step.trial
        offersOpen: step.offersOpen
        managesActivation: step.managesActivation
        shown: step.visible
        onOpenEntry: (entryId) => step.openEntry(entryId)
    }

    Label {
        text: "Now capture a thought"
        font.pixelSize: 24
        font.weight: Font.Medium
        color: Palette.text
    }
    RowLayout {
        objectName: "quickNoteShortcutRow"
        spacing: 8
        Label {
            objectName: "quickNoteShortcutLead"
            text: ShortcutLabels.isCommand(viewState.shortcutLabel) ? "Your command:" : "Your shortcut:"
            color: Palette.secondaryText
            font.pixelSize: 13
        }
        KeyCaps { objectName: "quickNoteShortcutCaps"; parts: viewState.shortcutCaps; size: "small" }
    }
    Label {
        Layout.fillWidth: true
        objectName: "quickNoteInstruction"
        text: viewState.instruction
        color: Palette.secondaryText
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
    Label {
        Layout.fillWidth: true
        textFormat: Text.StyledText
        text: "<b><font color=\"" + Palette.text + "\">This one is saved</font></b>: Tuvo writes the title and summary, pulls out the tasks and files it."
        color: Palette.secondaryText
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }

    TrialBox {
        Layout.fillWidth: true
        prompt: Component {
            Label {
                objectName: "quickNotePrompt"
                text: viewState.prompt
                font.pixelSize: 13
                color: Palette.secondaryText
                wrapMode: Text.Wrap
            }
        }
        content: Component {
            Item {
                implicitHeight: contentColumn.implicitHeight
                ColumnLayout {
                    id: contentColumn
                    width: parent.width
                    spacing: 0
                    Label {
                        objectName: "quickNoteLandsHere"
                        visible: viewState.phase === "idle" || viewState.phase === "recording" || viewState.phase === "saving"
                        Layout.fillWidth: true
                        text: "You'll see it land in Notes on the left of the app."
                        font.pixelSize: 15
                        color: Palette.tertiaryText
                        wrapMode: Text.Wrap
                    }
                    QuickNoteResultCard {
                        objectName: "quickNoteProcessingCard"
                        visible: viewState.phase === "processing"
                        Layout.fillWidth: true
                        title: viewState.processingTitle
                        summary: viewState.processingSummary
                        tasks: []
                        processing: true
                    }
                    ColumnLayout {
                        visible: viewState.phase === "transcribed"
                        Layout.fillWidth: true
                        spacing: 8
                        TextEdit {
                            objectName: "quickNoteTranscript"
                            Layout.fillWidth: true
                            Layout.maximumHeight: fontMetrics.lineSpacing * 6
                            clip: true
                            readOnly: true
                            selectByMouse: true
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            text: viewState.transcript
                            font.pixelSize: 14
                            color: Palette.text
                            selectionColor: Palette.selection
                            FontMetrics { id: fontMetrics; font.pixelSize: 14 }
                        }
                        RowLayout {
                            spacing: 6
                            SmallSpinner { implicitWidth: 12; implicitHeight: 12; color: Palette.secondaryText }
                            Label { text: "Writing the title, summary and tasks…"; font.pixelSize: 12; color: Palette.secondaryText }
                        }
                    }
                    QuickNoteResultCard {
                        objectName: "quickNoteReadyCard"
                        visible: viewState.phase === "ready"
                        Layout.fillWidth: true
                        title: viewState.resultTitle
                        summary: viewState.resultSummary
                        tasks: viewState.resultTasks
                        processing: false
                    }
                    Label {
                        objectName: "quickNoteFailure"
                        visible: viewState.phase === "failed"
                        Layout.fillWidth: true
                        text: viewState.failureMessage
                        textFormat: Text.PlainText
                        color: Palette.secondaryText
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
        status: Component {
            RowLayout {
                spacing: 10
                TrialLevelBars {
                    visible: viewState.phase === "idle" || viewState.phase === "recording"
                    level: viewState.level
                }
                SmallSpinner {
                    visible: viewState.phase === "saving"
                    color: Palette.secondaryText
                }
                Symbol {
                    visible: viewState.phase === "processing" || viewState.phase === "transcribed" || viewState.phase === "ready"
                             || viewState.phase === "failed"
                    name: viewState.phase === "failed" ? "exclamationmark.circle" : "checkmark.circle.fill"
                    color: viewState.phase === "failed" ? Palette.warning : Palette.success
                    size: 15
                }
                Label {
                    objectName: "quickNoteStatus"
                    Layout.fillWidth: true
                    text: viewState.statusText
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Palette.text
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "quickNoteButton"
                    visible: viewState.buttonTitle.length > 0
                    Layout.leftMargin: 8
                    text: viewState.buttonTitle
                    font.pixelSize: 12
                    // "Stop" is tinted red.
                    readonly property color labelColor: viewState.phase === "recording" ? Palette.destructive : Palette.text
                    // Each role it reads is bound here: inside a sheet, a role left to inheritance keeps the
                    // appearance the button was made in.
                    palette.button: Palette.surface
                    palette.buttonText: labelColor
                    palette.windowText: labelColor
                    palette.text: labelColor
                    onClicked: viewState.pressButton()
                }
            }
        }
    }
}
