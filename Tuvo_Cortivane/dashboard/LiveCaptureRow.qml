import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// The capture running now: a pink record badge, what is happening and a hint; while recording, the
// level meter with its clock beside the title.
Row {
    id: row
    objectName: "liveCaptureRow"
    required property LiveCaptureState voice

    topPadding: 8
    bottomPadding: 8
    spacing: 12

    Rectangle {
        width: 32
        height: 32
        radius: 16
        color: Palette.prominentFill
        Symbol {
            objectName: "liveCaptureSymbol"
            anchors.centerIn: parent
            name: row.voice.symbol
            size: 16
            color: Palette.onFill
        }
    }

    Column {
        width: row.width - 32 - row.spacing
        spacing: 3
        Row {
            id: titleLine
            width: parent.width
            spacing: 8
            Label {
                objectName: "liveCaptureTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, titleLine.width - (meterPlace.active ? meterPlace.width + titleLine.spacing : 0))
                elide: Text.ElideRight
                text: row.voice.title
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Palette.text
            }
            // Made only while recording: saving drops it, and with it its timer.
            Loader {
                id: meterPlace
                objectName: "liveCaptureMeterLoader"
                anchors.verticalCenter: parent.verticalCenter
                active: row.voice.recording
                visible: active
                sourceComponent: LiveCaptureMeter {
                    objectName: "liveCaptureMeter"
                    LiveDisplay.active: true
                    voice: row.voice
                    clockColor: Palette.secondaryText
                }
            }
        }
        Label {
            objectName: "liveCaptureSubtitle"
            width: parent.width
            text: row.voice.diskFullSentence !== "" ? row.voice.diskFullSentence : row.voice.subtitle
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Palette.secondaryText
        }
    }
}
