import QtQuick
import QtQuick.Controls
import TuvoCortivane.Notes
import TuvoCortivane.Appearance

// A meeting's speaker turns: the speaker in a colour of their own and the start time over the words.
// A click plays the recording from the turn; while it plays here, the spoken turn stays at full
// strength, the others are dimmed, and the list keeps the spoken turn in the middle.
ListView {
    id: root
    property MacMeetingTranscriptState transcript: null

    SystemPalette { id: systemPalette }

    model: transcript ? transcript.rows : []
    spacing: 14
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    NumberAnimation {
        id: centring
        target: root
        property: "contentY"
        duration: 300
        easing.type: Easing.OutCubic
    }
    Connections {
        target: root.transcript
        function onCentreOnRow(row) {
            // Less motion: the spoken turn is simply placed in the middle.
            if (ReduceMotion.reduceMotion) {
                centring.stop()
                root.positionViewAtIndex(row, ListView.Center)
                return
            }
            const from = root.contentY
            root.positionViewAtIndex(row, ListView.Center)
            const to = root.contentY
            root.contentY = from
            centring.from = from
            centring.to = to
            centring.restart()
        }
    }

    delegate: AbstractButton {
        id: row
        required property var modelData
        required property int index
        objectName: "transcriptRow" + index
        width: ListView.view.width
        hoverEnabled: true
        ToolTip.visible: hovered && modelData.tip.length > 0
        ToolTip.text: modelData.tip
        ToolTip.delay: 600
        onClicked: root.transcript.playFromHere(index)
        readonly property bool active: root.transcript && index === root.transcript.activeIndex
        readonly property real textOpacity: active ? 1 : (root.transcript && root.transcript.isCurrentSource ? 0.55 : 1)

        contentItem: Column {
            spacing: 3
            Row {
                spacing: 6
                Label {
                    objectName: "transcriptSpeaker" + row.index
                    width: Math.min(implicitWidth, row.width - timeLabel.implicitWidth - 6)
                    elide: Text.ElideRight
                    text: row.modelData.speaker
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: row.modelData.colour
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    id: timeLabel
                    objectName: "transcriptTime" + row.index
                    text: row.modelData.time
                    font.pixelSize: 11
                    color: Qt.rgba(systemPalette.text.r, systemPalette.text.g, systemPalette.text.b, 0.6)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Label {
                objectName: "transcriptText" + row.index
                width: row.width
                text: row.modelData.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                lineHeight: 1.2
                color: Qt.rgba(systemPalette.text.r, systemPalette.text.g, systemPalette.text.b, row.textOpacity)
            }
        }
    }
}
