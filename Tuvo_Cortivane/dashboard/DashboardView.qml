import TuvoCortivane.Dashboard
import TuvoCortivane.Capture
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The home page: one scrolling column, at most 1100 px at the leading edge, with the capture card floating
// over its bottom edge. Reloads whenever it comes on screen; F5 and Ctrl+R also load the task list again.
Item {
    id: dashboard
    objectName: "dashboardView"
    readonly property string title: "Dashboard"
    // Called with a route's id when the user follows a link to another destination.
    signal jumpTo(string routeId)

    // Made anew each time the page comes on screen, so leaving and coming back loads everything again; made a
    // piece at a time between frames (a heavy account's page took a tenth of a second and more in one go).
    Loader {
        objectName: "dashboardPageLoader"
        anchors.fill: parent
        active: dashboard.visible
        asynchronous: true
        sourceComponent: DashboardPage {
            coveredBottom: captureLoader.height + captureLoader.anchors.bottomMargin
            viewState: DashboardViewState {
                onJumpTo: routeId => dashboard.jumpTo(routeId)
                Component.onCompleted: refresh()
            }
        }
    }

    // 40 px in from each side, 22 px above the bottom; made while the dashboard shows (its typed text goes
    // with it, as it does when the page goes). A question asked here opens Ask with it (the card's state
    // posts the main window's request).
    Loader {
        id: captureLoader
        objectName: "dashboardCaptureIslandLoader"
        active: dashboard.visible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 40
        anchors.rightMargin: 40
        anchors.bottomMargin: 22
        height: item ? item.implicitHeight : 0
        sourceComponent: CaptureIsland {
            objectName: "dashboardCaptureIsland"
        }
    }
}
