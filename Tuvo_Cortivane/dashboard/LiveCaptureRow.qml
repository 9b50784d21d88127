import TuvoCortivane
import QtQuick
import QtQuick.Controls

// The capture running now: a pink record badge, what is happening and a hint; while recording, the
// level meter with its clock beside the title.
Row {
    id: row
    objectName: "liveCaptureRow"
    required property LiveCaptureState capture

    topPadding: 8
    bottomPadding: 8
    spacing: 12

    Rectangle {
        width: 32
        height: 32
        radius: 16
        color: Palette.brand
        Symbol {
            objectName: "liveCaptureSymbol"
            anchors.centerIn: parent
            name: row.capture.symbol
            size: 16
            color: "white"
        }
    }

    Column {
        width: row.width - 32 - row.spacing
        spacing: 3
        Row {
            spacing: 8
            Label {
                objectName: "liveCaptureTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: row.capture.title
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Palette.text
            }
            // Made only while recording: saving drops it, and with it its timer.
            Loader {
                objectName: "liveCaptureMeterLoader"
                anchors.verticalCenter: parent.verticalCenter
                active: row.capture.recording
                visible: active
                sourceComponent: LiveCaptureMeter {
                    objectName: "liveCaptureMeter"
                    capture: row.capture
                    clockColor: Palette.secondaryText
                }
            }
        }
        Label {
            objectName: "liveCaptureSubtitle"
            width: parent.width
            text: row.capture.subtitle
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Palette.secondaryText
        }
    }
}
