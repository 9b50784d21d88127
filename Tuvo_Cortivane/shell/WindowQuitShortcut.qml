import TuvoCortivane.Shell
import QtQuick

// Ctrl+Q in a window of the app other than the main one (Settings, About, a demonstration's window) quits,
// as in the main window: the keys land where the window in front is. A key of this window only, not an
// application-wide one behind `active` (which stayed true after a window was closed): two live Ctrl+Q keys
// would cancel each other.
Shortcut {
    sequence: "Ctrl+Q"
    context: Qt.WindowShortcut
    onActivated: AppQuit.quit()
}
