import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane

// Pull-down menu that picks one folder of a project (or "Unsorted") and can create a folder.
// `menu` is the FolderPickerMenuState built in C++; the owner listens to its selected() signal.
Item {
    id: root
    property var menu: null
    property string label: qsTr("Folder")

    implicitWidth: labelButton.implicitWidth
    implicitHeight: labelButton.implicitHeight

    // The folders load when the control is put on screen (not each time the menu opens).
    onMenuChanged: if (menu) menu.appear()
    Component.onCompleted: if (menu) menu.appear()

    // The prompts follow the state's flags (a Popup's own closing would break a plain binding).
    Connections {
        target: root.menu
        ignoreUnknownSignals: true
        function onShowingNewFolderChanged() {
            if (root.menu.showingNewFolder) newFolderDialog.open(); else newFolderDialog.close()
        }
        function onCreateErrorMessageChanged() {
            if (root.menu.hasCreateError) errorDialog.open(); else errorDialog.close()
        }
    }

    Button {
        id: labelButton
        objectName: "folderPickerButton"
        text: root.label
        onClicked: popup.open()
    }

    Menu {
        id: popup
        objectName: "folderPickerPopup"

        Instantiator {
            model: root.menu ? root.menu.entries : []
            delegate: MenuItem {
                id: entry
                required property var modelData
                objectName: "folderEntry"
                readonly property bool ticked: modelData.ticked
                text: modelData.title
                contentItem: RowLayout {
                    spacing: 6
                    Symbol {
                        objectName: "folderEntryTick"
                        name: "checkmark"
                        visible: entry.ticked
                    }
                    Label {
                        text: entry.text
                        Layout.fillWidth: true
                    }
                }
                onTriggered: root.menu.choose(modelData.id)
            }
            onObjectAdded: (index, object) => popup.insertItem(index, object)
            onObjectRemoved: (index, object) => popup.removeItem(object)
        }

        MenuSeparator {
            objectName: "folderPickerDivider"
            visible: root.menu !== null && root.menu.allowCreate
            height: visible ? implicitHeight : 0
        }

        MenuItem {
            id: newFolderItem
            objectName: "newFolderEntry"
            text: qsTr("New Folder…")
            visible: root.menu !== null && root.menu.allowCreate
            height: visible ? implicitHeight : 0
            contentItem: RowLayout {
                spacing: 6
                Symbol { name: "folder.badge.plus" }
                Label { text: newFolderItem.text; Layout.fillWidth: true }
            }
            onTriggered: root.menu.openNewFolder()
        }
    }

    Dialog {
        id: newFolderDialog
        objectName: "newFolderDialog"
        title: qsTr("New Folder")
        modal: true
        anchors.centerIn: Overlay.overlay
        onClosed: if (root.menu && root.menu.showingNewFolder) root.menu.cancelNewFolder()

        ColumnLayout {
            spacing: 12
            Label {
                text: qsTr("Entries you file here stay put; similar new entries get pulled in automatically.")
                wrapMode: Text.WordWrap
                Layout.preferredWidth: 320
            }
            TextField {
                objectName: "newFolderNameField"
                placeholderText: qsTr("Folder name")
                text: root.menu ? root.menu.newFolderName : ""
                onTextEdited: root.menu.newFolderName = text
                Layout.fillWidth: true
            }
        }

        footer: DialogButtonBox {
            Button {
                objectName: "newFolderCreateButton"
                text: qsTr("Create")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                objectName: "newFolderCancelButton"
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            onAccepted: root.menu.create()
            onRejected: root.menu.cancelNewFolder()
        }
    }

    Dialog {
        id: errorDialog
        objectName: "createErrorDialog"
        title: qsTr("Couldn't Create Folder")
        modal: true
        anchors.centerIn: Overlay.overlay
        onClosed: if (root.menu && root.menu.hasCreateError) root.menu.dismissError()

        Label {
            objectName: "createErrorText"
            text: root.menu ? root.menu.createErrorMessage : ""
            wrapMode: Text.WordWrap
        }

        footer: DialogButtonBox {
            Button {
                objectName: "createErrorOkButton"
                text: qsTr("OK")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            onRejected: root.menu.dismissError()
        }
    }
}
