import TuvoCortivane
import QtQuick
import QtQuick.Controls

// The toolbar's bell with the notification inbox; stands in until the inbox's own issue builds it.
ToolButton {
    objectName: "notificationsBell"
    flat: true
    Accessible.name: "Notifications"
    ToolTip.text: "Notifications"
    ToolTip.visible: hovered
    contentItem: Symbol { name: "bell"; size: 18; color: Palette.secondaryText }
    onClicked: UnbuiltFeatures.report("The notification inbox")
}
