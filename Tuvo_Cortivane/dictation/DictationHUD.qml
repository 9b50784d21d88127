// Ours before QtQuick: QtQuick has a Palette type of its own.
import TuvoCortivane.Dictation
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The dictation HUD: one row for the coordinator's phase, in a card that never takes the focus.
AppWindow {
    id: panel
    objectName: "dictationHUD"

    required property DictationHUDController hud
    readonly property var coordinator: hud.coordinator
    // DictationCoordinator.Phase: success, copiedFallback, error, idle, listening, transcribing, inserting.
    readonly property int phase: coordinator.phase

    title: qsTr("Dictation")
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    width: 360
    height: 76
    color: "transparent"

    // The target program's icon, else a text cursor.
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
            name: "text.cursor"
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

        // Listening.
        RowLayout {
            objectName: "listeningRow"
            visible: panel.phase === 4
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            TargetIcon { path: panel.coordinator.targetIconPath }
            // The bars' room is held at 26: a row the layout sized by its tallest bar drew a second frame per level.
            Item {
                implicitWidth: levelBars.implicitWidth
                implicitHeight: 26
                Row {
                    id: levelBars
                    objectName: "levelBars"
                    LiveDisplay.active: true
                    anchors.verticalCenter: parent.verticalCenter
                    height: 26
                    spacing: 3
                    Repeater {
                        // Kept: a plain list made the five bars again at each level.
                        model: KeptRows { rows: panel.hud.levelBarHeights }
                        Rectangle {
                            required property real modelData
                            anchors.verticalCenter: parent.verticalCenter
                            width: 3.5
                            radius: 1.75
                            height: modelData
                            color: Palette.brand
                        }
                    }
                }
            }
            ColumnLayout {
                spacing: 1
                Label {
                    objectName: "clock"
                    text: panel.hud.clockText
                    font.weight: Font.DemiBold
                    color: Palette.text
                }
                Label {
                    objectName: "hint"
                    text: panel.hud.hint
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
            }
            Item { Layout.fillWidth: true }
            Rectangle { width: 8; height: 8; radius: 4; color: Palette.recording }
        }

        // Transcribing and inserting.
        RowLayout {
            objectName: "workingRow"
            visible: panel.phase === 5 || panel.phase === 6
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            TargetIcon { path: panel.coordinator.targetIconPath }
            SmallSpinner { running: parent.visible; Layout.preferredWidth: 20; Layout.preferredHeight: 20 }
            Label {
                text: panel.phase === 5 ? qsTr("Transcribing…") : qsTr("Inserting…")
                color: Palette.secondaryText
            }
            Item { Layout.fillWidth: true }
            Label {
                visible: panel.phase === 5
                text: qsTr("esc cancel")
                font.pixelSize: 11
                color: Palette.tertiaryText
            }
        }

        // Inserted.
        RowLayout {
            objectName: "successRow"
            visible: panel.phase === 0
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            Symbol {
                name: panel.coordinator.partial ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
                size: 20
                color: panel.coordinator.partial ? Palette.warning : Palette.success
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Label {
                    visible: panel.coordinator.partial
                    text: qsTr("Inserted, but this looks incomplete")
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

        // Copied only.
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
                    // Beside the button the longest headline needs a second line.
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    lineHeight: 0.9
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    color: Palette.text
                }
                Label {
                    objectName: "pasteHint"
                    text: panel.hud.pasteHint
                    visible: text.length > 0
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
            }
            ProminentButton {
                objectName: "enableAutoInsert"
                visible: panel.hud.showsEnableButton
                text: qsTr("Enable auto-insert")
                font.pixelSize: 11
                leftPadding: 8
                rightPadding: 8
                focusPolicy: Qt.NoFocus
                onClicked: panel.hud.enableAutoInsert()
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
                text: panel.hud.failureText
                wrapMode: Text.Wrap
                maximumLineCount: panel.hud.diskFullSentence === "" ? 2 : 4
                elide: Text.ElideRight
                Layout.fillWidth: true
                color: Palette.secondaryText
            }
            Button {
                objectName: "retry"
                visible: panel.hud.showsRetry
                text: qsTr("Retry")
                font.pixelSize: 11
                leftPadding: 8
                rightPadding: 8
                focusPolicy: Qt.NoFocus
                onClicked: panel.hud.retry()
            }
        }
    }
}
