import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Who took part in a meeting: an initial badge, the name and "Host" for a host, in the order given.
// Each person: name, initial, isHost.
Item {
    id: root
    property var people: []

    implicitWidth: Math.max(200, column.implicitWidth + 28)
    implicitHeight: column.implicitHeight + 28

    ColumnLayout {
        id: column
        x: 14
        y: 14
        spacing: 8

        Repeater {
            model: KeptRows { rows: root.people }
            delegate: RowLayout {
                required property var modelData
                objectName: "person"
                spacing: 8
                Rectangle {
                    width: 22
                    height: 22
                    radius: 11
                    color: modelData.isHost ? Palette.prominentFill : Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g,
                                                                       Palette.secondaryText.b, 0.7)
                    Label {
                        anchors.centerIn: parent
                        text: modelData.initial
                        textFormat: Text.PlainText
                        color: Palette.onFill
                        font.pixelSize: 11
                        font.bold: true
                    }
                }
                Label {
                    text: modelData.name
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                }
                Label {
                    visible: modelData.isHost
                    text: qsTr("Host")
                    color: Palette.secondaryText
                    font.pixelSize: 11
                }
            }
        }
    }
}
