import TuvoCortivane
import QtQuick

// Stands in until its own issue builds the screen.
UnavailableScreen {
    objectName: "mediaLibraryView"
    title: "Media"
    // Called with a note id when the user opens the note of a saved item.
    signal openEntry(string entryId)
    // Rebuilt when the account changes.
    property string accountId
}
