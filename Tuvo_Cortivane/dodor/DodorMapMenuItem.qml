import TuvoCortivane
import QtQuick
import QtQuick.Controls

// A row of the map's menus with an optional symbol before its title; a hidden row takes no room.
MenuItem {
    id: row
    property string symbol
    // Keeps the symbol's room in a row without one, so the titles of a list line up.
    property bool reservesSymbol: false
    height: visible ? implicitHeight : 0
    leftPadding: row.symbol.length > 0 || row.reservesSymbol ? 32 : 12
    Symbol {
        visible: row.symbol.length > 0
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        name: row.symbol
        size: 14
        color: row.enabled ? Palette.text : Palette.tertiaryText
    }
}
