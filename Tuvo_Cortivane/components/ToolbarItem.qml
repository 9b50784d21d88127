import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One labelled item of the main window's toolbar: a symbol over nothing but its tooltip, its title read
// by assistive technology.
ToolButton {
    id: item
    property string title
    property string symbol
    property string help
    property color tint: Palette.secondaryText
    property int symbolSize: 18
    // The menu or popover the item opens: its tooltip hides while that is open.
    property QtObject menu: null
    flat: true
    implicitWidth: 34
    implicitHeight: 32
    Accessible.name: title
    ToolTip.text: help
    ToolTip.visible: hovered && !(menu && menu.visible)
    ToolTip.delay: 500
    contentItem: Symbol { name: item.symbol; size: item.symbolSize; color: item.tint }
}
