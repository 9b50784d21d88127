import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Components

// Pull-down menu that picks one folder of a project (or "Unsorted") and can create a folder.
// `menu` is the FolderPickerMenuState (declared in QML or handed in); the owner listens to its selected().
Item {
    id: root
    property var menu: null
    property string label: qsTr("Folder")
    // The menu's own face in place of the labelled button; the whole face opens the menu.
    property Component menuLabel: null
    // While the list is open a face's tooltip stays hidden.
    readonly property bool menuOpen: popup.opened

    // Tick and "New Folder…" symbol share one fixed column, so every title starts at the same x.
    readonly property int symbolColumnWidth: 16
    readonly property int menuMaximumWidth: 320
    readonly property int promptWidth: 360

    implicitWidth: menuLabel ? face.implicitWidth : labelButton.implicitWidth
    implicitHeight: menuLabel ? face.implicitHeight : labelButton.implicitHeight

    // The folders load when the control is put on screen (not each time the menu opens). A state given at
    // creation is set before completion, so only a state swapped in later loads again from onMenuChanged.
    property bool onScreen: false
    Component.onCompleted: {
        onScreen = true
        if (menu) menu.appear()
    }
    onMenuChanged: if (onScreen && menu) menu.appear()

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

    Loader {
        id: face
        objectName: "folderPickerFace"
        active: root.menuLabel !== null
        visible: active
        sourceComponent: root.menuLabel
        TapHandler { onTapped: popup.open() }
    }

    Button {
        id: labelButton
        objectName: "folderPickerButton"
        visible: root.menuLabel === null
        text: root.label
        onClicked: popup.open()
        contentItem: RowLayout {
            spacing: 4
            Label {
                text: labelButton.text
                font: labelButton.font
                color: labelButton.palette.buttonText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Symbol {
                objectName: "folderPickerChevron"
                name: "chevron.down"
                size: 14
                color: labelButton.palette.buttonText
            }
        }
    }

    Menu {
        id: popup
        objectName: "folderPickerPopup"
        y: root.height

        // As wide as the widest entry, from the style's width up to a cap (and the window); longer titles
        // are elided. Entries' implicit widths do not depend on the menu's width, so this cannot loop.
        width: {
            let widest = 0
            for (let i = 0; i < count; ++i) {
                const item = itemAt(i)
                if (item && item.visible)
                    widest = Math.max(widest, item.implicitWidth)
            }
            const cap = Overlay.overlay ? Math.min(root.menuMaximumWidth, Overlay.overlay.width) : root.menuMaximumWidth
            return Math.min(cap, Math.max(implicitWidth, widest + leftPadding + rightPadding))
        }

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
                    Item {
                        implicitWidth: root.symbolColumnWidth
                        implicitHeight: root.symbolColumnWidth
                        Symbol {
                            objectName: "folderEntryTick"
                            anchors.centerIn: parent
                            name: "checkmark"
                            visible: entry.ticked
                        }
                    }
                    Label {
                        objectName: "folderEntryTitle"
                        text: entry.text
                        elide: Text.ElideRight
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
                Item {
                    implicitWidth: root.symbolColumnWidth
                    implicitHeight: root.symbolColumnWidth
                    Symbol { anchors.centerIn: parent; name: "folder.badge.plus" }
                }
                Label {
                    objectName: "folderEntryTitle"
                    text: newFolderItem.text
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            onTriggered: root.menu.openNewFolder()
        }
    }

    // The prompts take a fixed width (narrowed to the window) and wrap their text to it; sizing them from
    // the text would run a long message past the window's edge.
    TitledDialog {
        focus: true
        id: newFolderDialog
        objectName: "newFolderDialog"
        title: qsTr("New Folder")
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Overlay.overlay ? Math.min(root.promptWidth, Overlay.overlay.width - 32) : root.promptWidth
        onClosed: if (root.menu && root.menu.showingNewFolder) root.menu.cancelNewFolder()

        ColumnLayout {
            width: newFolderDialog.availableWidth
            spacing: 12
            Label {
                text: qsTr("Entries you file here stay put; similar new entries get pulled in automatically.")
                wrapMode: Text.Wrap
                Layout.preferredWidth: newFolderDialog.availableWidth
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

    TitledDialog {
        focus: true
        id: errorDialog
        objectName: "createErrorDialog"
        title: qsTr("Couldn't Create Folder")
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Overlay.overlay ? Math.min(root.promptWidth, Overlay.overlay.width - 32) : root.promptWidth
        onClosed: if (root.menu && root.menu.hasCreateError) root.menu.dismissError()

        Label {
            objectName: "createErrorText"
            width: errorDialog.availableWidth
            text: root.menu ? root.menu.createErrorMessage : ""
            // Wrap also breaks a run without spaces, such as a long folder name.
            wrapMode: Text.Wrap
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
