// Ours before QtQuick: QtQuick has a Palette type of its own.
import TuvoCortivane.Meetings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The heads-up card before a calendar meeting: its name and start, then Record, Notetaker and the link.
// A floating panel that never takes the focus; it slides in from the right when it is built.
AppWindow {
    id: panel
    objectName: "meetingAlertPanel"

    // Null while the window is torn down: every binding reads it guarded.
    required property MeetingAlertCardState card
    property bool revealed: false

    title: qsTr("Meeting alert")
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    width: 340
    // Fitted once, when the panel is built.
    height: Math.max(96, Math.ceil(surface.implicitHeight))
    color: "transparent"

    // Slides in once it is on screen; a panel shown again while up keeps its place.
    onVisibleChanged: if (visible) panel.revealed = true
    Component.onCompleted: if (visible) panel.revealed = true

    // A capsule button of the action row.
    component CapsuleButton: AbstractButton {
        id: capsule
        property string help
        property color fillColor: "transparent"
        property color strokeColor: "transparent"
        implicitHeight: 28
        hoverEnabled: true
        ToolTip.text: help
        ToolTip.visible: hovered && help !== ""
        ToolTip.delay: 500
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: height / 2; visible: parent.visualFocus }
        background: Rectangle {
            radius: height / 2
            color: capsule.fillColor
            border.color: capsule.strokeColor
            border.width: capsule.strokeColor.a > 0 ? 1 : 0
            opacity: capsule.down ? 0.8 : 1
        }
    }

    Item {
        id: surface
        objectName: "meetingAlertCard"
        visible: (panel.card ? panel.card.hasMeeting : false)
        width: 340
        height: panel.height
        implicitHeight: content.implicitHeight + 28
        opacity: panel.revealed ? 1 : 0
        x: panel.revealed ? 0 : 24
        // A quick, nearly critically damped spring; none when the desktop asks for less motion.
        Behavior on opacity {
            enabled: !ReduceMotion.reduceMotion
            SpringAnimation { spring: 3.5; damping: 0.45; epsilon: 0.01 }
        }
        Behavior on x {
            enabled: !ReduceMotion.reduceMotion
            SpringAnimation { spring: 3.5; damping: 0.45; epsilon: 0.25 }
        }

        GlassCard {
            anchors.fill: parent
            cornerRadius: 14
        }

        // Movable by its background.
        PanelDragHandle {
            objectName: "meetingAlertDragHandle"
            anchors.fill: parent
        }

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 14
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                Rectangle {
                    objectName: "platformBadge"
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 30
                    implicitHeight: 30
                    radius: 15
                    // A light platform colour is deepened until the white symbol reads on it.
                    color: Palette.fillUnder(panel.card ? panel.card.platformColor : Palette.secondaryText, Palette.onFill)
                    Symbol {
                        anchors.centerIn: parent
                        name: (panel.card ? panel.card.platformSymbol : "phone.fill")
                        size: 13
                        color: Palette.onFill
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 2
                    Label {
                        objectName: "meetingTitle"
                        Layout.fillWidth: true
                        text: (panel.card ? panel.card.title : "")
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Palette.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    RowLayout {
                        spacing: 5
                        Label {
                            objectName: "startTime"
                            text: (panel.card ? panel.card.startTimeText : "")
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: Palette.secondaryText
                        }
                        Label { text: "·"; font.pixelSize: 11; color: Palette.secondaryText }
                        Label {
                            objectName: "timing"
                            text: (panel.card ? panel.card.timingText : "")
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: Palette.accent
                        }
                    }
                }
                AbstractButton {
                    objectName: "dismissButton"
                    Layout.alignment: Qt.AlignTop
                    Layout.leftMargin: 4
                    implicitWidth: 20
                    implicitHeight: 20
                    hoverEnabled: true
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                    Accessible.name: "Dismiss"
                    ToolTip.text: "Dismiss — this meeting won't alert again"
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    contentItem: Symbol { name: "xmark"; size: 10; color: Palette.secondaryText }
                    onClicked: panel.card.dismiss()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 30
                spacing: 8

                CapsuleButton {
                    objectName: "recordButton"
                    help: "Record this meeting on this computer — your mic plus the computer's audio. Nothing joins the call."
                    fillColor: Palette.prominentFill
                    leftPadding: 14
                    rightPadding: 14
                    contentItem: RowLayout {
                        spacing: 5
                        Symbol { name: "record.circle"; size: 13; color: Palette.onFill }
                        Label { text: "Record"; font.pixelSize: 12; font.weight: Font.DemiBold; color: Palette.onFill }
                    }
                    onClicked: panel.card.recordOnThisMac()
                }

                CapsuleButton {
                    id: notetaker
                    objectName: "notetakerButton"
                    readonly property string dispatch: (panel.card ? panel.card.dispatch : "idle")
                    enabled: dispatch !== "dispatching"
                    // A failure's sentence is the label's own tooltip.
                    help: dispatch === "failed" ? ""
                        : "Send the AI notetaker to join and record this call — it labels who said what and works even if this computer goes to sleep."
                    strokeColor: dispatch === "idle"
                        ? Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.35)
                        : "transparent"
                    leftPadding: 12
                    rightPadding: 12
                    contentItem: Item {
                        implicitWidth: notetakerLabel.implicitWidth
                        implicitHeight: notetakerLabel.implicitHeight
                        NotetakerActionLabel {
                            id: notetakerLabel
                            objectName: "notetakerLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            dispatch: notetaker.dispatch
                            message: (panel.card ? panel.card.dispatchMessage : "")
                            idle: Component {
                                Row {
                                    spacing: 5
                                    Symbol {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "plus"
                                        size: 10
                                        color: Palette.text
                                    }
                                    Label {
                                        objectName: "notetakerIdleText"
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: "Notetaker"
                                        font.pixelSize: 12
                                        font.weight: Font.DemiBold
                                        color: Palette.text
                                    }
                                }
                            }
                        }
                    }
                    onClicked: panel.card.sendNotetaker()
                }

                CapsuleButton {
                    objectName: "openLinkButton"
                    help: "Open the meeting link"
                    implicitWidth: 28
                    strokeColor: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.35)
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            name: "arrow.up.right.square.fill"
                            size: 14
                            color: Palette.text
                        }
                    }
                    onClicked: panel.card.openMeetingLink()
                }

                Item { Layout.fillWidth: true }
            }
        }
    }
}
