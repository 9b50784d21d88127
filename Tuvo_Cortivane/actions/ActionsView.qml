import TuvoCortivane
import QtQuick

// Stands in until its own issue builds the screen.
UnavailableScreen {
    objectName: "actionsView"
    title: "Actions"

}
