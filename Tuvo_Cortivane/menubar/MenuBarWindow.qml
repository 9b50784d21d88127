import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Window
import TuvoCortivane.MenuBar

// The frameless popup that holds the menu-bar window; its height follows the content.
Window {
    id: popup
    // A highlighted row (a menu's) takes the app's highlight and its words, as in every AppWindow.
    palette.highlight: Palette.highlight
    palette.highlightedText: Palette.onHighlight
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
