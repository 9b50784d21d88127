import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A typed note's voice transcripts: a header with their count that opens the numbered list.
ColumnLayout {
    id: section
    property var transcripts: []
    property bool isExpanded: false
    spacing: 10

    AbstractButton {
        objectName: "transcriptsHeader"
        onClicked: section.isExpanded = !section.isExpanded
        contentItem: RowLayout {
            spacing: 6
            Symbol { name: section.isExpanded ? "chevron.down" : "chevron.right"; size: 12; color: Palette.secondaryText }
            Label {
                text: qsTr("Voice transcripts")
                font.pixelSize: 17
                font.weight: Font.DemiBold
                font.family: "Noto Serif"
                color: Palette.secondaryText
            }
            Label {
                text: section.transcripts.length
                font.pixelSize: 11
                color: Palette.tertiaryText
                leftPadding: 6; rightPadding: 6; topPadding: 1; bottomPadding: 1
                background: Rectangle {
                    radius: height / 2
                    color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.12)
                }
            }
        }
        Accessible.name: qsTr("Voice transcripts, %1").arg(section.transcripts.length)
    }

    ColumnLayout {
        visible: section.isExpanded
        Layout.fillWidth: true
        spacing: 14
        Repeater {
            model: KeptRows { rows: section.isExpanded ? section.transcripts : [] }
            delegate: ColumnLayout {
                required property string modelData
                required property int index
                Layout.fillWidth: true
                spacing: 6
                Label {
                    text: qsTr("Recording ") + (index + 1)
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Palette.tertiaryText
                }
                TextEdit {
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 14
                    color: Palette.text
                }
            }
        }
    }
}
