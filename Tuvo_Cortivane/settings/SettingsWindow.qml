import QtQuick
import QtQuick.Controls
import TuvoCortivane

ApplicationWindow {
    objectName: "settingsWindow"
    title: "Settings"
    width: 850
    height: 620
    minimumWidth: 780
    minimumHeight: 540

    SettingsView {
        anchors.fill: parent
    }
}
