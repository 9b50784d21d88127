import TuvoCortivane
import QtQuick
import QtQuick.Controls

// Who a to-do is assigned to: initials in a brand-coloured circle, or an empty outline when nobody.
Rectangle {
    id: chip
    property string name
    property string initials
    readonly property bool assigned: name.length > 0

    implicitWidth: 24
    implicitHeight: 24
    radius: 12
    color: assigned ? Palette.brand : "transparent"
    border.width: assigned ? 0 : 1
    border.color: Palette.separator

    Text {
        anchors.centerIn: parent
        visible: chip.assigned
        text: chip.initials
        color: "white"
        font.pixelSize: 10
        font.weight: Font.DemiBold
    }
    Symbol {
        anchors.centerIn: parent
        visible: !chip.assigned
        name: "person.crop.circle"
        size: 14
        color: Palette.secondaryText
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: AppToolTip.delay
    ToolTip.text: assigned ? qsTr("Assigned to %1").arg(name) : qsTr("Not assigned")
    Accessible.role: Accessible.StaticText
    Accessible.name: ToolTip.text
}
