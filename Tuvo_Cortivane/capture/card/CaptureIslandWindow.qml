import TuvoCortivane.Capture
import TuvoCortivane.Appearance
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// The capture card on its own: a frameless panel that stays on top, moved by dragging its edge.
AppWindow {
    id: window
    objectName: "captureIslandWindow"
    title: "Quick capture"
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.Tool
    width: 720
    height: island.implicitHeight + 24
    color: Palette.window

    PanelDragHandle {
        objectName: "captureIslandDragHandle"
        anchors.fill: parent
    }

    CaptureIsland {
        id: island
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
    }
}
