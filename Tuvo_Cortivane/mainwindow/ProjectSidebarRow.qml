import TuvoCortivane.MainWindow
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A project in the sidebar: its emoji and name, a disclosure arrow when it has folders, and, when the row
// offers it, a new-folder button that shows and takes clicks only while the pointer is over the row.
ItemDelegate {
    id: row
    property string projectName
    property string projectEmoji
    // Whether the row was given a new-folder action.
    property bool hasNewFolderAction: false
    property bool hasFolders: false
    property bool expanded: false
    property bool selected: false
    readonly property bool isHovering: hover.hovered
    signal newFolder()
    signal toggled()
    signal contextMenuRequested()

    // A page of the sidebar: Tab reaches it, and the sidebar's list keys walk these rows.
    readonly property bool sidebarPage: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: 30
    leftPadding: 8
    rightPadding: 8

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: row.contextMenuRequested()
    }

    background: Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        radius: 6
        color: row.selected ? Palette.selection : row.hovered ? Palette.fill : "transparent"
        border.width: row.visualFocus ? 2 : 0
        border.color: Palette.accent
    }
    contentItem: RowLayout {
        spacing: 8
        Item {
            implicitWidth: 14
            implicitHeight: 14
            Symbol {
                objectName: row.objectName + "Disclosure"
                anchors.centerIn: parent
                visible: row.hasFolders
                name: "chevron.down"
                size: 14
                rotation: row.expanded ? 0 : -90
                color: Palette.secondaryText
                TapHandler { onTapped: row.toggled() }
            }
        }
        Label {
            objectName: row.objectName + "Emoji"
            text: row.projectEmoji
            // Colour emoji, not a monochrome glyph of a text font.
            font.family: "Noto Color Emoji"
            font.pixelSize: 14
            Layout.preferredWidth: 20
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            objectName: row.objectName + "Name"
            Layout.fillWidth: true
            text: row.projectName
            color: Palette.text
            // Next to the emoji, whatever the script's own direction.
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        ToolButton {
            objectName: row.objectName + "NewFolder"
            visible: row.hasNewFolderAction
            enabled: row.isHovering
            opacity: row.isHovering ? 1 : 0
            implicitWidth: 22
            implicitHeight: 22
            flat: true
            Accessible.name: "New Folder in " + row.projectName
            readonly property string help: "New Folder in “" + row.projectName + "”"
            ToolTip.text: help
            ToolTip.visible: hovered
            contentItem: Symbol { name: "folder.badge.plus"; size: 13; color: Palette.secondaryText }
            onClicked: row.newFolder()
        }
    }
}
