import TuvoCortivane
import QtQuick

// Ctrl+Q in a demonstration's window quits the app, as in the main window: the script keeps its window in
// front, so that is where a user's keys land. A key of this window only (not application-wide behind
// `active`, which stayed true after the window was closed): two live Ctrl+Q keys would cancel each other.
Shortcut {
    sequence: "Ctrl+Q"
    context: Qt.WindowShortcut
    onActivated: QuorvelMacApp.quit()
}
