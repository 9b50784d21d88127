import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The "Completed" group's heading: a chevron, the title and the count; a click opens or closes the group.
AbstractButton {
    id: header
    property int count: 0
    property bool expanded: false
    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }

    objectName: "completedHeader"
    topPadding: 8
    bottomPadding: 8
    Accessible.name: qsTr("Completed")
    contentItem: RowLayout {
        spacing: 6
        Symbol {
            name: "chevron.right"
            size: 11
            color: Palette.secondaryText
            rotation: header.expanded ? 90 : 0
            Behavior on rotation { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
        }
        Label {
            text: qsTr("Completed")
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Palette.secondaryText
        }
        Label {
            objectName: "completedCount"
            text: header.count
            font.pixelSize: 12
            color: Palette.secondaryText
        }
        Item { Layout.fillWidth: true }
    }
}
