import TuvoCortivane
import QtQuick

// Stands in until its own issue builds the screen; the capture card already sits over its bottom edge.
UnavailableScreen {
    id: dashboard
    objectName: "dashboardView"
    title: "Dashboard"
    // Called with a route's id when the user follows a link to another destination.
    signal jumpTo(string routeId)

    // 40 px in from each side, 22 px above the bottom; made while the dashboard shows (its typed text goes
    // with it, as it does when the page goes). A question asked here opens Ask with it (the card's state
    // posts the main window's request).
    Loader {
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
