import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// The ellipsis menu of a note page. Everything it shows comes from its state over the page model; the
// host answers `menuState.linkNoteRequested` and `menuState.completed`.
Item {
    id: root
    property alias page: moreState.page
    readonly property alias menuState: moreState
    readonly property alias menu: menu

    implicitWidth: icon.implicitWidth
    implicitHeight: icon.implicitHeight

    EntryMoreMenuState { id: moreState }

    MacChromeIcon {
        id: icon
        objectName: "moreMenuButton"
        anchors.fill: parent
        systemImage: "ellipsis"
        HoverHandler { id: hover }
        TapHandler { onTapped: menu.popup(icon, 0, icon.height + 4) }
        ToolTip.visible: hover.hovered && !menu.visible
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: moreState.helpText
    }

    Menu {
        id: menu
        objectName: "moreMenu"
        Instantiator {
            model: moreState.rows
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
            delegate: MenuItem {
                id: entry
                readonly property var row: modelData
                objectName: row.divider ? "" : "moreItem_" + row.item
                enabled: row.enabled && !row.divider
                height: row.divider ? 9 : implicitHeight
                text: row.title
                onTriggered: moreState.choose(row.item)
                contentItem: Item {
                    implicitWidth: entry.row.divider ? 0 : line.implicitWidth
                    implicitHeight: entry.row.divider ? 1 : line.implicitHeight
                    Rectangle {
                        visible: entry.row.divider
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: Palette.separator
                    }
                    Row {
                        id: line
                        visible: !entry.row.divider
                        spacing: 8
                        anchors.verticalCenter: parent.verticalCenter
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: entry.row.symbol
                            size: 15
                            color: label.color
                        }
                        Label {
                            id: label
                            text: entry.row.title
                            opacity: entry.enabled ? 1 : 0.45
                            // On the highlight every row, the destructive one too, takes the on-highlight colour.
                            color: entry.highlighted ? Palette.onHighlight : entry.row.destructive ? Palette.destructive : Palette.text
                        }
                    }
                }
                background: Rectangle {
                    color: entry.highlighted && !entry.row.divider ? Palette.highlight : "transparent"
                    radius: 4
                }
            }
        }
    }

    TitledDialog {
        focus: true
        id: confirm
        objectName: "deleteNoteDialog"
        title: "Delete this note?"
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 340
        closePolicy: Popup.CloseOnEscape
        onClosed: moreState.cancelDelete()
        contentItem: Label { text: "This can't be undone."; wrapMode: Text.Wrap }
        footer: DialogFooter {
            Button { objectName: "deleteNoteCancel"; text: "Cancel"; onClicked: moreState.cancelDelete() }
            Button {
                objectName: "deleteNoteConfirm"
                text: "Delete"
                palette.buttonText: Palette.destructive
                onClicked: moreState.confirmDelete()
            }
        }
    }
    SheetPresenter { shown: moreState.deleteConfirmShowing; sheet: confirm }
}
