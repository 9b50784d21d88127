import TuvoCortivane
import QtQuick

// Stands in until its own issue builds the screen.
UnavailableScreen {
    objectName: "dashboardView"
    title: "Dashboard"
    // Called with a route's id when the user follows a link to another destination.
    signal jumpTo(string routeId)
}
