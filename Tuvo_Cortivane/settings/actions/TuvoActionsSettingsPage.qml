import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Components

// The Tuvo Actions page: whether the assistant may act on voice notes (stored on the backend), and whether
// the reminders it sets can show as notifications on this computer.
Item {
    id: page
    property TuvoActionsSettingsPageState pageState: TuvoActionsSettingsPageState {}
    readonly property TuvoActionsSettingsModel model: pageState.model
    readonly property color secondary: Palette.secondaryText

    objectName: "tuvoActionsSettingsPage"
    Component.onCompleted: pageState.appear()

    // Coming back from the desktop's settings shows the new notification state.
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive) page.pageState.refreshNotificationStatus()
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 10

        Label { text: "Tuvo Actions"; font.pixelSize: 22; font.weight: Font.DemiBold }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: "Let Tuvo act on my voice notes" }
                Label {
                    Layout.fillWidth: true
                    text: "Say “I sent the invoice”, “move the report to Friday” or “remind me at 4 to call Sam”, and Tuvo does it and shows it in the ✦ pill on the note, with Undo. Anything that would reach another person always asks first."
                    font.pixelSize: 11
                    color: page.secondary
                    wrapMode: Text.WordWrap
                }
            }
            AppSwitch {
                objectName: "tuvoActionsSwitch"
                checked: page.model.enabled
                enabled: page.model.hasLoaded && !page.model.isSaving
                onToggled: {
                    page.model.startSetEnabled(checked)
                    // The switch follows the model: optimistic at once, back again when the save is refused.
                    checked = Qt.binding(() => page.model.enabled)
                }
            }
        }
        Label {
            objectName: "tuvoActionsError"
            visible: text !== ""
            Layout.fillWidth: true
            text: page.model.errorText
            font.pixelSize: 11
            color: Palette.destructive
            wrapMode: Text.WordWrap
        }

        Label { text: "Reminders on this computer"; font.weight: Font.DemiBold; font.pixelSize: 13; Layout.topMargin: 12 }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                objectName: "remindersText"
                Layout.fillWidth: true
                text: page.pageState.remindersText
                wrapMode: Text.WordWrap
            }
            Button {
                objectName: "openNotificationSettings"
                visible: page.pageState.notificationsDenied && page.pageState.canOpenNotificationSettings
                text: "Open Notification Settings"
                onClicked: page.pageState.openNotificationSettings()
            }
        }
    }
}
