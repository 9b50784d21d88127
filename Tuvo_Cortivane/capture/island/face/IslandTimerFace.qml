import TuvoCortivane.Appearance
import TuvoCortivane.Capture
import TuvoCortivane.Components
import QtQuick

// The focus timer's face: the circle with the progress arc and play or pause, and the time left while a
// session runs or is paused. `ringOnly` gives the collapsed island's small focus indicator.
Row {
    id: face
    required property IslandControlsState controls
    property color fill: "transparent"
    property string symbol: "play.fill"
    property color iconColor: IslandPalette.primary
    property bool ringOnly: false
    readonly property color brand: IslandPalette.brand
    spacing: ringOnly ? 6 : 4

    Item {
        anchors.verticalCenter: parent.verticalCenter
        width: face.ringOnly ? 16 : 28
        height: width
        opacity: face.ringOnly && face.controls.timerPaused ? 0.5 : 1
        Rectangle {
            visible: !face.ringOnly
            anchors.fill: parent
            radius: width / 2
            color: face.fill
        }
        // The track, only on the small ring: the circle the arc fills, faint so that the arc over it, the mark of
        // the time gone, stands out from it.
        Rectangle {
            readonly property bool decorativeMark: true
            visible: face.ringOnly
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(face.brand.r, face.brand.g, face.brand.b, 0.25)
        }
        ProgressArc {
            id: arc
            objectName: "islandTimerArc"
            visible: face.controls.focusActive
            anchors.centerIn: parent
            readonly property real side: face.ringOnly ? 16 : 24
            width: side
            height: side
            // One step a second, drawn in one frame: a session's second is a sliver of the circle, and an eased
            // step would draw a dozen frames every second for as long as the session runs.
            progress: face.controls.progress
            color: face.brand
            lineWidth: 2
        }
        Symbol {
            visible: !face.ringOnly
            anchors.centerIn: parent
            name: face.symbol
            size: 11
            color: face.iconColor
        }
    }
    Text {
        objectName: "islandTimerRemaining"
        visible: face.controls.focusActive
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(34, implicitWidth)
        text: face.controls.remainingText
        font.pixelSize: 11
        font.weight: Font.Medium
        font.family: "monospace"
        color: IslandPalette.secondary
    }
}
