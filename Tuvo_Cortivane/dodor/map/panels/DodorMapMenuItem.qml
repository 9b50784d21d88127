import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// A row of the map's menus with an optional symbol before its title; a hidden row takes no room. A title
// wider than its menu wraps, so a project's name is never cut away.
AppMenuItem {
    id: row
    property string symbol
    // Keeps the symbol's room in a row without one, so the titles of a list line up.
    property bool reservesSymbol: false
    height: visible ? implicitHeight : 0
    leftPadding: row.symbol.length > 0 || row.reservesSymbol ? 32 : 12
    contentItem: Text {
        objectName: "menuRowTitle"
        readonly property real indicatorPadding: row.checkable && row.indicator ? row.indicator.width + row.spacing : 0
        readonly property real arrowPadding: row.subMenu && row.arrow ? row.arrow.width + row.spacing : 0
        leftPadding: row.mirrored ? arrowPadding : indicatorPadding
        rightPadding: row.mirrored ? indicatorPadding : arrowPadding
        text: row.text
        font: row.font
        color: row.highlighted ? row.palette.highlightedText : row.palette.windowText
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
    Symbol {
        visible: row.symbol.length > 0
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        name: row.symbol
        size: 14
        color: !row.enabled ? Palette.tertiaryText : row.highlighted ? row.palette.highlightedText : Palette.text
    }
}
