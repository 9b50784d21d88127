import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The bar over a multi-selection: the count, Copy, Ask and Clear, and the last action's status. It fills
// the area it is given and floats centred 72 above its bottom edge; only the bar itself takes input.
Item {
    id: root
    objectName: "galaxySelectionBarArea"
    // The screen's registry the panel reports its rectangle to; none in previews.
    property DodorMapSurfaceFrames frames: null
    // The host shows the bar with this rather than `visible`, so it fades in or out while moving from or to
    // the bottom edge.
    property bool shown: true
    property int count: 0
    // Empty: no status line.
    property string statusMessage
    signal copy()
    signal ask()
    signal clear()

    readonly property GalaxySelectionBarState barState: GalaxySelectionBarState {
        count: root.count
        statusMessage: root.statusMessage
    }
    readonly property alias bar: bar

    Item {
        id: bar
        objectName: "galaxySelectionBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 72
        width: row.implicitWidth + 28
        height: row.implicitHeight + 20
        opacity: root.shown ? 1 : 0
        visible: opacity > 0
        transform: Translate {
            y: root.shown ? 0 : 72 + bar.height
            Behavior on y { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        }
        Behavior on opacity { NumberAnimation { duration: 220 } }

        DodorMapDesktopSurface { anchors.fill: parent; radius: 18; surfaceName: "selection"; frames: root.frames }
        // The whole bar is its hit area: clicks between the buttons and the wheel stay here.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }

        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 12
            Text {
                objectName: "selectionCount"
                text: root.barState.countText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Palette.text
            }
            Rectangle {
                implicitWidth: 1
                implicitHeight: 16
                color: Palette.separator
            }
            Button {
                objectName: "selectionCopy"
                text: "Copy"
                icon.source: ""
                contentItem: SelectionBarLabel { symbol: "doc.on.doc"; text: "Copy"; tint: Palette.text }
                onClicked: root.copy()
            }
            ProminentButton {
                objectName: "selectionAsk"
                text: "Ask"
                highlighted: true
                palette.button: Palette.brand
                contentItem: SelectionBarLabel { symbol: "sparkles"; text: "Ask"; tint: Palette.onFill }
                onClicked: root.ask()
            }
            Button {
                objectName: "selectionClear"
                text: "Clear"
                contentItem: SelectionBarLabel { symbol: "xmark"; text: "Clear"; tint: Palette.text }
                onClicked: root.clear()
            }
            Text {
                id: status
                objectName: "selectionStatus"
                // Keeps the last message while it fades out.
                property string shown
                text: shown
                font.pixelSize: 12
                color: Palette.secondaryText
                opacity: root.barState.showsStatus ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 180 } }
                Binding on shown {
                    value: root.statusMessage
                    when: root.barState.showsStatus
                    restoreMode: Binding.RestoreNone
                }
            }
        }
    }

    component SelectionBarLabel: Row {
        property string symbol
        property string text
        property color tint
        spacing: 5
        Symbol { name: parent.symbol; size: 13; color: parent.tint; anchors.verticalCenter: parent.verticalCenter }
        Text { text: parent.text; font.pixelSize: 13; color: parent.tint; anchors.verticalCenter: parent.verticalCenter }
    }
}
