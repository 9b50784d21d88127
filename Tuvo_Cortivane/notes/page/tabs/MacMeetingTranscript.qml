// Ours before QtQuick: QtQuick has a Palette type of its own.
import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// A meeting's speaker turns: the speaker in a colour of their own and the start time over the words.
// A click plays the recording from the turn; while it plays here, the spoken turn stays at full
// strength, the others are dimmed, and the list keeps the spoken turn in the middle.
// Only the turns in and near view are built: the list scrolls itself, or, inside a page that scrolls
// (`viewport`), it is the page's scroller, as tall as the page's view, so a two-hour meeting builds a
// screen of rows, not a thousand, and gives them back when the tab goes.
Item {
    id: root
    property MacMeetingTranscriptState transcript: null
    // The page that scrolls these turns; without one the list scrolls itself.
    property Flickable viewport: null
    readonly property alias count: list.count
    readonly property alias scroller: list.scroller

    implicitHeight: list.placeHeight
    // Set once the window has drawn these turns: the first frame builds only the rows in view.
    property bool drawn: false

    SystemPalette { id: systemPalette }

    NumberAnimation {
        id: centring
        target: list
        property: "contentY"
        duration: 300
        easing.type: Easing.OutCubic
    }
    Connections {
        target: root.transcript
        function onCentreOnRow(row) {
            centring.stop()
            const from = list.contentY
            list.positionViewAtIndex(row, ListView.Center)
            const to = list.contentY
            // Less motion: the spoken turn is simply placed in the middle.
            if (ReduceMotion.reduceMotion)
                return
            list.contentY = from
            centring.from = from
            centring.to = to
            centring.restart()
        }
    }

    NotePageList {
        id: list
        page: root.viewport
        model: root.transcript ? root.transcript.turns : null
        spacing: 14
        // No current row: a current one would stay built wherever the page is.
        currentIndex: -1
        // Nothing beyond the view before the first frame, half a screen either way after it.
        cacheBuffer: root.drawn ? Math.max(1, Math.ceil((root.viewport ? root.viewport.height : root.Window.height) / 2)) : 0

        Connections {
            target: root.drawn ? null : root.Window.window
            // After the frame's own work, not inside it.
            function onFrameSwapped() { Qt.callLater(() => root.drawn = true) }
        }

        delegate: AbstractButton {
            id: row
            required property int index
            required property string speaker
            required property color colour
            required property string time
            required property string words
            required property string tip
            objectName: "transcriptRow" + index
            x: list.inset
            width: list.rowWidth
            hoverEnabled: true
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            ToolTip.visible: hovered && tip.length > 0
            ToolTip.text: tip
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
                        text: row.speaker
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        // A light speaker colour is deepened (or lightened in Dark) until the name reads.
                        color: Palette.readableOn(row.colour, Palette.window)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        id: timeLabel
                        objectName: "transcriptTime" + row.index
                        text: row.time
                        font.pixelSize: 11
                        color: Palette.secondaryText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Label {
                    objectName: "transcriptText" + row.index
                    width: row.width
                    text: row.words
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    lineHeight: 1.2
                    color: Qt.rgba(systemPalette.text.r, systemPalette.text.g, systemPalette.text.b, row.textOpacity)
                }
            }
        }
    }
}
