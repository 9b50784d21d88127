import TuvoCortivane.Settings
import TuvoCortivane.Appearance
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

AppWindow {
    id: window
    objectName: "settingsWindow"
    title: "Settings"
    width: 850
    height: 620
    minimumWidth: 780
    minimumHeight: 540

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
