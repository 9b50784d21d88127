import TuvoCortivane
import QtQuick
import QtQuick.Controls

// Everything the map draws above its canvas, back to front: the header column (search row with the
// organisation menu, trail, search results), the Ctrl+F shortcut, the inspector column, the state layer,
// the card of a centred project still opening, the bottom bar and the selection bar. It fills the canvas
// area; its surfaces report their rectangles to `frames`.
Item {
    id: layers

    property QtObject vm: null
    property DodorMapSurfaceFrames frames: null
    property bool offersOrganizing: false
    property bool isInspectorDocked: false
    property bool motionEnabled: true
    property bool reduceMotion: false
    readonly property alias layersState: layersState
    readonly property alias barState: barState

    // The panels of the search bar, organisation menu, trail, results, inspector and selection bar; each
    // is made while its layer shows and is given `layers` to read its values from.
    property Component searchBar: null
    property Component organizationMenu: null
    property Component trail: null
    property Component results: null
    property Component inspector: null
    property Component selectionBar: null

    signal searchFocusRequested()
    signal motionToggled()
    signal zoomOutRequested()
    signal zoomInRequested()
    signal fitRequested()

    objectName: "dodorMapFloatingLayers"

    DodorMapFloatingLayersState {
        id: layersState
        vm: layers.vm
        viewportWidth: layers.width
        offersOrganizing: layers.offersOrganizing
        isInspectorDocked: layers.isInspectorDocked
    }
    DodorMapBottomBarState {
        id: barState
        vm: layers.vm
        viewportWidth: layers.width
        motionEnabled: layers.motionEnabled
        reduceMotion: layers.reduceMotion
    }

    // 1. Header column, top left.
    Column {
        objectName: "headerColumn"
        x: 16
        y: 16
        spacing: 10

        Row {
            objectName: "searchRow"
            width: layersState.searchRowWidth
            spacing: 10
            Loader {
                objectName: "searchBarSlot"
                width: parent.width - (organizeSurface.visible ? organizeSurface.width + 10 : 0)
                sourceComponent: layers.searchBar
            }
            Item {
                id: organizeSurface
                objectName: "organizeSlot"
                visible: layersState.offersOrganizing && organizeLoader.item !== null
                width: organizeLoader.width + 24
                height: organizeLoader.height + 24
                DodorMapDesktopSurface {
                    anchors.fill: parent
                    radius: 16
                    surfaceName: "organize"
                    frames: layers.frames
                }
                Loader {
                    id: organizeLoader
                    x: 12
                    y: 12
                    active: layersState.offersOrganizing
                    sourceComponent: layers.organizationMenu
                }
            }
        }
        Loader {
            objectName: "trailSlot"
            active: layersState.showsTrail
            visible: item !== null
            width: item ? Math.min(item.implicitWidth, layersState.trailMaxWidth) : 0
            sourceComponent: layers.trail
        }
        Item {
            objectName: "resultsPanel"
            visible: layersState.showsResults
            width: layersState.resultsWidth
            height: resultsLoader.height + 24
            DodorMapDesktopSurface {
                anchors.fill: parent
                radius: 18
                surfaceName: "results"
                frames: layers.frames
            }
            Loader {
                id: resultsLoader
                x: 12
                y: 12
                width: parent.width - 24
                active: layersState.showsResults
                sourceComponent: layers.results
            }
        }
    }

    // 2. Ctrl+F focuses the search field from anywhere on the screen.
    Shortcut {
        objectName: "searchShortcut"
        sequences: [StandardKey.Find]
        context: Qt.WindowShortcut
        onActivated: layers.searchFocusRequested()
    }

    // 3. Inspector column, top right.
    Loader {
        objectName: "inspectorSlot"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        active: layersState.showsInspectorColumn
        sourceComponent: layers.inspector
    }

    // 4. State layer.
    Item {
        objectName: "stateLayer"
        anchors.centerIn: parent
        width: stateColumn.width
        height: stateColumn.height
        Column {
            id: stateColumn
            spacing: 10
            Row {
                objectName: "openingDodor"
                visible: layersState.stateLayer === DodorMapFloatingLayersState.Loading
                spacing: 8
                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    running: parent.visible
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Opening your dodor…"
                    font.pixelSize: 13
                    color: Palette.secondaryText
                }
            }
            DodorMapErrorBlock {
                visible: layersState.stateLayer === DodorMapFloatingLayersState.Error
                errorText: layersState.homeError
                onRetryRequested: layersState.reload()
            }
            DodorMapEmptyBlock {
                visible: layersState.stateLayer === DodorMapFloatingLayersState.Empty
                onRecordRequested: layersState.recordVoiceNote()
            }
        }
    }

    // 5. The card of a centred project still opening.
    Item {
        objectName: "projectCard"
        anchors.centerIn: parent
        visible: layersState.showsProjectCard
        width: projectBlock.width + 36
        height: projectBlock.height + 36
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Qt.rgba(Palette.window.r, Palette.window.g, Palette.window.b, 0.9)
            border.width: 1
            border.color: Palette.separator
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: function(wheel) { wheel.accepted = true }
        }
        DodorMapProjectBlock {
            id: projectBlock
            x: 18
            y: 18
            failed: layersState.projectFailed
            onRetryRequested: layersState.reload()
            onWholeDodorRequested: layersState.showWholeDodor()
        }
    }

    // 6. Bottom column.
    DodorMapBottomBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: implicitHeight
        barState: barState
        frames: layers.frames
        onMotionToggled: layers.motionToggled()
        onZoomOutRequested: layers.zoomOutRequested()
        onZoomInRequested: layers.zoomInRequested()
        onFitRequested: layers.fitRequested()
    }

    // 7. Selection bar, from two selected records.
    Loader {
        objectName: "selectionBarSlot"
        anchors.fill: parent
        active: layersState.showsSelectionBar
        sourceComponent: layers.selectionBar
    }
}
