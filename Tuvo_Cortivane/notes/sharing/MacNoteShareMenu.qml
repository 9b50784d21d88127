import TuvoCortivane.Notes
import TuvoCortivane.Shell
import TuvoCortivane.SharePicker
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// The note page's share button. Its items copy or share the selected tab or the whole note, copy the
// note as a prompt, and open the owner's sharing sheets; sharing offers the desktop's choices: copy,
// a new e-mail, or a Markdown file.
AbstractButton {
    id: root
    property var page: null
    property string tabNoun
    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
    // Functions from the page: the tab's text, and its copy answering the confirmation (null: nothing to copy).
    property var tabText: null
    property var copyTab: null
    readonly property MacNoteShareMenuState menuState: shareMenu
    readonly property alias menu: popup
    readonly property alias sharePicker: choices
    signal toast(string message)

    MacNoteShareMenuState {
        id: shareMenu
        page: root.page
        tabNoun: root.tabNoun
        tabText: root.tabText
        copyTab: root.copyTab
        onToast: (message) => root.toast(message)
        onShareRequested: (text, fileName) => {
            picker.text = text
            picker.fileName = fileName
            choices.popup(root, 0, root.height + 4)
        }
    }

    NoteSharePicker {
        id: picker
        onFailed: (sentence) => root.toast(sentence)
    }

    implicitWidth: icon.implicitWidth
    implicitHeight: icon.implicitHeight
    objectName: "shareMenuButton"
    hoverEnabled: true
    ToolTip.visible: hovered && !popup.visible && !choices.visible
    ToolTip.delay: AppToolTip.delay
    ToolTip.text: qsTr("Copy or share")
    Accessible.name: qsTr("Copy or share")
    onClicked: popup.popup(root, 0, root.height + 4)
    contentItem: MacChromeIcon {
        id: icon
        systemImage: "square.and.arrow.up"
    }

    Menu {
        id: popup
        objectName: "shareMenuPopup"
        // The items are fixed; the state says which show ("-" marks a divider between sections).
        function has(id) { return shareMenu.itemIds.indexOf(id) >= 0 }
        MenuItem {
            objectName: "shareItem_copyTab"
            visible: popup.has("copyTab")
            height: visible ? implicitHeight : 0
            text: qsTr("Copy %1").arg(root.tabNoun)
            onTriggered: shareMenu.run("copyTab")
        }
        MenuItem {
            objectName: "shareItem_shareTab"
            visible: popup.has("shareTab")
            height: visible ? implicitHeight : 0
            text: qsTr("Share %1…").arg(root.tabNoun)
            onTriggered: shareMenu.run("shareTab")
        }
        MenuItem {
            objectName: "shareItem_shareWholeNote"
            text: qsTr("Share Whole Note…")
            onTriggered: shareMenu.run("shareWholeNote")
        }
        MenuSeparator {
            visible: popup.has("copyPrompt")
            height: visible ? implicitHeight : 0
        }
        MenuItem {
            objectName: "shareItem_copyPrompt"
            visible: popup.has("copyPrompt")
            height: visible ? implicitHeight : 0
            text: qsTr("Copy as Prompt")
            onTriggered: shareMenu.run("copyPrompt")
        }
        MenuSeparator {
            visible: popup.has("shareLink")
            height: visible ? implicitHeight : 0
        }
        MenuItem {
            objectName: "shareItem_shareLink"
            visible: popup.has("shareLink")
            height: visible ? implicitHeight : 0
            text: qsTr("Share via Link…")
            onTriggered: shareMenu.run("shareLink")
        }
        MenuItem {
            objectName: "shareItem_invite"
            visible: popup.has("invite")
            height: visible ? implicitHeight : 0
            text: qsTr("Invite Someone…")
            onTriggered: shareMenu.run("invite")
        }
    }

    Menu {
        id: choices
        objectName: "sharePickerMenu"
        MenuItem {
            objectName: "shareCopy"
            text: qsTr("Copy")
            onTriggered: picker.copy()
        }
        MenuItem {
            objectName: "shareEmail"
            text: qsTr("Email…")
            onTriggered: picker.email()
        }
        MenuItem {
            objectName: "shareSaveAs"
            text: qsTr("Save as…")
            onTriggered: saveDialog.open()
        }
    }

    NoteSaveDialog {
        id: saveDialog
        objectName: "shareSaveDialog"
        picker: picker
    }
}
