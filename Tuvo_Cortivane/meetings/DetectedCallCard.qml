// Ours before QtQuick: QtQuick has a Palette type of its own.
import TuvoCortivane.Meetings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The card of a call in another program: an offer to record it, or, once a recorded call's program let
// go of the microphone, whether to stop. A floating panel that never takes the focus.
AppWindow {
    id: panel
    objectName: "DetectedCallPanel"

    // Null while the window is torn down: every binding reads it guarded.
    required property DetectedCallCardState card
    readonly property string flavor: panel.card ? panel.card.flavor : ""

    title: qsTr("Call detected")
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    width: 340
    height: Math.max(96, Math.ceil(surface.implicitHeight))
    color: "transparent"

    // A filled capsule with a symbol and a label ("Record", "Stop & save").
    component PillButton: AbstractButton {
        id: pill
        property string symbol
        property string label
        property string help
        property color fillColor
        implicitHeight: 28
        leftPadding: 14
        rightPadding: 14
        hoverEnabled: true
        ToolTip.text: help
        ToolTip.visible: hovered && help !== ""
        ToolTip.delay: 500
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: height / 2; visible: parent.visualFocus }
        background: Rectangle {
            radius: height / 2
            color: pill.fillColor
            opacity: pill.down ? 0.8 : 1
        }
        contentItem: RowLayout {
            spacing: 5
            Symbol { name: pill.symbol; size: 11; color: Palette.onFill }
            Label { text: pill.label; font.pixelSize: 12; font.weight: Font.DemiBold; color: Palette.onFill }
        }
    }

    Item {
        id: surface
        objectName: "detectedCallCard"
        visible: panel.flavor !== ""
        width: 340
        height: panel.height
        implicitHeight: content.implicitHeight + 28

        GlassCard {
            anchors.fill: parent
            cornerRadius: 14
        }

        // Movable by its background.
        PanelDragHandle {
            objectName: "detectedCallDragHandle"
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

                // The program's installed icon, else its platform's badge; the ended call's stop sign.
                Image {
                    objectName: "appIcon"
                    readonly property string iconSource: panel.card ? panel.card.iconSource : ""
                    visible: panel.flavor === "prompt" && iconSource !== ""
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 30
                    Layout.preferredHeight: 30
                    source: iconSource
                    sourceSize: Qt.size(60, 60)
                    fillMode: Image.Stretch
                    smooth: true
                }
                Rectangle {
                    objectName: "appBadge"
                    visible: panel.flavor === "callEnded" || (panel.card ? panel.card.iconSource === "" : true)
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 30
                    implicitHeight: 30
                    radius: 15
                    color: panel.flavor === "callEnded" ? Palette.destructiveFill
                        // A light platform colour is deepened until the white symbol reads on it.
                        : Palette.fillUnder(panel.card ? panel.card.badgeColor : Palette.secondaryText, Palette.onFill)
                    Symbol {
                        objectName: "appBadgeSymbol"
                        anchors.centerIn: parent
                        name: panel.flavor === "callEnded" ? "stop.circle" : (panel.card ? panel.card.badgeSymbol : "phone.fill")
                        size: 13
                        color: Palette.onFill
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 2
                    Label {
                        objectName: "cardTitle"
                        Layout.fillWidth: true
                        text: panel.flavor === "callEnded" ? "Call ended — stop recording?" : (panel.card ? panel.card.title : "")
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Palette.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        objectName: "cardSubtitle"
                        Layout.fillWidth: true
                        text: panel.flavor === "callEnded" ? (panel.card ? panel.card.releasedText : "")
                            : "Nothing joins the call — recorded on this computer"
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Palette.secondaryText
                        wrapMode: Text.WordWrap
                    }
                }
                AbstractButton {
                    objectName: "notNowButton"
                    visible: panel.flavor === "prompt"
                    Layout.alignment: Qt.AlignTop
                    Layout.leftMargin: 4
                    implicitWidth: 20
                    implicitHeight: 20
                    hoverEnabled: true
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                    Accessible.name: "Not now"
                    ToolTip.text: "Not now — this call won't ask again"
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    contentItem: Symbol { name: "xmark"; size: 10; color: Palette.secondaryText }
                    onClicked: panel.card.dismiss()
                }
            }

            // The offer.
            RowLayout {
                visible: panel.flavor === "prompt"
                Layout.fillWidth: true
                spacing: 8

                PillButton {
                    objectName: "recordButton"
                    symbol: "record.circle"
                    label: "Record"
                    fillColor: Palette.prominentFill
                    help: "Record this call on this computer — your mic plus the computer's audio. Notes and attachments open alongside."
                    onClicked: panel.card.record()
                }
                Item { Layout.fillWidth: true }
                AbstractButton {
                    id: more
                    objectName: "moreButton"
                    implicitWidth: 28
                    implicitHeight: 24
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                    Accessible.name: "More"
                    contentItem: Symbol { name: "ellipsis"; size: 11; color: Palette.secondaryText }
                    onClicked: moreMenu.open()

                    Menu {
                        id: moreMenu
                        y: more.height
                        MenuItem {
                            objectName: "stopAskingItem"
                            text: panel.card ? panel.card.stopAskingText : ""
                            onTriggered: panel.card.disableApp()
                        }
                        MenuItem {
                            objectName: "settingsItem"
                            text: "Call detection settings…"
                            onTriggered: panel.card.openSettings()
                        }
                    }
                }
            }

            // The ended call.
            RowLayout {
                visible: panel.flavor === "callEnded"
                Layout.fillWidth: true
                spacing: 8

                PillButton {
                    objectName: "stopAndSaveButton"
                    symbol: "stop.fill"
                    label: "Stop & save"
                    fillColor: Palette.destructiveFill
                    onClicked: panel.card.stopAndSave()
                }
                AbstractButton {
                    id: keep
                    objectName: "keepRecordingButton"
                    implicitHeight: 28
                    leftPadding: 12
                    rightPadding: 12
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: height / 2; visible: parent.visualFocus }
                    background: Rectangle {
                        radius: height / 2
                        color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)
                        opacity: keep.down ? 0.8 : 1
                    }
                    contentItem: Label {
                        text: "Keep recording"
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Palette.text
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: panel.card.keepRecording()
                }
                Item { Layout.fillWidth: true }
            }
        }
    }
}
