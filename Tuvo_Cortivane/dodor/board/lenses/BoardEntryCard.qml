import TuvoCortivane.Appearance
import TuvoCortivane.Dodor
import TuvoCortivane.Components
import QtQuick
import QtQuick.Layouts

// One note's card; every size follows the region's card scale k.
Item {
    id: root
    property var card: ({})
    readonly property real k: card.k
    signal tapped()
    signal longPressed()
    opacity: card.opacity
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: root.card.shadowOpacity > 0 ? 2 : 0
        radius: 12 * root.k
        color: Qt.rgba(Palette.shade.r, Palette.shade.g, Palette.shade.b, root.card.shadowOpacity)
        visible: root.card.shadowOpacity > 0
        scale: 1.02
    }
    Rectangle {
        anchors.fill: parent
        radius: 12 * root.k
        color: root.card.palette.cardFill
        border.color: root.card.stroke
        border.width: root.card.strokeWidth
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10 * root.k
        spacing: 5 * root.k
        RowLayout {
            spacing: 4
            Symbol { name: root.card.symbol; size: 8.5 * root.k; color: root.card.symbolColor }
            Text {
                visible: root.card.date.length > 0
                text: root.card.date
                font.pixelSize: 10 * root.k
                font.weight: Font.Medium
                color: root.card.palette.tertiaryText
            }
            Item { Layout.fillWidth: true }
            Symbol {
                visible: root.card.openTaskCount > 0
                name: "checklist"; size: 9 * root.k; color: root.card.accent
            }
            Text {
                visible: root.card.openTaskCount > 0
                text: Number(root.card.openTaskCount).toString()
                font.pixelSize: 9 * root.k
                font.weight: Font.DemiBold
                color: root.card.accent
            }
        }
        Text {
            objectName: "cardTitle"
            Layout.fillWidth: true
            text: root.card.title
            font.pixelSize: 12 * root.k
            font.weight: Font.DemiBold
            color: root.card.palette.text
            wrapMode: Text.Wrap
            maximumLineCount: root.card.titleLines
            elide: Text.ElideRight
        }
        Text {
            objectName: "cardSnippet"
            Layout.fillWidth: true
            visible: root.card.showsDetail && root.card.snippet.length > 0
            text: root.card.snippet
            font.pixelSize: 10 * root.k
            color: root.card.palette.secondaryText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Repeater {
            model: KeptRows { rows: root.card.tasks }
            RowLayout {
                required property var modelData
                spacing: 4
                Symbol { name: "circle"; size: 7 * root.k; color: Qt.rgba(root.card.accent.r, root.card.accent.g, root.card.accent.b, 0.8) }
                Text {
                    text: modelData.title
                    font.pixelSize: 9.5 * root.k
                    color: root.card.palette.secondaryText
                    elide: Text.ElideRight
                    Layout.maximumWidth: root.width - 30 * root.k
                }
            }
        }
        Item { Layout.fillHeight: true }
    }

    TapHandler {
        longPressThreshold: 0.45
        dragThreshold: 10
        onTapped: root.tapped()
        onLongPressed: root.longPressed()
    }
}
