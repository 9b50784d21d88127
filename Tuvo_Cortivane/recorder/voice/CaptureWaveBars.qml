import TuvoCortivane.Appearance
import QtQuick
import TuvoCortivane.Recorder
import TuvoCortivane.Components

// A row of thin bars moving with the input level while something records. The caller passes a running
// time on every update; the bars ripple because that value changes. They draw one frame per update of the level
// (no easing between: an animation would draw every frame the window can), and hold still while not on screen.
Item {
    id: waveBars

    property real level: 0
    property real time: 0
    property color color: Palette.recording
    property int bars: 12

    LiveDisplay.active: true
    readonly property real shownLevel: LiveDisplay.live ? level : 0
    readonly property real shownTime: LiveDisplay.live ? time : 0

    implicitWidth: CaptureWaveBarsRule.rowWidth(bars)
    implicitHeight: CaptureWaveBarsRule.rowHeight

    Row {
        anchors.verticalCenter: parent.verticalCenter
        // Held to the row's height: a row that grew with its tallest bar moved, and drew a second frame per level.
        height: CaptureWaveBarsRule.rowHeight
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
