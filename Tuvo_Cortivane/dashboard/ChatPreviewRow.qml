import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.ProjectList
import QtQuick
import QtQuick.Controls

// One recent note: its source badge, the title or the processing message, two lines of preview or
// progress, and the capture time with the note's project. Only the project chip takes clicks itself.
Row {
    id: row
    objectName: "chatPreviewRow"
    property var entry: ({})
    signal openProject(string projectId)
    readonly property color badgeColor: entry.failedBadge ? Palette.warning : Palette.brand
    readonly property bool spinning: entry.form === "reading" || entry.form === "processing"

    topPadding: 8
    bottomPadding: 8
    spacing: 12

    Item {
        width: 32
        height: 32
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Qt.rgba(row.badgeColor.r, row.badgeColor.g, row.badgeColor.b, 0.12)
        }
        Symbol {
            anchors.centerIn: parent
            name: row.entry.symbol || ""
            size: 16
            color: row.badgeColor
        }
    }

    Column {
        width: row.width - 32 - row.spacing
        spacing: 3
        Row {
            spacing: 6
            width: parent.width
            SmallSpinner {
                objectName: "chatPreviewSpinner"
                visible: row.spinning && !row.entry.stalled
                running: visible
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
            }
            // A note far past processing's usual minute rests still.
            Symbol {
                objectName: "chatPreviewStill"
                visible: row.spinning && row.entry.stalled === true
                name: row.entry.stillSymbol || ""
                size: 14
                color: Palette.secondaryText
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                objectName: "chatPreviewHeadline"
                width: parent.width - (row.spinning ? 20 : 0)
                text: row.entry.headline || ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Palette.text
            }
        }
        Label {
            objectName: "chatPreviewDetail"
            width: parent.width
            visible: text.length > 0
            textFormat: Text.StyledText
            text: row.entry.form === "failed"
                ? "<font color=\"" + Palette.warning + "\"><b>" + escaped(row.entry.failureLabel) + "</b></font>" + escaped(row.entry.detail)
                : escaped(row.entry.detail || "")
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            font.pixelSize: 12
            color: Palette.secondaryText
            function escaped(text) {
                return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
            }
        }
        Row {
            id: metaLine
            spacing: 6
            // What the time leaves the project chip; below 40 px the chip goes.
            readonly property real chipRoom: parent.width - stamp.implicitWidth - spacing
            Label {
                id: stamp
                anchors.verticalCenter: parent.verticalCenter
                text: row.entry.timestamp || ""
                font.pixelSize: 11
                color: Palette.tertiaryText
            }
            ProjectChip {
                objectName: "chatPreviewProjectChip"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, metaLine.chipRoom)
                visible: (chipState.showsChip || chipState.showsFallback) && metaLine.chipRoom >= 40
                projectId: row.entry.projectId || ""
                canOpen: true
                onOpenProject: projectId => row.openProject(projectId)
            }
        }
    }
}
