import TuvoCortivane.Dodor
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// The board page's toolbar menus: the lens and the actions.
Row {
    id: menus
    objectName: "dodorBoardMenus"
    required property DodorBoardViewState page
    signal fileUnfiled()
    spacing: 2

    readonly property var lensRows: [
        { lens: "galaxy", title: "Galaxy", symbol: "point.3.connected.trianglepath.dotted" },
        { lens: "tree", title: "Tree", symbol: "list.bullet.indent" },
        { lens: "focus", title: "Focus", symbol: "circle.hexagongrid" }
    ]

    ToolbarItem {
        id: lensButton
        objectName: "dodorViewMenuButton"
        title: "Dodor view"
        symbol: menus.page.lensSymbol
        help: "Choose map, tree, or focus view"
        menu: lensMenu
        onClicked: lensMenu.open()
        Menu {
            id: lensMenu
            objectName: "dodorViewMenu"
            title: "Dodor view"
            y: lensButton.height
            Repeater {
                model: menus.lensRows
                delegate: AppMenuItem {
                    required property var modelData
                    objectName: "dodorView_" + modelData.lens
                    text: modelData.title
                    checkable: true
                    checked: menus.page.lens === modelData.lens
                    onTriggered: menus.page.lens = modelData.lens
                }
            }
        }
    }
    ToolbarItem {
        id: actionsButton
        objectName: "dodorActionsMenuButton"
        title: "Actions"
        symbol: "ellipsis.circle"
        help: "Re-organise, file unfiled notes, or refresh"
        menu: actionsMenu
        enabled: menus.page.actionsEnabled
        onClicked: actionsMenu.open()
        Menu {
            id: actionsMenu
            objectName: "dodorActionsMenu"
            y: actionsButton.height
            MenuItem {
                objectName: "dodorReorganise"
                text: "Re-organise themes"
                visible: menus.page.showsReorganise
                height: visible ? implicitHeight : 0
                onTriggered: menus.page.reorganiseThemes()
            }
            MenuItem {
                objectName: "dodorRegroup"
                text: "Re-group areas"
                onTriggered: menus.page.regroupAreas()
            }
            MenuSeparator {}
            MenuItem {
                objectName: "dodorFileUnfiled"
                text: "File unfiled notes…"
                onTriggered: menus.page.isTriaging = true
            }
            MenuSeparator {}
            MenuItem {
                objectName: "dodorRefresh"
                text: "Refresh"
                onTriggered: menus.page.refresh()
            }
        }
    }
}
