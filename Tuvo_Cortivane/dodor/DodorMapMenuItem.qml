import TuvoCortivane
import QtQuick
import QtQuick.Controls

// A row of the map's menus with an optional symbol before its title; a hidden row takes no room.
MenuItem {
    id: row
    property string symbol
    height: visible ? implicitHeight : 0
    leftPadding: row.symbol.length > 0 ? (row.checkable ? 56 : 32) : (row.checkable ? 32 : 12)
    Symbol {
        visible: row.symbol.length > 0
        x: row.checkable ? 34 : 10
        anchors.verticalCenter: parent.verticalCenter
        name: row.symbol
        size: 14
        color: row.enabled ? Palette.text : Palette.tertiaryText
    }
}
