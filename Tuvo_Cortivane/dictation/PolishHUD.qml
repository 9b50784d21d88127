// Ours before QtQuick: QtQuick has a Palette type of its own.
import TuvoCortivane.Dictation
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The polish card: one row for the coordinator's phase, in a panel that never takes the focus.
AppWindow {
    id: panel
    objectName: "polishHUD"

    required property PolishHUDController hud
    readonly property var coordinator: hud.coordinator
    // PolishCoordinator.Phase: success, copiedFallback, error, idle, grabbing, polishing, inserting, alreadyClean.
    readonly property int phase: coordinator.phase

    title: qsTr("Polish")
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    width: 360
    height: 76
    color: "transparent"

    // The target program's icon, else sparkles.
    component TargetIcon: Item {
        id: icon
        property string path
        implicitWidth: 26
        implicitHeight: 26
        Image {
            anchors.fill: parent
            visible: icon.path !== ""
            source: icon.path !== "" ? "file://" + icon.path : ""
            sourceSize: Qt.size(26, 26)
        }
        Symbol {
            anchors.centerIn: parent
            visible: icon.path === ""
            name: "sparkles"
            size: 20
            color: Palette.accent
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

        // Grabbing, polishing and inserting.
        RowLayout {
            objectName: "workingRow"
            visible: panel.phase === 4 || panel.phase === 5 || panel.phase === 6
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            TargetIcon { path: panel.coordinator.targetIconPath }
            SmallSpinner { running: parent.visible; Layout.preferredWidth: 20; Layout.preferredHeight: 20 }
            Label {
                objectName: "workingText"
                text: panel.phase === 6 ? qsTr("Inserting…") : qsTr("Polishing…")
                color: Palette.secondaryText
            }
            Item { Layout.fillWidth: true }
        }

        // Pasted over the selection.
        RowLayout {
            objectName: "successRow"
            visible: panel.phase === 0
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            Symbol { name: "sparkles"; size: 20; color: Palette.accent }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Label {
                    text: qsTr("Polished")
                    font.weight: Font.Medium
                    color: Palette.text
                }
                Label {
                    objectName: "preview"
                    text: panel.coordinator.preview
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                    color: Palette.secondaryText
                }
            }
        }

        // Nothing to change.
        RowLayout {
            objectName: "cleanRow"
            visible: panel.phase === 7
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            Symbol { name: "checkmark.circle.fill"; size: 20; color: Palette.success }
            Label {
                objectName: "cleanText"
                text: qsTr("Already clean — nothing to change")
                color: Palette.secondaryText
                Layout.fillWidth: true
            }
        }

        // On the clipboard instead.
        RowLayout {
            objectName: "copiedRow"
            visible: panel.phase === 1
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            Symbol { name: "doc.on.clipboard.fill"; size: 20; color: Palette.accent }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Label {
                    objectName: "headline"
                    text: panel.hud.fallbackHeadline
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    color: Palette.text
                }
                Label {
                    objectName: "pasteHint"
                    text: panel.hud.pasteHint
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
            }
        }

        // Failed.
        RowLayout {
            objectName: "errorRow"
            visible: panel.phase === 2
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            Symbol { name: "exclamationmark.triangle.fill"; size: 20; color: Palette.warning }
            Label {
                objectName: "failureMessage"
                text: panel.coordinator.failureMessage
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
                color: Palette.secondaryText
            }
            ProminentButton {
                objectName: "enableAutoInsert"
                visible: panel.coordinator.showsEnableButton
                text: qsTr("Enable")
                font.pixelSize: 11
                leftPadding: 8
                rightPadding: 8
                focusPolicy: Qt.NoFocus
                onClicked: panel.hud.enableAutoInsert()
            }
        }
    }
}
