import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Layouts

// One theme area of the sidebar; the page reacts to the click.
BoardSidebarRow {
    id: row
    required property AreaRowState rowState
    selected: rowState.isSelected
    implicitHeight: content.implicitHeight + 14
    color: rowState.isSelected ? Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.22) : "transparent"

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 9
        BoardGlyph { emoji: row.rowState.emoji; fallback: "square.stack.3d.up"; size: 14 }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: row.rowState.name
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Palette.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            // Wraps in a narrow sidebar rather than running under the badge.
            Text {
                objectName: "areaRowCounts"
                Layout.fillWidth: true
                text: row.rowState.countsLine
                font.pixelSize: 11
                color: Palette.secondaryText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        OverdueBadge { visible: row.rowState.overdueCount >= 1; count: row.rowState.overdueCount }
    }
}
