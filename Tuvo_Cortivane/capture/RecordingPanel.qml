import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane

// The floating recording panel: what is recording (or why it failed), for how long, the input level,
// Stop and Discard. It stays above other windows, never takes the focus and moves by dragging.
ApplicationWindow {
    id: panel
    objectName: "recordingPanel"

    required property RecordingPanelState panelState

    title: qsTr("Recording")
    flags: Qt.Tool | Qt.WindowStaysOnTopHint | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
    width: 360
    height: 180

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: Qt.rgba(0.5, 0.5, 0.5, 0.35)
        border.width: 1

        PanelDragHandle {
            objectName: "recordingPanelDragHandle"
            anchors.fill: parent
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            Rectangle {
                objectName: "recordingPanelDot"
                visible: !panel.panelState.isError
                width: 10
                height: 10
                radius: 5
                color: "#FF3B30"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 5
            }
            Symbol {
                visible: panel.panelState.isError
                name: "waveform.badge.exclamationmark"
                size: 20
                color: "#FF3B30"
                Layout.alignment: Qt.AlignTop
                Accessible.ignored: true
            }
            Label {
                objectName: "recordingPanelStatus"
                text: panel.panelState.statusText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: panel.panelState.isError ? 5 : 2
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
            }
            Label {
                objectName: "recordingPanelDuration"
                visible: !panel.panelState.isError
                text: panel.panelState.durationText
                font.pixelSize: 22
                Layout.alignment: Qt.AlignTop
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Button {
                id: companionButton
                objectName: "recordingPanelCompanion"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                visible: panel.panelState.isMeeting && !panel.panelState.isError
                // A single "&" would mark a mnemonic.
                text: panel.panelState.companionButton.replace("&", "&&")
                flat: true
                font.pixelSize: 12
                focusPolicy: Qt.NoFocus
                onClicked: panel.panelState.showCompanion()
            }
            CaptureWaveBars {
                objectName: "recordingPanelWaveBars"
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: companionButton.visible ? (companionButton.width + 8) / 2 : 0
                visible: !panel.panelState.isError
                level: panel.panelState.level
                time: panel.panelState.time
                bars: 12
            }
        }

        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            Button {
                objectName: "recordingPanelDiscard"
                text: panel.panelState.discardButton
                enabled: panel.panelState.canDiscard
                focusPolicy: Qt.NoFocus
                onClicked: panel.panelState.discard()
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "recordingPanelStop"
                visible: !panel.panelState.isError
                text: panel.panelState.stopButton
                enabled: panel.panelState.canStop
                highlighted: true
                focusPolicy: Qt.NoFocus
                onClicked: panel.panelState.stop()
            }
        }
    }
}
