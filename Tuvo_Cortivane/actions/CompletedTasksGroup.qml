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

    CompletedGroupHeader {
        Layout.fillWidth: true
        count: group.ids.length
        expanded: group.expanded
        onClicked: group.toggled()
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
