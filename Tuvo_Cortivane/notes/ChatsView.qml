import TuvoCortivane
import QtQuick

// Stands in until its own issue builds the screen.
UnavailableScreen {
    objectName: "chatsView"
    title: "Notes"
    // The note opened first, as an upper-case id; empty for none.
    property string initialEntryID
}
