import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// Nothing to map yet: an invitation to record the first voice note.
Column {
    id: block

    signal recordRequested()

    objectName: "dodorMapEmptyBlock"
    spacing: 10

    Symbol {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "dodor.head.profile"
        size: 40
        color: Palette.secondaryText
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Nothing to map yet"
        font.pixelSize: 20
        font.weight: Font.DemiBold
        font.family: "serif"
        color: Palette.secondaryText
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, 420)
        leftPadding: 28
        rightPadding: 28
        text: "Capture notes and your projects will appear here as a living map."
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 13
        color: Palette.tertiaryText
    }
    Button {
        id: record
        objectName: "recordVoiceNote"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Record a voice note"
        icon.width: 0
        leftPadding: 14
        rightPadding: 14
        contentItem: Row {
            spacing: 6
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "mic.fill"
                size: 15
                color: Palette.onFill
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: record.text
                font.pixelSize: 13
                color: Palette.onFill
            }
        }
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 9; visible: parent.visualFocus }
        background: Rectangle {
            implicitHeight: 30
            radius: 7
            color: record.down ? Qt.darker(Palette.brand, 1.15) : Palette.brand
        }
        onClicked: block.recordRequested()
    }
}
