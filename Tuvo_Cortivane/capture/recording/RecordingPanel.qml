import TuvoCortivane.Capture
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The floating recording panel: what is recording (or why it failed), for how long, the input level,
// Cancel and Stop. It stays above other windows, never takes the focus and moves by dragging. Its texts and
// controls take the app's colours, light or dark, as the card under them does.
AppWindow {
    id: panel
    objectName: "recordingPanel"

    required property RecordingPanelState panelState

    title: qsTr("Recording")
    flags: Qt.Tool | Qt.WindowStaysOnTopHint | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
    width: 360
    height: 180
    color: "transparent"

    readonly property color symbolColour: panelState.symbolTone === "brand" ? Palette.brand
                                        : panelState.symbolTone === "orange" ? Palette.warning : Palette.secondaryText

    GlassCard {
        objectName: "recordingPanelCard"
        anchors.fill: parent
        cornerRadius: 18

        PanelDragHandle {
            objectName: "recordingPanelDragHandle"
            anchors.fill: parent
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 14

        RowLayout {
            Layout.fillWidth: true

            Symbol {
                objectName: "recordingPanelSymbol"
                name: panel.panelState.statusSymbol
                size: 14
                color: panel.symbolColour
                Accessible.ignored: true
            }
            Label {
                objectName: "recordingPanelStatus"
                text: panel.panelState.title
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Palette.text
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "recordingPanelDuration"
                visible: panel.panelState.showsElapsed
                text: panel.panelState.durationText
                font.pixelSize: 13
                font.weight: Font.Medium
                font.family: "monospace"
                color: Palette.secondaryText
            }
        }

        RowLayout {
            spacing: 14
            Layout.fillWidth: true

            Item {
                objectName: "recordingPanelLevelDot"
                // Follows each level the capture publishes, unanimated: an easing would draw every frame it can.
                LiveDisplay.active: panel.panelState.isRecording
                readonly property real levelScale: panel.panelState.dotScale
                implicitWidth: 36
                implicitHeight: 36

                Rectangle {
                    objectName: "recordingPanelHalo"
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    color: Palette.brand
                    opacity: 0.18
                    scale: 1.15 * parent.levelScale
                }
                Rectangle {
                    objectName: "recordingPanelCore"
                    anchors.centerIn: parent
                    width: 12
                    height: 12
                    radius: 6
                    color: Palette.brand
                    scale: parent.levelScale
                }
            }
            Item {
                objectName: "recordingPanelLevelBars"
                LiveDisplay.active: panel.panelState.isRecording
                Layout.fillWidth: true
                implicitHeight: 44

                Row {
                    objectName: "recordingPanelBarRow"
                    anchors.centerIn: parent
                    // The tallest bar's height, held: a row that grew with its bars drew a second frame per level.
                    height: 44
                    spacing: 3

                    Repeater {
                        model: panel.panelState.barCount

                        Rectangle {
                            required property int index
                            objectName: "recordingPanelBar" + index
                            anchors.verticalCenter: parent.verticalCenter
                            width: 3
                            height: panel.panelState.barHeight(panel.panelState.isRecording, panel.panelState.level,
                                                               panel.panelState.time, index)
                            radius: 1.5
                            color: panel.panelState.isRecording ? Palette.brand : Palette.secondaryText
                            opacity: panel.panelState.barOpacity
                            antialiasing: true
                        }
                    }
                }
            }
        }

        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            Button {
                objectName: "recordingPanelCancel"
                text: panel.panelState.cancelButton
                focusPolicy: Qt.NoFocus
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                onClicked: panel.panelState.cancel()
                contentItem: Item {
                    implicitWidth: cancelContent.implicitWidth
                    implicitHeight: cancelContent.implicitHeight
                    Row {
                        id: cancelContent
                        anchors.centerIn: parent
                        spacing: 6
                        Symbol { objectName: "recordingPanelCancelSymbol"; name: "xmark"; size: 14; color: Palette.text; anchors.verticalCenter: parent.verticalCenter; Accessible.ignored: true }
                        Label { text: panel.panelState.cancelButton; color: Palette.text; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }
            Button {
                objectName: "recordingPanelStop"
                text: panel.panelState.stopLabel
                enabled: panel.panelState.stopEnabled
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 8; visible: parent.visualFocus }
                background: Rectangle {
                    implicitHeight: 36
                    radius: 6
                    color: Palette.prominentFill
                    opacity: parent.enabled ? (parent.down ? 0.8 : 1) : 0.45
                }
                focusPolicy: Qt.NoFocus
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                onClicked: panel.panelState.stop()
                contentItem: Item {
                    implicitWidth: stopContent.implicitWidth
                    implicitHeight: stopContent.implicitHeight
                    Row {
                        id: stopContent
                        anchors.centerIn: parent
                        spacing: 6
                        Symbol { name: panel.panelState.stopSymbol; size: 14; color: Palette.onFill; anchors.verticalCenter: parent.verticalCenter; Accessible.ignored: true }
                        Label { text: panel.panelState.stopLabel; color: Palette.onFill; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }
        }
    }

    // Escape cancels, as the Cancel button, though the panel never holds the keyboard focus itself.
    Shortcut {
        sequence: StandardKey.Cancel
        onActivated: panel.panelState.cancel()
    }
}
