import TuvoCortivane
import QtQuick

// Stands in until its own issue builds the screen.
UnavailableScreen {
    objectName: "dodorBoardView"
    title: "Dodor"
    property bool isTriaging: false
}
