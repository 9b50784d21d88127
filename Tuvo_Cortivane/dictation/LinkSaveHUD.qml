// Ours before QtQuick: QtQuick has a Palette type of its own.
import TuvoCortivane.Dictation
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The link-save card: one row for the coordinator's phase; no buttons, it can only be dragged.
AppWindow {
    id: panel
    objectName: "linkSaveHUD"

    required property LinkSaveHUDController hud
    readonly property var coordinator: hud.coordinator
    // LinkSaveCoordinator.Phase: saving, saved, alreadySaved, chatAdded, chatUpToDate, error, idle,
    // importingChat, chatCreated.
    readonly property int phase: coordinator.phase

    title: qsTr("Save link")
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    width: 360
    height: 76
    color: "transparent"

    // A brand-tinted symbol on a soft rounded square.
    component Badge: Rectangle {
        property alias symbol: glyph.name
        property alias symbolSize: glyph.size
        implicitWidth: 26
        implicitHeight: 26
        radius: 7
        color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.12)
        Symbol { id: glyph; anchors.centerIn: parent; color: Palette.accent }
    }

    component TitleAndSubtitle: ColumnLayout {
        property alias title: titleLabel.text
        property alias subtitle: subtitleLabel.text
        spacing: 1
        Layout.fillWidth: true
        Label {
            id: titleLabel
            objectName: "title"
            font.weight: Font.Medium
            elide: Text.ElideRight
            Layout.fillWidth: true
            color: Palette.text
        }
        Label {
            id: subtitleLabel
            objectName: "subtitle"
            elide: Text.ElideMiddle
            Layout.fillWidth: true
            color: Palette.secondaryText
        }
    }

    Rectangle {
        id: card
        objectName: "hudCard"
        x: 8
        y: 8
        width: 344
        height: panel.height - 16
        radius: 18
        color: Palette.raisedSurface
        border.color: Palette.rim
        border.width: 1

        PanelDragHandle {
            objectName: "hudDragHandle"
            anchors.fill: parent
        }

        RowLayout {
            objectName: "row"
            visible: panel.phase !== 6
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12

            Badge {
                visible: panel.phase === 0 || panel.phase === 1
                symbol: "link"
                symbolSize: 15
            }
            Badge {
                visible: panel.phase === 3 || panel.phase === 7 || panel.phase === 8
                symbol: "bubble.left.and.bubble.right"
                symbolSize: 14
            }
            Symbol {
                visible: panel.phase === 2 || panel.phase === 4
                name: "checkmark.circle.fill"
                size: 20
                color: Palette.success
            }
            Symbol {
                visible: panel.phase === 5
                name: "exclamationmark.triangle.fill"
                size: 20
                color: Palette.warning
            }
            SmallSpinner {
                visible: panel.phase === 0 || panel.phase === 7
                running: visible
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
            }

            // One line while working.
            Label {
                objectName: "workingText"
                visible: panel.phase === 0 || panel.phase === 7
                text: panel.phase === 0 ? qsTr("Saving %1…").arg(panel.coordinator.host) : qsTr("Saving the chat…")
                elide: Text.ElideRight
                Layout.fillWidth: true
                color: Palette.secondaryText
            }
            TitleAndSubtitle {
                visible: panel.phase === 1 || panel.phase === 2 || panel.phase === 3 || panel.phase === 4 || panel.phase === 8
                title: {
                    switch (panel.phase) {
                    case 1: return qsTr("Saved to Tuvo")
                    case 2: return qsTr("Already saved")
                    case 3: return qsTr("Added %1 %2").arg(panel.coordinator.count)
                                .arg(panel.coordinator.count === 1 ? qsTr("message") : qsTr("messages"))
                    case 4: return qsTr("Up to date")
                    case 8: return qsTr("New chat note")
                    }
                    return ""
                }
                subtitle: {
                    switch (panel.phase) {
                    case 1: return qsTr("Reading and summarizing %1").arg(panel.coordinator.host)
                    case 2: return qsTr("%1 is in your Notes").arg(panel.coordinator.host)
                    case 3: return qsTr("to %1").arg(panel.coordinator.title)
                    case 4: return qsTr("No new messages in %1").arg(panel.coordinator.title)
                    case 8: return qsTr("Reading the conversation")
                    }
                    return ""
                }
            }
            Label {
                objectName: "failureMessage"
                visible: panel.phase === 5
                text: panel.coordinator.failureMessage
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
                color: Palette.secondaryText
            }
        }
    }
}
