import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// The plus button after a note page's tabs: "Add Text", the extras the note does not have yet, and the
// "Translate" submenu (off while this note's summary is being translated).
AbstractButton {
    id: root
    property var page
    readonly property MacNotePlusMenuState menuState: plusMenu
    readonly property alias menu: menu

    MacNotePlusMenuState {
        id: plusMenu
        page: root.page
    }

    implicitWidth: 30
    implicitHeight: 26
    hoverEnabled: true
    ToolTip.visible: hovered && !menu.visible
    ToolTip.delay: AppToolTip.delay
    ToolTip.text: qsTr("Add to this note: text, a LinkedIn post, an email draft, Listen, a hand-off brief for your AI or a translation")
    Accessible.name: qsTr("Add to this note")
    onClicked: menu.popup(root, 0, root.height + 4)

    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
    background: ChipBackground {}
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: "plus"
            size: 12
            color: Palette.secondaryText
        }
    }
    // Clicks count only inside the capsule.
    containmentMask: QtObject {
        function contains(point: point): bool {
            const r = root.height / 2
            const x = Math.max(r, Math.min(root.width - r, point.x))
            const dx = point.x - x
            const dy = point.y - r
            return dx * dx + dy * dy <= r * r
        }
    }

    component IconItem: MenuItem {
        property string symbol
        // A hidden item takes no room.
        height: visible ? implicitHeight : 0
        leftPadding: 32
        Symbol {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            name: parent.symbol
            size: 14
            color: !parent.enabled ? Palette.tertiaryText : parent.highlighted ? parent.palette.highlightedText : Palette.text
        }
    }

    Menu {
        id: menu
        objectName: "plusMenu"
        // The item of the "Translate" submenu, its text in line with the items that carry a symbol.
        delegate: MenuItem { leftPadding: 32 }

        IconItem {
            objectName: "plusAddText"
            visible: plusMenu.canAddText
            text: qsTr("Add Text")
            symbol: "text.cursor"
            onTriggered: plusMenu.addText()
        }
        MenuSeparator {
            visible: plusMenu.canAddText
            height: visible ? implicitHeight : 0
        }
        Menu {
            id: translateMenu
            objectName: "plusTranslate"
            title: qsTr("Translate")
            enabled: plusMenu.translateEnabled

            MenuSeparator {}
            MenuItem {
                objectName: "plusTranslateOther"
                text: qsTr("Other…")
                onTriggered: plusMenu.translateOther()
            }
        }
    }

    // The extras sit between the text item and the submenu, in the page model's order.
    Instantiator {
        model: plusMenu.extras
        delegate: IconItem {
            required property var modelData
            required property int index
            objectName: "plusExtra_" + modelData.kind
            text: modelData.title
            symbol: modelData.symbol
            onTriggered: plusMenu.generateExtra(modelData.kind)
        }
        onObjectAdded: (index, item) => menu.insertItem(2 + index, item)
        onObjectRemoved: (index, item) => menu.removeItem(item)
    }

    Instantiator {
        model: plusMenu.translationLanguages
        delegate: MenuItem {
            required property string modelData
            required property int index
            objectName: "plusLanguage" + index
            text: modelData
            onTriggered: plusMenu.translate(modelData)
        }
        onObjectAdded: (index, item) => translateMenu.insertItem(index, item)
        onObjectRemoved: (index, item) => translateMenu.removeItem(item)
    }
}
