import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// Total words, words per minute and the day streak: a row of 40 px figures, or a column of 28 px ones
// when the row does not fit.
Item {
    id: block
    objectName: "captureStatsBlock"
    property CaptureStatsBlockState cellsState
    property real availableWidth: 10000
    readonly property bool asRow: rowMeasure.implicitWidth <= availableWidth

    implicitWidth: asRow ? rowMeasure.implicitWidth : columnLayout.implicitWidth
    implicitHeight: asRow ? rowLayout.implicitHeight : columnLayout.implicitHeight
    opacity: 1
    // While its height eases to a new form the figures stay inside the block, never over the card below.
    clip: true

    component Cell: Column {
        id: cell
        required property var modelData
        property int figureSize: 40
        spacing: 4
        Accessible.role: Accessible.StaticText
        Accessible.name: modelData.figure + " " + modelData.label
        Label {
            text: cell.modelData.figure
            font.pixelSize: cell.figureSize
            font.weight: Font.DemiBold
            font.family: "serif"
            color: Palette.text
        }
        Label {
            text: cell.modelData.label
            font.pixelSize: 13
            color: Palette.secondaryText
        }
        HoverHandler { id: hover }
        ToolTip.visible: hover.hovered && cell.modelData.help.length > 0
        ToolTip.text: cell.modelData.help
    }

    // The row's width, measured whether or not it shows.
    Row {
        id: rowMeasure
        visible: false
        spacing: 48
        Repeater {
            model: block.cellsState ? block.cellsState.cells : []
            delegate: Cell {}
        }
    }
    Row {
        id: rowLayout
        objectName: "captureStatsRow"
        visible: block.asRow
        spacing: 48
        Repeater {
            model: block.cellsState ? block.cellsState.cells : []
            delegate: Cell {}
        }
    }
    Column {
        id: columnLayout
        objectName: "captureStatsColumn"
        visible: !block.asRow
        spacing: 16
        Repeater {
            model: block.cellsState ? block.cellsState.cells : []
            delegate: Cell { figureSize: 28 }
        }
    }
    Behavior on implicitHeight { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
}
