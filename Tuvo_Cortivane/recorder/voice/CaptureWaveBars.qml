import TuvoCortivane.Appearance
import QtQuick
import TuvoCortivane.Recorder

// A row of thin bars moving with the input level while something records. The caller passes a running
// time on every update; the bars ripple because that value changes.
Item {
    id: waveBars

    property real level: 0
    property real time: 0
    property color color: Palette.recording
    property int bars: 12

    // Level changes ease out over 0.08 s; time changes follow the caller's update rate.
    property real shownLevel: level
    Behavior on shownLevel {
        NumberAnimation { duration: 80; easing.type: Easing.OutQuad }
    }

    implicitWidth: CaptureWaveBarsRule.rowWidth(bars)
    implicitHeight: CaptureWaveBarsRule.rowHeight

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: CaptureWaveBarsRule.barSpacing

        Repeater {
            model: Math.max(0, waveBars.bars)

            Rectangle {
                required property int index
                objectName: "waveBar" + index
                anchors.verticalCenter: parent.verticalCenter
                width: CaptureWaveBarsRule.barWidth
                height: CaptureWaveBarsRule.barHeight(waveBars.shownLevel, waveBars.time, index)
                radius: width / 2
                color: waveBars.color
                opacity: CaptureWaveBarsRule.barOpacity(waveBars.shownLevel)
                antialiasing: true
            }
        }
    }
}
