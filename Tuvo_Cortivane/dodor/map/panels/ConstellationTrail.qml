import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The map's breadcrumb trail: back to the whole dodor, then one button per centred record, the last one
// (the centre) stressed. Labels stay on one line and are cut when the host limits the width.
Item {
    id: trail
    objectName: "constellationTrail"
    // The screen's registry the panel reports its rectangle to; none in previews.
    property DodorMapSurfaceFrames frames: null
    // The model's trail: id and label per stop.
    property var stops: []
    signal select(string id)
    signal exit()

    readonly property ConstellationTrailState trailState: ConstellationTrailState { stops: trail.stops }

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 14

    DodorMapDesktopSurface { anchors.fill: parent; radius: 14; surfaceName: "trail"; frames: trail.frames }
    // Clicks on the padding and between the buttons do nothing and never reach the map.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 6
        AbstractButton {
            id: wholeDodor
            objectName: "trailWholeDodor"
            Layout.minimumWidth: implicitWidth
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            Accessible.name: "Whole dodor"
            contentItem: Row {
                spacing: 3
                Symbol { name: "chevron.left"; size: 12; color: Palette.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                Text { text: "Whole dodor"; font.pixelSize: 12; color: Palette.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            }
            onClicked: trail.exit()
        }
        Repeater {
            model: KeptRows { rows: trail.trailState.rows }
            delegate: RowLayout {
                id: stop
                required property var modelData
                required property int index
                spacing: 6
                Layout.fillWidth: false
                Layout.maximumWidth: Math.ceil(implicitWidth)
                Symbol {
                    name: "chevron.right"
                    size: 11
                    color: Palette.tertiaryText
                    Layout.minimumWidth: implicitWidth
                }
                AbstractButton {
                    objectName: "trailStop_" + stop.index
                    Layout.fillWidth: true
                    Layout.minimumWidth: Math.min(implicitWidth, 24)
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                    // Layouts round widths down; a label a fraction short would be cut.
                    Layout.preferredWidth: Math.ceil(implicitWidth)
                    Accessible.name: stop.modelData.label
                    contentItem: Text {
                        objectName: "trailStopLabel_" + stop.index
                        text: stop.modelData.label
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        font.weight: stop.modelData.isLast ? Font.DemiBold : Font.Normal
                        color: stop.modelData.isLast ? Palette.text : Palette.secondaryText
                    }
                    onClicked: trail.select(stop.modelData.id)
                }
            }
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 0; Layout.preferredWidth: 0 }
    }
}
