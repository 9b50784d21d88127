import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The collapsible "Completed" group under a list's open tasks; the screen keeps whether it is open and
// builds each row (the row component gets `taskId`).
ColumnLayout {
    id: group
    property var ids: []
    property bool expanded: false
    property Component row
    signal toggled()

    visible: ids.length > 0
    spacing: 0

    AbstractButton {
        objectName: "completedHeader"
        Layout.fillWidth: true
        topPadding: 8
        bottomPadding: 8
        onClicked: group.toggled()
        Accessible.name: qsTr("Completed")
        contentItem: RowLayout {
            spacing: 6
            Symbol {
                name: "chevron.right"
                size: 11
                color: Palette.secondaryText
                rotation: group.expanded ? 90 : 0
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
                text: group.ids.length
                font.pixelSize: 12
                color: Palette.tertiaryText
            }
            Item { Layout.fillWidth: true }
        }
    }

    Repeater {
        model: group.expanded ? group.ids : []
        delegate: Loader {
            required property string modelData
            Layout.fillWidth: true
            sourceComponent: group.row
            onLoaded: item.taskId = modelData
        }
    }
}
