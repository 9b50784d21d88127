import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Notes
import TuvoCortivane.Components
import TuvoCortivane.Shell

// The floating bar of a note page's audio: play and pause, the position, a track to click and drag,
// the length, the speed and close, in one 40 px capsule. All effects go through the player. Its buttons take
// no keyboard focus: Space and the arrows stay the page's after a click on them.
Item {
    id: root
    property MacNotePlayer player: null

    SystemPalette { id: systemPalette }
    readonly property color primary: systemPalette.text
    readonly property color secondary: Qt.rgba(primary.r, primary.g, primary.b, 0.6)

    MacPlayerBarState {
        id: bar
        player: root.player
    }

    implicitHeight: 40
    implicitWidth: 480

    GlassCapsule {
        anchors.fill: parent
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12

        AbstractButton {
            objectName: "playerPlayButton"
            focusPolicy: Qt.NoFocus
            enabled: !bar.isLoading
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            ToolTip.visible: hovered
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: bar.playTip
            Accessible.name: bar.playTip
            onClicked: bar.togglePlayback()
            contentItem: Item {
                SmallSpinner {
                    objectName: "playerLoadingIndicator"
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    visible: bar.isLoading
                    color: root.primary
                }
                Symbol {
                    objectName: "playerPlaySymbol"
                    anchors.centerIn: parent
                    visible: !bar.isLoading
                    name: bar.playSymbol
                    size: 18
                    color: root.primary
                }
            }
        }

        Label {
            objectName: "playerFailure"
            visible: bar.failed
            text: qsTr("Couldn't load the audio")
            font.pixelSize: 13
            color: root.secondary
            elide: Text.ElideRight
            Layout.fillWidth: true
        }

        Label {
            objectName: "playerElapsed"
            visible: !bar.failed
            text: bar.elapsedText
            font.pixelSize: 13
            color: root.secondary
            horizontalAlignment: Text.AlignLeft
            Layout.minimumWidth: 38
        }

        Item {
            id: track
            objectName: "playerTrack"
            visible: !bar.failed
            Layout.fillWidth: true
            Layout.preferredHeight: 26
            readonly property real usableWidth: Math.max(width, 1)
            Accessible.role: Accessible.Slider
            Accessible.name: qsTr("Position")
            Accessible.description: bar.accessibleValue

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: track.usableWidth
                height: 3
                radius: 1.5
                color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.15)
            }
            Rectangle {
                objectName: "playerTrackFill"
                anchors.verticalCenter: parent.verticalCenter
                width: track.usableWidth * bar.trackFraction
                height: 3
                radius: 1.5
                color: root.primary
            }
            Rectangle {
                objectName: "playerKnob"
                anchors.verticalCenter: parent.verticalCenter
                x: track.usableWidth * bar.trackFraction - width / 2
                width: bar.knobDiameter
                height: bar.knobDiameter
                radius: width / 2
                color: root.primary
            }
            MouseArea {
                anchors.fill: parent
                preventStealing: true
                onPressed: mouse => bar.scrubChanged(mouse.x, track.usableWidth)
                onPositionChanged: mouse => bar.scrubChanged(mouse.x, track.usableWidth)
                onReleased: bar.scrubEnded()
                onCanceled: bar.scrubEnded()
            }
        }

        Label {
            objectName: "playerDuration"
            visible: !bar.failed
            text: bar.durationText
            font.pixelSize: 13
            color: root.secondary
            horizontalAlignment: Text.AlignRight
            Layout.minimumWidth: 38
        }

        AbstractButton {
            objectName: "playerSpeedButton"
            focusPolicy: Qt.NoFocus
            visible: !bar.failed
            Layout.minimumWidth: 34
            Layout.preferredHeight: 26
            ToolTip.visible: hovered
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: qsTr("Playback speed")
            Accessible.name: qsTr("Playback speed")
            onClicked: bar.cycleRate()
            contentItem: Label {
                objectName: "playerSpeedText"
                text: bar.rateText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: root.primary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }

        AbstractButton {
            objectName: "playerCloseButton"
            focusPolicy: Qt.NoFocus
            Layout.preferredWidth: 24
            Layout.preferredHeight: 26
            ToolTip.visible: hovered
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: qsTr("Close player")
            Accessible.name: qsTr("Close player")
            onClicked: bar.close()
            contentItem: Item {
                Symbol {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 14
                    color: root.secondary
                }
            }
        }
    }
}
