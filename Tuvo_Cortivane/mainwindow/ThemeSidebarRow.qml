import TuvoCortivane.MainWindow
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A folder of a project in the sidebar: its emoji, or the folder symbol without one, and its name.
ItemDelegate {
    id: row
    property string themeName
    property string themeEmoji
    property bool selected: false
    // A page of the sidebar: Tab reaches it, and the sidebar's list keys walk these rows.
    readonly property bool sidebarPage: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: 28
    leftPadding: 36
    rightPadding: 10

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
        Label {
            objectName: row.objectName + "Emoji"
            visible: row.themeEmoji.length > 0
            text: row.themeEmoji
            // Colour emoji, not a monochrome glyph of a text font.
            font.family: "Noto Color Emoji"
            font.pixelSize: 12
            Layout.preferredWidth: 16
            horizontalAlignment: Text.AlignHCenter
        }
        Symbol {
            objectName: row.objectName + "Symbol"
            visible: row.themeEmoji.length === 0
            name: "folder"
            size: 13
            Layout.preferredWidth: 16
            color: Palette.secondaryText
        }
        Label {
            objectName: row.objectName + "Name"
            Layout.fillWidth: true
            text: row.themeName
            color: Palette.text
            // Next to the emoji, whatever the script's own direction.
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
