import TuvoCortivane
import QtQuick

// The dodor map screen: the living network on its canvas, and above it the floating layers (panels,
// bars, cards) that report their frames to the state so the canvas leaves input over them alone.
Item {
    id: root
    objectName: "dodorMapView"
    required property DodorMapViewState state
    readonly property string title: "Map"

    Component.onCompleted: state.appear()
    Component.onDestruction: state.disappear()

    DodorMapPointerCanvas {
        id: canvas
        objectName: "dodorMapCanvas"
        anchors.fill: parent
        state: root.state
        Accessible.role: Accessible.Graphic
        Accessible.name: "Dodor map"
        Keys.onEscapePressed: root.state.handleEscape()
    }

    // The floating layers go in here, in canvas coordinates.
    Item {
        id: floatingLayers
        objectName: "dodorMapFloatingLayers"
        anchors.fill: parent
    }
}
