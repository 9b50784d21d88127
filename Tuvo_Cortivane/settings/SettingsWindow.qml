import QtQuick
import QtQuick.Controls
import TuvoCortivane

ApplicationWindow {
    id: window
    objectName: "settingsWindow"
    title: "Settings"
    width: 850
    height: 620
    minimumWidth: 780
    minimumHeight: 540

    // Another part of the app chooses the page by writing the preference before it opens the window.
    onActiveChanged: if (active) view.settingsState.reload()
    function reloadCategory() { view.settingsState.reload() }

    SettingsView {
        id: view
        anchors.fill: parent
    }
}
