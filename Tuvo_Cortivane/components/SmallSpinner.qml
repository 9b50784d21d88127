import QtQuick
import TuvoCortivane.Components

// A small indeterminate progress indicator: a three-quarter ring that steps round twelve places on the
// OnScreenTicker's beat (five frames a second), and only while it is on screen. It shows while `running`.
Item {
    id: root
    property color color: systemPalette.text
    property bool running: true

    SystemPalette { id: systemPalette }
    implicitWidth: 16
    implicitHeight: 16
    onColorChanged: ring.requestPaint()

    OnScreenTicker {
        id: ticker
        running: root.running
    }

    Canvas {
        id: ring
        objectName: "spinnerRing"
        anchors.fill: parent
        visible: root.running
        antialiasing: true
        rotation: ticker.step * 360 / ticker.steps
        onPaint: {
            const context = getContext("2d")
            context.reset()
            const lineWidth = Math.max(1.5, width / 8)
            context.lineWidth = lineWidth
            context.lineCap = "round"
            context.strokeStyle = Qt.rgba(root.color.r, root.color.g, root.color.b, 0.7)
            context.beginPath()
            context.arc(width / 2, height / 2, (Math.min(width, height) - lineWidth) / 2, 0, Math.PI * 1.5)
            context.stroke()
        }
    }
}
