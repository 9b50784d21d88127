import TuvoCortivane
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
        Repeater {
            model: moreState.rows
            delegate: MenuItem {
                id: entry
                required property var modelData
                objectName: modelData.divider ? "" : "moreItem_" + modelData.item
                enabled: modelData.enabled && !modelData.divider
                height: modelData.divider ? 9 : implicitHeight
                text: modelData.title
                onTriggered: moreState.choose(modelData.item)
                contentItem: Item {
                    implicitWidth: modelData.divider ? 0 : row.implicitWidth
                    implicitHeight: modelData.divider ? 1 : row.implicitHeight
                    Rectangle {
                        visible: entry.modelData.divider
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: Palette.separator
                    }
                    Row {
                        id: row
                        visible: !entry.modelData.divider
                        spacing: 8
                        anchors.verticalCenter: parent.verticalCenter
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: entry.modelData.symbol
                            size: 15
                            color: label.color
                        }
                        Label {
                            id: label
                            text: entry.modelData.title
                            opacity: entry.enabled ? 1 : 0.45
                            color: entry.modelData.destructive ? Palette.destructive : Palette.text
                        }
                    }
                }
                background: Rectangle {
                    color: entry.highlighted && !entry.modelData.divider ? Palette.fill : "transparent"
                    radius: 4
                }
            }
        }
    }

    Dialog {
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
