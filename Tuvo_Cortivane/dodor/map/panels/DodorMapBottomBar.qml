import TuvoCortivane.Dodor
import QtQuick

// The bottom of the map: the summary card and the camera toolbar, side by side from 620 points (card at
// the left, toolbar at the right), stacked and centred below that. The card leaves while two or more
// records are selected and comes back fresh, its popover closed.
Item {
    id: bar

    required property DodorMapBottomBarState barState
    property DodorMapSurfaceFrames frames: null
    signal motionToggled()
    signal zoomOutRequested()
    signal zoomInRequested()
    signal fitRequested()

    objectName: "dodorMapBottomBar"
    readonly property real cardHeight: cardLoader.item ? cardLoader.item.implicitHeight : 0
    implicitHeight: barState.isNarrow ? (cardHeight > 0 ? cardHeight + 10 : 0) + toolbar.implicitHeight
                                      : Math.max(cardHeight, toolbar.implicitHeight)

    Loader {
        id: cardLoader
        active: bar.barState.showsDashboard
        x: bar.barState.isNarrow ? (bar.width - width) / 2 : 0
        anchors.bottom: bar.barState.isNarrow ? toolbar.top : bar.bottom
        anchors.bottomMargin: bar.barState.isNarrow ? 10 : 0
        sourceComponent: DodorMapDesktopDashboard {
            summary: bar.barState.summary
            title: bar.barState.viewTitle
            hasLoaded: bar.barState.hasLoaded
            isLoading: bar.barState.isLoadingNetwork
            loadFailed: bar.barState.loadFailed
            hasRetry: true
            frames: bar.frames
            onRetryRequested: bar.barState.retry()
        }
    }

    DodorMapCameraToolbar {
        id: toolbar
        barState: bar.barState
        frames: bar.frames
        x: bar.barState.isNarrow ? (bar.width - width) / 2 : bar.width - width
        anchors.bottom: parent.bottom
        onReturnRequested: bar.barState.returnToWholeDodor()
        onMotionToggled: bar.motionToggled()
        onZoomOutRequested: bar.zoomOutRequested()
        onZoomInRequested: bar.zoomInRequested()
        onFitRequested: bar.fitRequested()
    }
}
