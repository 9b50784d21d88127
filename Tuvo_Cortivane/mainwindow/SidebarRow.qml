import TuvoCortivane.MainWindow
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One fixed destination of the sidebar: a symbol and a title, highlighted while selected.
ItemDelegate {
    id: row
    property string title
    property string symbol
    property bool selected: false
    // A page of the sidebar: Tab reaches it, and the sidebar's list keys walk these rows.
    readonly property bool sidebarPage: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: 30
    leftPadding: 14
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
        Symbol { name: row.symbol; size: 16; color: row.selected ? Palette.accent : Palette.secondaryText }
        Label {
            objectName: row.objectName + "Title"
            Layout.fillWidth: true
            text: row.title
            color: Palette.text
            elide: Text.ElideRight
        }
    }
}
