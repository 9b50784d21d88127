import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Folders
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The header chip that names the note's project and folder; its menu changes the project (through the
// page's picker) or moves the note to another folder of its project.
Item {
    id: root
    property var page: null
    property bool canModify: true
    readonly property MacNoteProjectMenuState menuState: projectMenu
    readonly property alias menu: popup
    signal changeProject()

    MacNoteProjectMenuState {
        id: projectMenu
        page: root.page
        canModify: root.canModify
        onChangeProjectRequested: root.changeProject()
    }

    implicitWidth: chip.implicitWidth
    implicitHeight: chip.implicitHeight

    AbstractButton {
        id: chip
        objectName: "projectChip"
        hoverEnabled: true
        enabled: true
        readonly property bool highlighted: hovered && projectMenu.canModify
        leftPadding: 10
        rightPadding: 10
        topPadding: 4
        bottomPadding: 4
        ToolTip.visible: hovered && !popup.visible
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: projectMenu.helpText
        Accessible.name: projectMenu.projectName !== "" ? projectMenu.projectName : projectMenu.placeholderTitle
        onClicked: if (projectMenu.canModify) popup.popup(chip, 0, chip.height + 4)

        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: height / 2; visible: parent.visualFocus }
        background: Rectangle {
            radius: height / 2
            color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, chip.highlighted ? 0.07 : 0.03)
            border.width: 1
            border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, chip.highlighted ? 0.2 : 0.13)
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
        }
        contentItem: RowLayout {
            spacing: 6
            Label {
                objectName: "projectEmoji"
                visible: projectMenu.iconEmoji !== ""
                text: projectMenu.iconEmoji
                textFormat: Text.PlainText
                font.pixelSize: 13
            }
            Symbol {
                objectName: "projectSymbol"
                visible: projectMenu.iconEmoji === ""
                name: projectMenu.iconSymbol
                size: 13
                color: Palette.secondaryText
            }
            Label {
                objectName: "projectName"
                visible: projectMenu.projectName !== ""
                text: projectMenu.projectName
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Medium
                elide: Text.ElideRight
                Layout.maximumWidth: 220
            }
            Label {
                objectName: "projectFolderName"
                visible: projectMenu.folderName !== ""
                text: "› " + projectMenu.folderName
                textFormat: Text.PlainText
                color: Palette.secondaryText
                font.pixelSize: 13
                elide: Text.ElideRight
                Layout.maximumWidth: 160
            }
            Label {
                objectName: "projectPlaceholder"
                visible: projectMenu.projectName === ""
                text: projectMenu.placeholderTitle
                color: Palette.secondaryText
                font.pixelSize: 13
            }
            Symbol {
                objectName: "projectChevron"
                visible: projectMenu.canModify
                name: "chevron.up.chevron.down"
                size: 10
                color: Palette.secondaryText
            }
        }
    }

    Menu {
        id: popup
        objectName: "projectMenuPopup"
        MenuItem {
            objectName: "changeProjectItem"
            text: projectMenu.changeProjectTitle
            onTriggered: projectMenu.changeProject()
        }
        MenuItem {
            id: folderItem
            objectName: "moveToFolderItem"
            visible: projectMenu.showsFolderMenu
            height: visible ? implicitHeight : 0
            contentItem: FolderPickerMenu {
                menu: projectMenu.folderPicker
                label: qsTr("Move to Folder")
            }
            // The folder choice closes this menu as any choice does.
            Connections {
                target: projectMenu.folderPicker
                function onSelected() { popup.close() }
            }
        }
    }
}
