import TuvoCortivane.Capture
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// In place of the composer while a capture records or is being saved: the pulse dot, the level meter,
// the title, the elapsed time, the meeting's companion, Cancel and Stop.
RowLayout {
    id: bar
    objectName: "recordingBar"
    required property CaptureIslandState islandState
    spacing: 14

    Rectangle {
        objectName: "pulseDot"
        LiveDisplay.active: true
        width: 10
        height: 10
        radius: 5
        color: Palette.brand
        scale: bar.islandState.pulseScale
    }
    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true
        // Bars past its room are cut, not drawn over the title.
        clip: true
        LiveDisplay.active: true
        Row {
            anchors.verticalCenter: parent.verticalCenter
            // Held to its room: a row that grew with its bars drew a second frame per level.
            height: parent.height
            spacing: 3
            Repeater {
                // Kept: a plain list made the bars again at each level.
                model: KeptRows { rows: bar.islandState.levelBarHeights }
                delegate: Rectangle {
                    required property real modelData
                    required property int index
                    objectName: "levelBar" + index
                    anchors.verticalCenter: parent.verticalCenter
                    width: 3
                    height: modelData
                    radius: 1.5
                    color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.75)
                }
            }
        }
    }
    Label {
        objectName: "recordingTitle"
        // The full disk's sentence stands in for the title: what happens to the recording matters more.
        readonly property bool saysDiskFull: bar.islandState.diskFullSentence !== ""
        text: saysDiskFull ? bar.islandState.diskFullSentence : bar.islandState.recordingTitle
        // The sentence takes what room the meter leaves, never the card's width: the buttons stay inside.
        Layout.fillWidth: saysDiskFull
        Layout.preferredWidth: saysDiskFull ? 1 : -1
        Layout.maximumWidth: saysDiskFull ? 260 : Number.POSITIVE_INFINITY
        wrapMode: Text.Wrap
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Palette.secondaryText
    }
    Label {
        objectName: "recordingElapsed"
        text: bar.islandState.elapsedText
        font.pixelSize: 13
        font.weight: Font.Medium
        font.family: "monospace"
        color: Palette.secondaryText
    }
    Button {
        objectName: "recordingCompanion"
        visible: bar.islandState.showsCompanionButton
        // A single "&" would mark a mnemonic.
        text: bar.islandState.companionButton.replace("&", "&&")
        flat: true
        font.pixelSize: 12
        focusPolicy: Qt.NoFocus
        onClicked: bar.islandState.showCompanion()
    }
    Button {
        objectName: "recordingCancel"
        text: "Cancel"
        enabled: !bar.islandState.isUploading
        onClicked: bar.islandState.requestCancel()
    }
    ProminentButton {
        id: stop
        objectName: "recordingStop"
        text: bar.islandState.stopLabel
        enabled: !bar.islandState.isUploading
        highlighted: true
        palette.button: Palette.prominentFill
        palette.buttonText: Palette.onFill
        icon.width: 0
        onClicked: bar.islandState.stopCapture()
        contentItem: Row {
            spacing: 6
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: bar.islandState.stopSymbol
                size: 14
                color: Palette.onFill
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: stop.text
                color: Palette.onFill
            }
        }
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 10; visible: parent.visualFocus }
        background: Rectangle {
            implicitWidth: 80
            implicitHeight: 32
            radius: 8
            color: Palette.prominentFill
            opacity: stop.enabled ? 1 : 0.5
        }
    }

    // The companion's question before a meeting is thrown away.
    AlertWindow {
        objectName: "recordingCancelAlert"
        modality: Qt.WindowModal
        visible: bar.islandState.confirmingCancel
        symbolName: "exclamationmark.triangle.fill"
        heading: qsTr("Discard this recording?")
        message: qsTr("The audio, notes, and attachments from this meeting will be deleted.")
        onDismissed: bar.islandState.keepCapture()

        Button {
            objectName: "recordingCancelConfirm"
            text: qsTr("Discard recording")
            palette.buttonText: Palette.destructive
            onClicked: bar.islandState.cancelCapture()
        }
        ProminentButton {
            objectName: "recordingCancelKeep"
            text: qsTr("Keep recording")
            highlighted: true
            onClicked: bar.islandState.keepCapture()
        }
    }
}
