import TuvoCortivane
import QtQuick

// Stands in until its own issue builds the screen.
UnavailableScreen {
    objectName: "askDodorView"
    title: "Ask"
    property var pinnedEntryIds: []
    property string seedPrompt
    signal clearPin()
}
