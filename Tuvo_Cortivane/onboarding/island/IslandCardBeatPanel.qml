import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Recorder
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The live middle of the island's coach card: what the beat's try-out is doing now (level bars with the
// running time, the inserted words, the note from saving to its title and tasks, the system-audio
// permission, or the three ways to talk to Tuvo once the island beat is done).
Item {
    id: panel
    objectName: "islandCardBeatPanel"
    property IslandOnboardingCardState cardState: null
    readonly property string kind: cardState ? cardState.panel : ""
    readonly property color brand: IslandPalette.brand
    readonly property color red: IslandPalette.red
    readonly property color secondary: IslandPalette.secondary

    implicitHeight: content.item ? content.item.implicitHeight : 0

    Loader {
        id: content
        width: panel.width
        sourceComponent: {
            switch (panel.kind) {
            case "bars": return bars
            case "text": return plainText
            case "failure": return failure
            case "say": return say
            case "prompt": return prompt
            case "spinner": return spinnerLine
            case "result": return result
            case "transcript": return transcript
            case "meeting": return meeting
            case "ways": return ways
            default: return null
            }
        }
    }

    component SpinnerLine: RowLayout {
        property string text
        spacing: 8
        SmallSpinner { implicitWidth: 14; implicitHeight: 14; color: panel.secondary }
        Label { text: parent.text; font.pixelSize: 13; color: panel.secondary }
        Item { Layout.fillWidth: true }
    }

    Component {
        id: bars
        // The level bars over the recorder, with the whole minutes and seconds recorded.
        RowLayout {
            objectName: "cardLiveBars"
            readonly property QtObject recorder: panel.cardState ? panel.cardState.barsRecorder : null
            height: 24
            spacing: 8
            CaptureWaveBars {
                level: parent.recorder ? parent.recorder.audioLevel : 0
                time: parent.recorder ? parent.recorder.recordingDuration : 0
                color: panel.cardState && panel.cardState.barsRed ? panel.red : panel.brand
                bars: 12
            }
            Label {
                objectName: "cardElapsed"
                text: panel.cardState.elapsedText(parent.recorder ? parent.recorder.recordingDuration : 0)
                font.pixelSize: 12
                font.weight: Font.Medium
                font.family: "monospace"
                color: panel.secondary
            }
            Item { Layout.fillWidth: true }
        }
    }

    Component {
        id: plainText
        Label {
            objectName: "cardInserted"
            text: panel.cardState ? panel.cardState.panelText : ""
            wrapMode: Text.WordWrap
            font.pixelSize: 15
            color: IslandPalette.primary
        }
    }

    Component {
        id: failure
        Label {
            objectName: "cardFailure"
            text: panel.cardState ? panel.cardState.panelText : ""
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: IslandPalette.orange
        }
    }

    Component {
        id: say
        Label {
            objectName: "cardSay"
            textFormat: Text.StyledText
            text: "Say: “<i>" + (panel.cardState ? panel.cardState.panelText : "") + "</i>”"
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: panel.secondary
        }
    }

    Component {
        id: prompt
        Label {
            objectName: "cardPrompt"
            text: panel.cardState ? panel.cardState.panelText : ""
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: panel.secondary
        }
    }

    Component {
        id: spinnerLine
        SpinnerLine { objectName: "cardSpinner"; text: panel.cardState ? panel.cardState.panelText : "" }
    }

    Component {
        id: transcript
        ColumnLayout {
            spacing: 6
            Label {
                Layout.fillWidth: true
                text: panel.cardState ? panel.cardState.panelText : ""
                wrapMode: Text.WordWrap
                maximumLineCount: 6
                elide: Text.ElideRight
                font.pixelSize: 13
                color: IslandPalette.primary
            }
            SpinnerLine { text: panel.cardState ? panel.cardState.panelDetail : "" }
        }
    }

    Component {
        id: result
        // The note as it comes out: its title, summary and tasks (a spinner while it is processed).
        QuickNoteResultCard {
            objectName: "cardResult"
            title: panel.cardState ? panel.cardState.panelText : ""
            summary: panel.cardState ? panel.cardState.panelDetail : ""
            tasks: panel.cardState ? panel.cardState.panelTasks : []
            processing: panel.cardState ? panel.cardState.panelProcessing : false
        }
    }

    Component {
        id: meeting
        Item {
            readonly property string audio: panel.cardState ? panel.cardState.systemAudio : "unknown"
            implicitHeight: meetingRow.implicitHeight
            RowLayout {
                id: meetingRow
                objectName: "cardMeeting"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                SmallSpinner {
                    visible: parent.parent.audio === "asking"
                    implicitWidth: 14
                    implicitHeight: 14
                    color: panel.secondary
                }
                Label {
                    visible: parent.parent.audio === "asking"
                    text: "Allow the recording in the sound settings."
                    font.pixelSize: 13
                    color: panel.secondary
                }
                Symbol {
                    visible: parent.parent.audio === "granted"
                    name: "checkmark.circle.fill"
                    size: 14
                    color: IslandPalette.green
                }
                Label {
                    visible: parent.parent.audio === "granted"
                    text: "System audio granted"
                    font.pixelSize: 13
                    color: IslandPalette.primary
                }
                IslandCardButton {
                    objectName: "cardAllowSystemAudio"
                    visible: parent.parent.audio === "unknown" || parent.parent.audio === "notYet"
                    text: "Allow system audio"
                    large: true
                    onClicked: panel.cardState.allowSystemAudio()
                }
                Label {
                    visible: parent.parent.audio === "notYet"
                    Layout.maximumWidth: 150
                    text: "Not yet. The first recording will ask again."
                    wrapMode: Text.WordWrap
                    font.pixelSize: 12
                    color: panel.secondary
                }
            }
        }
    }

    Component {
        id: ways
        RowLayout {
            objectName: "cardWays"
            spacing: 10
            Repeater {
                model: KeptRows { rows: panel.cardState ? panel.cardState.ways : [] }
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 5
                    readonly property color base: modelData.red ? panel.red : panel.brand
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        width: 34
                        height: 34
                        radius: 9
                        color: Qt.rgba(parent.base.r, parent.base.g, parent.base.b, 0.14)
                        Symbol {
                            anchors.centerIn: parent
                            name: modelData.symbol
                            size: 14
                            color: modelData.red ? Qt.rgba(panel.red.r, panel.red.g, panel.red.b, 0.85) : panel.brand
                        }
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: modelData.title
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: IslandPalette.primary
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData.detail
                        font.pixelSize: 10
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        elide: Text.ElideRight
                        color: panel.secondary
                    }
                }
            }
        }
    }
}
