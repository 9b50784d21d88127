import TuvoCortivane.Dodor
import TuvoCortivane.Components
import QtQuick
import QtQuick.Layouts

// One theme's region: big centred title far out, a header band closer in.
Item {
    id: root
    property var region: ({})
    signal tapped()
    signal longPressed()

    Rectangle {
        anchors.fill: parent
        radius: 22
        color: root.region.fill
        border.color: root.region.stroke
        border.width: 1
    }

    ColumnLayout {
        objectName: "regionContinent"
        visible: root.region.continents === true
        anchors.centerIn: parent
        width: parent.width - 24
        spacing: 6
        BoardGlyph {
            Layout.alignment: Qt.AlignHCenter
            emoji: root.region.emoji
            textColor: root.region.palette.text
            size: root.region.glyphSize
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.region.title
            font.pixelSize: root.region.titleSize
            font.weight: Font.DemiBold
            color: root.region.palette.text
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: root.region.titleSize * 0.6
        }
        Text {
            Layout.fillWidth: true
            visible: root.region.subtitle.length > 0
            horizontalAlignment: Text.AlignHCenter
            text: root.region.subtitle
            font.pixelSize: root.region.subtitleSize
            font.weight: Font.Medium
            color: root.region.palette.secondaryText
            elide: Text.ElideRight
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10
            Symbol { name: "doc.text"; size: root.region.countSize; color: root.region.palette.secondaryText }
            Text {
                text: Number(root.region.entryCount).toString()
                font.pixelSize: root.region.countSize
                font.weight: Font.Medium
                color: root.region.palette.secondaryText
            }
            Symbol {
                visible: root.region.openTaskCount > 0
                name: "checklist"; size: root.region.countSize; color: root.region.palette.secondaryText
            }
            Text {
                objectName: "regionTaskCount"
                visible: root.region.openTaskCount > 0
                text: Number(root.region.openTaskCount).toString()
                font.pixelSize: root.region.countSize
                font.weight: Font.Medium
                color: root.region.palette.secondaryText
            }
        }
    }

    RowLayout {
        objectName: "regionHeader"
        visible: root.region.continents !== true
        x: 16
        width: parent.width - 32
        height: 40
        spacing: 7
        BoardGlyph { emoji: root.region.emoji; textColor: root.region.palette.text; size: 17 }
        ColumnLayout {
            spacing: 0
            Text {
                text: root.region.title
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: root.region.palette.text
                elide: Text.ElideRight
                Layout.maximumWidth: root.width - 120
            }
            Text {
                visible: root.region.subtitle.length > 0
                text: root.region.subtitle
                font.pixelSize: 10
                color: root.region.palette.secondaryText
                elide: Text.ElideRight
            }
        }
        Text {
            text: Number(root.region.entryCount).toString()
            font.pixelSize: 12
            font.weight: Font.Medium
            color: root.region.palette.secondaryText
        }
        Item { Layout.fillWidth: true }
    }

    TapHandler {
        longPressThreshold: 0.45
        dragThreshold: 10
        onTapped: root.tapped()
        onLongPressed: root.longPressed()
    }
}
