import TuvoCortivane.Appearance
import TuvoCortivane.Capture
import TuvoCortivane.Components
import TuvoCortivane.Shell
import TuvoCortivane.Recorder
import TuvoCortivane.Calls
import QtQuick
import QtQuick.Controls

// What runs, in the island's right ear: the dictation, the recording or the call's indicator, padded 10 px
// each side, scaling in from 85 % at its leading edge.
Item {
    id: live
    required property IslandLiveStatesState liveStates
    // The fade's length; 0 draws the settled state at once.
    property int fadeDuration: 150
    // The ear's width: a text that would pass it shrinks to fit.
    property real availableWidth: 0
    readonly property bool shown: liveStates.slot !== ""
    implicitWidth: content.implicitWidth + 20
    implicitHeight: content.implicitHeight
    visible: shown || opacity > 0
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.85
    transformOrigin: Item.Left
    Behavior on opacity { NumberAnimation { duration: live.fadeDuration } }
    Behavior on scale { NumberAnimation { duration: live.fadeDuration } }

    component Elapsed: Text {
        width: Math.max(36, implicitWidth)
        font.pixelSize: 11
        font.weight: Font.Medium
        font.family: "monospace"
        color: IslandPalette.secondary
    }

    Item {
        id: content
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: dictationSlot.visible ? dictationSlot.implicitWidth
                     : recordingSlot.visible ? recordingSlot.implicitWidth
                     : callSlot.item ? callSlot.item.implicitWidth : 0
        implicitHeight: 28

        // The dictation slot: one row per phase.
        Row {
            id: dictationSlot
            objectName: "islandLiveDictation"
            visible: live.liveStates.slot === "dictation"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            readonly property string row: live.liveStates.dictationRow

            CaptureWaveBars {
                visible: dictationSlot.row === "listening"
                anchors.verticalCenter: parent.verticalCenter
                level: live.liveStates.level
                time: live.liveStates.time
                color: IslandPalette.brand
                bars: 12
            }
            Elapsed {
                objectName: "islandLiveDictationElapsed"
                visible: dictationSlot.row === "listening"
                anchors.verticalCenter: parent.verticalCenter
                text: live.liveStates.elapsedText
            }
            // The disk refuses this recording: the row under the island says so in words.
            Symbol {
                objectName: "islandLiveDictationDiskFull"
                visible: live.liveStates.diskFullSentence !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: "exclamationmark.triangle.fill"
                size: 12
                color: IslandPalette.orange
                Accessible.name: live.liveStates.diskFullSentence
            }
            SmallSpinner {
                visible: dictationSlot.row === "busy"
                running: visible
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 16
                implicitHeight: 16
            }
            Text {
                objectName: "islandLiveBusyText"
                visible: dictationSlot.row === "busy"
                anchors.verticalCenter: parent.verticalCenter
                text: live.liveStates.busyText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: IslandPalette.brand
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
            }
            AbstractButton {
                objectName: "islandLiveEsc"
                visible: dictationSlot.row === "busy"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: escText.implicitWidth + 4
                implicitHeight: 16
                Accessible.name: "Cancel dictation"
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; border.color: IslandPalette.brandText; visible: parent.visualFocus }
                background: null
                contentItem: Text {
                    id: escText
                    text: "esc"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 9
                    font.weight: Font.DemiBold
                    color: IslandPalette.tertiary
                }
                onClicked: live.liveStates.cancelDictation()
            }
            Symbol {
                visible: dictationSlot.row === "success" || dictationSlot.row === "copied" || dictationSlot.row === "error"
                anchors.verticalCenter: parent.verticalCenter
                name: dictationSlot.row === "copied" ? "doc.on.clipboard.fill"
                    : dictationSlot.row === "success" && !live.liveStates.looksIncomplete ? "checkmark.circle.fill"
                    : "exclamationmark.triangle.fill"
                size: 12
                color: dictationSlot.row === "copied" ? IslandPalette.brand
                     : dictationSlot.row === "success" && !live.liveStates.looksIncomplete ? IslandPalette.green
                     : IslandPalette.orange
            }
            Text {
                objectName: "islandLiveSuccessText"
                visible: dictationSlot.row === "success"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(130, implicitWidth)
                text: live.liveStates.successText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                font.weight: live.liveStates.looksIncomplete ? Font.Medium : Font.Normal
                color: live.liveStates.looksIncomplete ? IslandPalette.primary : IslandPalette.secondary
            }
            // Why the words were only copied, and the keys that paste them where they were meant to go;
            // each line shrinks to no less than 80 % rather than pass the ear.
            Column {
                id: copiedLines
                objectName: "islandLiveCopied"
                visible: dictationSlot.row === "copied"
                anchors.verticalCenter: parent.verticalCenter
                // The ear less its padding, the symbol and the spacing.
                readonly property real room: live.availableWidth > 0 ? live.availableWidth - 20 - 12 - dictationSlot.spacing : Infinity
                Text {
                    objectName: "islandLiveCopiedText"
                    width: Math.min(implicitWidth, copiedLines.room)
                    text: live.liveStates.copiedHeadline
                    maximumLineCount: 1
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: IslandPalette.primary
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                }
                Text {
                    objectName: "islandLiveCopiedHint"
                    width: Math.min(implicitWidth, copiedLines.room)
                    text: live.liveStates.copiedHint
                    maximumLineCount: 1
                    font.pixelSize: 10
                    color: IslandPalette.secondary
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                }
            }
        }

        // The recording slot: bars or "Paused", the time, the meeting's notes; then saving.
        Row {
            id: recordingSlot
            objectName: "islandLiveRecording"
            visible: live.liveStates.slot === "recording"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            readonly property bool recording: live.liveStates.recordingRow === "recording"

            Text {
                visible: recordingSlot.recording && live.liveStates.isPaused
                anchors.verticalCenter: parent.verticalCenter
                width: 46
                text: "Paused"
                font.pixelSize: 11
                font.weight: Font.Medium
                color: IslandPalette.secondary
            }
            CaptureWaveBars {
                visible: recordingSlot.recording && !live.liveStates.isPaused
                anchors.verticalCenter: parent.verticalCenter
                level: live.liveStates.level
                time: live.liveStates.time
                color: IslandPalette.red
                bars: 12
            }
            Elapsed {
                objectName: "islandLiveRecordingElapsed"
                visible: recordingSlot.recording
                anchors.verticalCenter: parent.verticalCenter
                text: live.liveStates.elapsedText
            }
            // The disk refuses this recording: the row under the island says so in words.
            Symbol {
                objectName: "islandLiveRecordingDiskFull"
                visible: live.liveStates.diskFullSentence !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: "exclamationmark.triangle.fill"
                size: 12
                color: IslandPalette.orange
                Accessible.name: live.liveStates.diskFullSentence
            }
            AbstractButton {
                objectName: "islandLiveMeetingNotes"
                visible: recordingSlot.recording && live.liveStates.isMeeting
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 18
                implicitHeight: 18
                hoverEnabled: true
                Accessible.name: live.liveStates.notesLabel
                ToolTip.text: live.liveStates.notesLabel
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; border.color: IslandPalette.brandText; visible: parent.visualFocus }
                background: null
                contentItem: Item {
                    Symbol { anchors.centerIn: parent; name: "square.and.pencil"; size: 11; color: IslandPalette.secondary }
                }
                onClicked: live.liveStates.showMeetingCompanion()
            }
            SmallSpinner {
                visible: !recordingSlot.recording
                running: visible
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 16
                implicitHeight: 16
            }
            Text {
                objectName: "islandLiveSavingText"
                visible: !recordingSlot.recording
                anchors.verticalCenter: parent.verticalCenter
                text: live.liveStates.savingText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: IslandPalette.secondary
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
            }
        }

        Loader {
            id: callSlot
            objectName: "islandLiveCall"
            active: live.liveStates.slot === "call" && live.liveStates.callEar !== null
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: Component {
                TuvoCallIslandEar { earState: live.liveStates.callEar }
            }
        }
    }
}
