import TuvoCortivane
import QtQuick

// Stands in until its own issue builds the screen.
UnavailableScreen {
    objectName: "askDodorView"
    title: "Ask"
    required property AskDodorViewModel vm
    property string seedPrompt
    signal clearPin()
}
