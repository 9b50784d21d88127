import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The header's first row: when the note was made and how long it lasts, an accessory beside it (below it
// when the two do not fit side by side), and the note kind's badge at the trailing end.
Item {
    id: root
    property string text
    property string symbol
    property Component accessory: null

    readonly property bool sideBySide: metaLabel.implicitWidth + (accessoryLoader.item ? 10 + accessoryLoader.implicitWidth : 0)
                                       <= Math.max(0, width - (symbol !== "" ? 30 : 0) - 8)

    implicitWidth: 480
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        width: root.width
        spacing: 8

        GridLayout {
            objectName: "dateRowGroup"
            columns: root.sideBySide ? 2 : 1
            columnSpacing: 10
            rowSpacing: 6
            Layout.alignment: Qt.AlignVCenter

            Label {
                id: metaLabel
                objectName: "dateRowText"
                text: root.text
                textFormat: Text.PlainText
                color: Palette.secondaryText
                font.pixelSize: 13
                maximumLineCount: 1
                wrapMode: Text.NoWrap
                Layout.preferredWidth: implicitWidth
                Layout.minimumWidth: implicitWidth
            }
            Loader {
                id: accessoryLoader
                objectName: "dateRowAccessory"
                sourceComponent: root.accessory
                visible: item !== null
                Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }

        Rectangle {
            objectName: "dateRowBadge"
            visible: root.symbol !== ""
            width: 22
            height: 22
            radius: 11
            color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.12)
            Accessible.ignored: true
            Symbol {
                anchors.centerIn: parent
                name: root.symbol
                size: 12
                color: Palette.accent
            }
        }
    }
}
