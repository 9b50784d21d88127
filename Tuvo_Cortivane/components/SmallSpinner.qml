import QtQuick

// A small indeterminate progress indicator: a three-quarter ring turning once a second.
Item {
    id: root
    property color color: systemPalette.text
    property bool running: visible

    SystemPalette { id: systemPalette }
    implicitWidth: 16
    implicitHeight: 16

    Canvas {
        id: ring
        anchors.fill: parent
        antialiasing: true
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
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.running
        }
    }
}
