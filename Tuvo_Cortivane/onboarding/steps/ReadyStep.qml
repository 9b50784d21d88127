import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Media
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The wizard's last page: the three shortcuts on the left; the setup summary, the first note and the
// phone app's code on the right.
ColumnLayout {
    id: step
    objectName: "readyStep"
    property QtObject firstRunState

    spacing: 14

    ReadyStepState { id: readyState; firstRunState: step.firstRunState }

    Label { text: "You're set"; font.pixelSize: 24; font.weight: Font.Medium; color: Palette.text }

    RowLayout {
        Layout.fillWidth: true
        spacing: 14

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 8
            CheatSheetView {
                objectName: "readyCheatSheet"
                Layout.fillWidth: true
                dictationKey: readyState.dictationKey
                dictationTitle: readyState.dictationTitle
                dictationIsHeld: readyState.dictationIsHeld
                noteShortcut: readyState.noteShortcut
                meetingShortcut: readyState.meetingShortcut
            }
            Label {
                Layout.fillWidth: true
                objectName: "readyKeysNote"
                text: readyState.keysNote
                font.pixelSize: 11
                color: Palette.tertiaryText
                wrapMode: Text.Wrap
            }
        }

        ColumnLayout {
            Layout.preferredWidth: 262
            Layout.maximumWidth: 262
            Layout.alignment: Qt.AlignTop
            spacing: 10

            ColumnLayout {
                objectName: "readySetupSummary"
                Layout.fillWidth: true
                spacing: 0
                Repeater {
                    model: KeptRows { rows: readyState.setupRows }
                    delegate: Item {
                        id: row
                        required property var modelData
                        objectName: "readyRow-" + modelData.name
                        Layout.fillWidth: true
                        implicitHeight: line.implicitHeight + 10
                        RowLayout {
                            id: line
                            y: 5
                            width: row.width
                            Label { text: row.modelData.name; font.pixelSize: 12; color: Palette.secondaryText }
                            Item { Layout.fillWidth: true }
                            Label {
                                objectName: "readyRowStatus"
                                visible: row.modelData.action.length === 0
                                text: row.modelData.status
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: row.modelData.tone === "green" ? Palette.success
                                       : row.modelData.tone === "orange" ? Palette.warning : Palette.secondaryText
                            }
                            AbstractButton {
                                objectName: row.modelData.action === "connect" ? "readyConnectCalendar" : ""
                                visible: row.modelData.action === "connect"
                                implicitWidth: link.implicitWidth
                                implicitHeight: link.implicitHeight
                                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                                Accessible.name: row.modelData.status
                                onClicked: readyState.connectCalendar()
                                contentItem: Item {}
                                Label {
                                    id: link
                                    text: row.modelData.status
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                    color: Palette.accent
                                }
                            }
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)
                        }
                    }
                }
            }

            Rectangle {
                objectName: "readyNoteCard"
                visible: readyState.noteCard !== "none"
                Layout.fillWidth: true
                implicitHeight: noteLine.implicitHeight + 20
                radius: 8
                color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.08)
                RowLayout {
                    id: noteLine
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 8
                    SmallSpinner {
                        visible: readyState.noteCard === "processing"
                        color: Palette.secondaryText
                    }
                    Symbol {
                        visible: readyState.noteCard === "ready"
                        name: "checkmark.circle.fill"
                        size: 15
                        color: Palette.success
                    }
                    ColumnLayout {
                        // Takes what the button leaves; the texts are cut to it.
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 1
                        Label {
                            objectName: "readyNoteHeadline"
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            text: readyState.noteCard === "ready" ? "Your first note is ready" : "Your first note is still processing"
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: Palette.text
                        }
                        Label {
                            objectName: "readyNoteDetail"
                            Layout.fillWidth: true
                            text: readyState.noteCard === "ready" ? readyState.noteTitle : "It will appear in Notes in under a minute."
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: Palette.secondaryText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            wrapMode: readyState.noteCard === "ready" ? Text.NoWrap : Text.Wrap
                        }
                    }
                    Button {
                        objectName: "readyOpenNote"
                        visible: readyState.noteCard === "ready"
                        Layout.leftMargin: 4
                        text: "Open"
                        font.pixelSize: 12
                        topPadding: 3
                        bottomPadding: 3
                        leftPadding: 10
                        rightPadding: 10
                        implicitWidth: implicitContentWidth + leftPadding + rightPadding
                        onClicked: readyState.openNote()
                    }
                }
            }

            Rectangle {
                objectName: "readyIPhoneCard"
                visible: readyState.showsIPhoneCard
                Layout.fillWidth: true
                implicitHeight: phoneLine.implicitHeight + 20
                radius: 8
                color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.08)
                RowLayout {
                    id: phoneLine
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 10
                    // Hard module edges for the camera.
                    MediaPictureItem {
                        objectName: "readyIPhoneCode"
                        image: readyState.qrImage
                        Layout.preferredWidth: 48
                        Layout.preferredHeight: 48
                        smooth: false
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: "Tuvo is also on iPhone"; font.pixelSize: 13; font.weight: Font.Medium; color: Palette.text }
                        Label {
                            Layout.fillWidth: true
                            text: "Scan to take your Cortivane with you."
                            font.pixelSize: 11
                            color: Palette.secondaryText
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}
