import TuvoCortivane.Dodor
import TuvoCortivane.Probing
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
    // On the screen rather than the canvas: Escape from the search field or a panel's button steps back too.
    Keys.onEscapePressed: state.handleEscape()

    DodorMapPointerCanvas {
        id: canvas
        objectName: "dodorMapCanvas"
        anchors.fill: parent
        state: root.state
        Accessible.role: Accessible.Graphic
        Accessible.name: "Dodor map"
        ProbeAnchorView { anchors.fill: parent; anchorId: "canvas" }
    }

    // The floating layers go in here, in canvas coordinates.
    Item {
        id: floatingLayers
        objectName: "dodorMapFloatingLayers"
        anchors.fill: parent

        DodorMapFloatingLayers {
            id: layers
            anchors.fill: parent
            vm: root.state.vm
            offersOrganizing: root.state.offersOrganizing
            isOrganizing: root.state.isOrganizing
            isInspectorDocked: root.state.isInspectorDocked
            motionEnabled: root.state.motionEnabled
            reduceMotion: root.state.reduceMotion
            searchFocused: root.state.searchFocused
            onSearchFocusRequested: root.state.searchFocused = true
            onSearchFocusEdited: focused => root.state.searchFocused = focused
            onMotionToggled: root.state.motionEnabled = !root.state.motionEnabled
            onZoomOutRequested: root.state.zoomByStep(1 / 1.3)
            onZoomInRequested: root.state.zoomByStep(1.3)
            onFitRequested: root.state.fitCurrentView(true, true)
            onFileUnfiledRequested: root.state.fileUnfiled()
            onOrganizeProjectRequested: projectId => root.state.organizeProject(projectId)
            onGroupAreasRequested: root.state.groupAreas()
            inspector: Component {
                DodorMapInspectorPresentation {
                    vm: root.state.vm
                    frames: layers.frames
                    viewport: root.state.viewportSize
                    docked: root.state.isInspectorDocked
                    showCompactInspector: root.state.showCompactInspector
                    inspectorHoveredNodeId: root.state.inspectorHoveredNodeId
                    canvasHoveredNodeId: root.state.canvasHoveredNodeId
                    onShowsInspectorRequested: shows => root.state.showsInspector = shows
                    onCompactInspectorRequested: shows => root.state.showCompactInspector = shows
                    onInspectorHoveredNodeWritten: nodeId => root.state.inspectorHoveredNodeId = nodeId
                }
            }
        }
        Binding {
            target: root.state
            property: "surfaceFrames"
            value: layers.frames.frames
        }
    }
}
