import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import QtQuick

// The backdrop of a panel floating over the map: it fills the panel (put it first, the content on top)
// and, given the screen's frames and a name, reports the panel's rectangle there. There is no blur
// behind items in Qt Quick, so the translucent look is a slightly see-through fill; its shadow is a few
// stacked translucent rounded rectangles below it.
Item {
    id: surface

    property real radius: 16
    // The panel's name among the screen's frames; with no frames nothing is reported.
    property string surfaceName: ""
    property DodorMapSurfaceFrames frames: null
    // The desktop's setting; tests and previews may set it.
    property bool increasedContrast: IncreasedContrast.increasedContrast
    readonly property alias look: look

    DodorMapDesktopSurfaceState {
        id: look
        increasedContrast: surface.increasedContrast
    }

    function report() {
        if (frames && surfaceName.length > 0)
            frames.reportDodorMapSurfaceFrame(surfaceName, surface)
    }
    onFramesChanged: report()
    onSurfaceNameChanged: report()
    Component.onCompleted: report()

    // Clicks and wheel turns over a panel, its empty parts included, are the panel's, never the canvas's.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: function(wheel) { wheel.accepted = true }
    }

    // Black at 0.1 spread over the blur, 5 points down.
    Repeater {
        model: look.hasShadow ? 4 : 0
        delegate: Rectangle {
            required property int index
            readonly property real spread: (index + 1) * look.shadowBlur / 8
            objectName: "surfaceShadow"
            x: -spread
            y: look.shadowOffsetY - spread
            width: surface.width + 2 * spread
            height: surface.height + 2 * spread
            radius: surface.radius + spread
            color: Qt.rgba(Palette.shade.r, Palette.shade.g, Palette.shade.b, look.shadowOpacity / 4)
            antialiasing: true
        }
    }
    Rectangle {
        objectName: "surfaceFill"
        anchors.fill: parent
        radius: surface.radius
        color: look.isOpaque ? Palette.window
                             : Qt.rgba(Palette.window.r, Palette.window.g, Palette.window.b, 0.9)
        antialiasing: true
    }
    // The inner border: Rectangle strokes inside its edge.
    Rectangle {
        objectName: "surfaceBorder"
        anchors.fill: parent
        radius: surface.radius
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, look.borderOpacity)
        antialiasing: true
    }
}
