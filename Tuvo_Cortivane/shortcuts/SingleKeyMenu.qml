import QtQuick
import QtQuick.Controls
import TuvoCortivane.Shortcuts
import TuvoCortivane.Shell

// "Single key": makes one function key alone the shortcut of `name`. It shows no current choice; the
// recorder beside it does.
Button {
    id: root
    required property string name
    property SingleKeyMenuState menuState: SingleKeyMenuState {}
    readonly property bool menuOpen: menu.opened

    objectName: "singleKeyMenu"
    text: "Single key ▾"
    font.pixelSize: 11
    padding: 4
    ToolTip.visible: hovered && !menuOpen
    ToolTip.delay: AppToolTip.delay
    ToolTip.text: "Function keys can be a shortcut on their own. Letter keys need a modifier, or they would fire while you type."
    onClicked: menu.open()

    Binding {
        target: root.menuState
        property: "name"
        value: root.name
    }

    component KeyItem: MenuItem {
        required property string modelData
        objectName: "singleKey" + modelData
        text: modelData
        onTriggered: root.menuState.assign(modelData)
    }

    Menu {
        id: menu
        objectName: "singleKeyMenuList"
        y: root.height

        Repeater {
            model: root.menuState.primaryLabels
            delegate: KeyItem {}
        }
        MenuSeparator {}
        MenuItem {
            text: "Extended keyboards"
            enabled: false
            font.pixelSize: 11
        }
        Repeater {
            model: root.menuState.extendedLabels
            delegate: KeyItem {}
        }
    }
}
