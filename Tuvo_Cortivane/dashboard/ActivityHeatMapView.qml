import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// The year's activity: a column of 8 px squares per week, Monday first, month labels above, the totals
// and the legend below. Its natural width is the whole grid's; given less, the weeks scroll sideways
// inside their own view, opened on today, beside the weekday labels; the footer needs `minimumWidth`.
Item {
    id: map
    objectName: "activityHeatMap"
    property ActivityHeatMapState mapState
    property var dayLabels: ["Mon", "", "Wed", "", "Fri", "", ""]
    readonly property color emptyFill: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g,
                                                Palette.secondaryText.b, 0.18)
    readonly property real minimumWidth: footer.implicitWidth
    // The weekday labels stay put; only the weeks scroll.
    readonly property real labelsWidth: dayLabelsColumn.width + 4
    implicitWidth: Math.max(labelsWidth + weeksColumn.implicitWidth, footer.implicitWidth)
    implicitHeight: gridView.height + 6 + footer.implicitHeight

    Column {
        id: dayLabelsColumn
        objectName: "heatMapDayLabels"
        anchors.right: gridView.left
        anchors.rightMargin: 4
        width: 20
        spacing: 2
        Item { width: 1; height: 10 }
        Repeater {
            model: map.dayLabels
            delegate: Label {
                required property string modelData
                width: 20
                height: 8
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: modelData
                font.pixelSize: 8
                // Strokes this small never reach their colour: the day, month and legend words take the text's.
                color: Palette.text
            }
        }
    }

    Flickable {
        id: gridView
        objectName: "heatMapGridView"
        anchors.right: parent.right
        width: Math.max(0, Math.min(weeksColumn.implicitWidth, map.width - map.labelsWidth))
        height: weeksColumn.implicitHeight
        contentWidth: weeksColumn.implicitWidth
        interactive: contentWidth > width
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        // It opens on today's column, in the middle where the width allows, until the user scrolls.
        property bool userScrolled: false
        readonly property point todayCell: map.mapState ? map.mapState.todayCell : Qt.point(-1, -1)
        readonly property int todayColumn: todayCell.x
        function showToday() {
            if (userScrolled || todayColumn < 0)
                return
            const middle = 10 * todayColumn + 4 - width / 2
            contentX = Math.max(0, Math.min(contentWidth - width, middle))
        }
        onMovementStarted: userScrolled = true
        onWidthChanged: showToday()
        onContentWidthChanged: showToday()
        onTodayColumnChanged: showToday()
        Component.onCompleted: showToday()

        Column {
            id: weeksColumn
            spacing: 3
            Item {
                objectName: "heatMapMonthLabels"
                width: weeksRow.implicitWidth
                height: 10
                Repeater {
                    model: map.mapState ? map.mapState.monthLabels : []
                    delegate: Label {
                        required property var modelData
                        x: 10 * modelData.column
                        text: modelData.name
                        font.pixelSize: 8
                        color: Palette.text
                    }
                }
            }
            // The squares are one picture; today's outline and the hovered day's tooltip lie over it.
            ActivityHeatMapSquares {
                id: weeksRow
                objectName: "heatMapWeeks"
                width: implicitWidth
                height: implicitHeight
                weeks: map.mapState ? map.mapState.weeks : []
                emptyFill: map.emptyFill

                Rectangle {
                    objectName: "heatMapToday"
                    visible: gridView.todayCell.x >= 0
                    x: 10 * gridView.todayCell.x
                    y: 10 * gridView.todayCell.y
                    width: 8
                    height: 8
                    radius: 2
                    color: "transparent"
                    border.width: 1.2
                    border.color: Palette.brand
                }

                HoverHandler { id: squaresHover }
                Item {
                    objectName: "heatMapHoveredDay"
                    readonly property var day: squaresHover.hovered ? weeksRow.dayAt(squaresHover.point.position) : ({})
                    readonly property string tooltip: day.tooltip ?? ""
                    x: 10 * (day.column ?? 0)
                    y: 10 * (day.row ?? 0)
                    width: 8
                    height: 8
                    ToolTip.visible: tooltip.length > 0
                    ToolTip.text: tooltip
                }
            }
        }
    }

    Row {
        id: footer
        objectName: "heatMapFooter"
        anchors.right: parent.right
        y: gridView.height + 6
        spacing: 12
        Label {
            objectName: "heatMapTotals"
            anchors.verticalCenter: parent.verticalCenter
            text: map.mapState ? map.mapState.totalsLine : ""
            font.pixelSize: 11
            color: Palette.tertiaryText
        }
        Item { width: 8; height: 1 }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Label { text: "Less"; font.pixelSize: 8; color: Palette.text; anchors.verticalCenter: parent.verticalCenter }
            Repeater {
                model: map.mapState ? map.mapState.legend : []
                delegate: Rectangle {
                    required property var modelData
                    required property int index
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 2
                    color: index === 0 ? map.emptyFill : modelData.color
                    HoverHandler { id: swatchHover }
                    ToolTip.visible: swatchHover.hovered
                    ToolTip.text: modelData.help
                }
            }
            Label { text: "More"; font.pixelSize: 8; color: Palette.text; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
