import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// Everything the map draws above its canvas, back to front: the header column (search row with the
// organisation menu, trail, search results), the Ctrl+F shortcut, the inspector column, the state layer,
// the card of a centred project still opening, the bottom bar and the selection bar. It lies exactly over
// the canvas, so its coordinates are the canvas's; every surface reports its rectangle to `frames`.
Item {
    id: layers

    // The screen's DodorMapViewModel.
    property QtObject vm: null
    property bool offersOrganizing: false
    property bool isOrganizing: false
    property bool isInspectorDocked: false
    property bool motionEnabled: true
    property bool reduceMotion: false
    property bool searchFocused: false
    readonly property alias frames: surfaceFrames
    // The inspector items the screen places in the inspector column.
    property Component inspector: null
    readonly property alias layersState: layersState
    readonly property alias barState: barState

    signal searchFocusRequested()
    signal searchFocusEdited(bool focused)
    signal motionToggled()
    signal zoomOutRequested()
    signal zoomInRequested()
    signal fitRequested()
    signal fileUnfiledRequested()
    signal organizeProjectRequested(string projectId)
    signal groupAreasRequested()

    objectName: "dodorMapLayers"

    DodorMapSurfaceFrames {
        id: surfaceFrames
        canvas: layers
    }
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
            GalaxySearchBar {
                id: searchBar
                frames: surfaceFrames
                width: parent.width - (organizeMenu.visible ? organizeMenu.width + 10 : 0)
                query: layers.vm ? layers.vm.searchQuery : ""
                filter: layers.vm ? layers.vm.filter : undefined
                isSearching: layers.vm ? layers.vm.isSearching : false
                resultCount: layersState.searchResultCount
                fieldFocused: layers.searchFocused
                onQueryEdited: text => layersState.editQuery(text)
                onFilterEdited: filter => layersState.editFilter(filter)
                onFieldFocusEdited: focused => layers.searchFocusEdited(focused)
                onQueryChange: layersState.queryChanged()
                onClear: layersState.clearQuery()
            }
            DodorMapOrganizationMenu {
                id: organizeMenu
                frames: surfaceFrames
                visible: layersState.offersOrganizing
                projects: layersState.organizationProjects
                currentProjectID: layersState.currentProjectID
                unfiledCount: layersState.unfiledCount
                isBusy: layers.isOrganizing
                onFileUnfiled: layers.fileUnfiledRequested()
                onOrganizeProject: projectId => layers.organizeProjectRequested(projectId)
                onGroupAreas: layers.groupAreasRequested()
            }
        }
        Loader {
            objectName: "trailSlot"
            active: layersState.showsTrail
            visible: active
            width: item ? Math.min(item.implicitWidth, layersState.trailMaxWidth) : 0
            height: item ? item.implicitHeight : 0
            sourceComponent: ConstellationTrail {
                frames: surfaceFrames
                stops: layers.vm ? layers.vm.trail : []
                onSelect: id => layersState.goToTrailStop(id)
                onExit: layersState.showWholeDodor()
            }
        }
        Loader {
            objectName: "resultsSlot"
            active: layersState.showsResults
            visible: active
            width: layersState.resultsWidth
            height: item ? item.implicitHeight : 0
            sourceComponent: DodorMapSearchResults {
                frames: surfaceFrames
                model: layers.vm
            }
        }
    }

    // 2. Ctrl+F focuses the search field from anywhere on the screen.
    Shortcut {
        objectName: "searchShortcut"
        sequences: [StandardKey.Find]
        context: Qt.WindowShortcut
        enabled: layers.visible
        onActivated: layers.searchFocusRequested()
    }

    // 3. Inspector column, top right: the screen's inspector items, made while the map is centred.
    Loader {
        objectName: "inspectorSlot"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        active: layersState.showsInspectorColumn
        sourceComponent: layers.inspector
    }

    // 4. State layer.
    Column {
        objectName: "stateLayer"
        anchors.centerIn: parent
        spacing: 10
        Row {
            objectName: "openingDodor"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: layersState.showsOpeningDodor
            spacing: 8
            SmallSpinner {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                running: parent.visible
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: layersState.openingDodorText
                font.pixelSize: 13
                color: Palette.secondaryText
            }
        }
        DodorMapErrorBlock {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: layersState.showsErrorBlock
            errorText: layersState.homeError
            onRetryRequested: layersState.reload()
        }
        DodorMapEmptyBlock {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: layersState.showsEmptyBlock
            onRecordRequested: layersState.recordVoiceNote()
        }
    }

    // 5. The card of a centred project still opening.
    Item {
        objectName: "projectCard"
        anchors.centerIn: parent
        visible: layersState.showsProjectCard
        width: projectBlock.width + 36
        height: projectBlock.height + 36
        GlassCard {
            anchors.fill: parent
            cornerRadius: 12
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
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
        frames: surfaceFrames
        onMotionToggled: layers.motionToggled()
        onZoomOutRequested: layers.zoomOutRequested()
        onZoomInRequested: layers.zoomInRequested()
        onFitRequested: layers.fitRequested()
    }

    // 7. Selection bar, from two selected records; it slides in and out itself.
    GalaxySelectionBar {
        anchors.fill: parent
        frames: surfaceFrames
        shown: layersState.showsSelectionBar
        count: layersState.selectedCount
        statusMessage: layersState.statusMessage
        onCopy: layersState.copySelection()
        onAsk: layersState.askAboutSelection()
        onClear: layersState.clearSelectedRecords()
    }
}
