import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Probing
import QtQuick
import QtQuick.Controls

// An open task. A task that came from a record opens that record and reports its frame; a standalone
// task is plain text.
Item {
    id: taskRow
    required property var row
    required property DodorMapInspectorState inspector
    required property Item space

    width: parent ? parent.width : 0
    implicitHeight: button.implicitHeight
    objectName: "taskRow_" + row.id

    Loader {
        anchors.fill: parent
        active: taskRow.row.hasRecord
        sourceComponent: InspectorHoverFrameReporter {
            frameKey: taskRow.row.frameKey
            nodeId: taskRow.row.entryId
            inspector: taskRow.inspector
            space: taskRow.space
        }
    }
    ProbeAnchorView { anchors.fill: parent; anchorId: taskRow.row.probeId }
    // A standalone task is no button, yet it explains itself on hover too.
    HoverHandler { id: taskHover }
    ToolTip.text: row.help
    ToolTip.visible: taskHover.hovered
    ToolTip.delay: 500

    AbstractButton {
        id: button
        objectName: "taskButton"
        width: parent.width
        enabled: taskRow.row.hasRecord
        hoverEnabled: true
        topPadding: 5
        bottomPadding: 5
        leftPadding: 6
        rightPadding: 6
        onClicked: taskRow.inspector.openTask(taskRow.row.entryId)
        // A row of the panel's lists the keys move through, while it opens a record.
        readonly property bool inspectorListRow: enabled
        Keys.onReturnPressed: button.clicked()
        Keys.onEnterPressed: button.clicked()
        Accessible.name: taskRow.row.title
        background: Rectangle {
            objectName: "taskHighlight"
            radius: 8
            color: taskRow.row.hasRecord && taskRow.row.entryId === taskRow.inspector.highlightedNodeId
                   ? Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.045) : "transparent"
            ListKeyRing { anchors.fill: parent; visible: button.visualFocus }
        }
        contentItem: Row {
            spacing: 8
            Symbol { name: "circle"; size: 11; color: Palette.secondaryText }
            Text {
                width: button.availableWidth - 11 - 8 - (opens.visible ? 11 + 8 : 0)
                text: taskRow.row.title
                font.pixelSize: 11
                color: Palette.text
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Symbol { id: opens; visible: taskRow.row.hasRecord; name: "arrow.up.right"; size: 11; color: Palette.tertiaryText }
        }
    }
}
