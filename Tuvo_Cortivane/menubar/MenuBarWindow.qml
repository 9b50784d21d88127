import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Window
import TuvoCortivane.MenuBar

// The frameless popup that holds the menu-bar window; its height follows the content.
AppWindow {
    id: popup
    required property MenuBarWindowState view

    objectName: "menuBarPopup"
    title: "Tuvo Cortivane"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: 340
    height: content.implicitHeight
    color: "transparent"

    MenuBarWindowView {
        id: content
        view: popup.view
        anchors.fill: parent
    }

    Shortcut {
        sequence: "Escape"
        onActivated: popup.close()
    }
}
