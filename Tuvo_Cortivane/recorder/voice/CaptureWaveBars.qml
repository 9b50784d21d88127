import TuvoCortivane.Components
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

    // Level changes ease out over 0.08 s; time changes follow the caller's update rate. Unseen, the bars rest.
    OnScreenWatch { id: seen }
    readonly property real shownTime: seen.onScreen ? time : 0
    property real shownLevel: seen.onScreen ? level : 0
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
                height: CaptureWaveBarsRule.barHeight(waveBars.shownLevel, waveBars.shownTime, index)
                radius: width / 2
                color: waveBars.color
                opacity: CaptureWaveBarsRule.barOpacity(waveBars.shownLevel)
                antialiasing: true
            }
        }
    }
}
