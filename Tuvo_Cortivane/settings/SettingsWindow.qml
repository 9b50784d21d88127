import TuvoCortivane.Settings
import TuvoCortivane.Appearance
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

AppWindow {
    id: window
    objectName: "settingsWindow"
    title: "Settings"
    // Its size and minimum, less on a screen too small to hold them with the window manager's frame.
    WindowFit {
        window: window
        preferredSize: Qt.size(850, 620)
        minimumSize: Qt.size(780, 540)
    }

    // The page follows the preference while the window is open; another store of the same file is read
    // again when the window comes forward.
    onActiveChanged: if (active) view.settingsState.reload()

    SettingsView {
        id: view
        anchors.fill: parent
    }

    WindowQuitShortcut {
        objectName: "settingsQuitShortcut"
    }
}
