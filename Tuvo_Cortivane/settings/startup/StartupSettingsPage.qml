import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Components
import TuvoCortivane.Focus

// The Startup page: whether Tuvo opens when the user logs in.
Item {
    id: page
    property StartupSettingsPageState pageState: StartupSettingsPageState {}
    readonly property color secondary: Palette.secondaryText

    objectName: "startupSettingsPage"

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 10

        Label { text: "Startup"; font.pixelSize: 22; font.weight: Font.DemiBold }
        Label { text: "Launch at Login"; font.weight: Font.DemiBold; font.pixelSize: 13; Layout.topMargin: 8 }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: "Open Tuvo at login" }
                Label {
                    Layout.fillWidth: true
                    objectName: "launchAtLoginDetail"
                    // Without a tray it starts with its window. Where no key reaches the app only its commands
                    // work, so the sentence names neither.
                    text: TrayPresence.trayAvailable
                          ? "Starts in the system tray every time you log in or restart, so dictation and capture are always ready."
                          : "Starts every time you log in or restart, so dictation and capture are always ready."
                    font.pixelSize: 11
                    color: page.secondary
                    wrapMode: Text.WordWrap
                }
            }
            AppSwitch {
                id: launchAtLoginSwitch
                objectName: "launchAtLoginSwitch"
                checked: page.pageState.isOn
                enabled: !page.pageState.isTemporaryMount
                onToggled: page.pageState.setLaunchAtLogin(checked)
                // Once the entry is written, the switch follows it as read back, also when the change did not take.
                Connections {
                    target: page.pageState
                    function onChanged() { launchAtLoginSwitch.checked = Qt.binding(() => page.pageState.isOn) }
                }
            }
        }
        // Never shown on this desktop: the entry is ours and switching on rewrites it.
        RowLayout {
            visible: page.pageState.requiresApproval
            spacing: 10
            Symbol { name: "exclamationmark.triangle.fill"; color: Palette.warning }
            Label { Layout.fillWidth: true; text: "Tuvo is switched off in your desktop's startup applications."; font.pixelSize: 11; color: page.secondary; wrapMode: Text.WordWrap }
        }
        Label {
            objectName: "temporaryMountHint"
            visible: page.pageState.isTemporaryMount
            Layout.fillWidth: true
            text: "Move Tuvo to a permanent folder first — a login item can't point at a temporary mount."
            font.pixelSize: 11
            color: page.secondary
            wrapMode: Text.WordWrap
        }
        Label {
            objectName: "startupError"
            visible: text !== ""
            Layout.fillWidth: true
            text: page.pageState.errorMessage
            font.pixelSize: 11
            color: Palette.destructive
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            text: "You can also manage this in your desktop's startup applications."
            font.pixelSize: 11
            color: page.secondary
            wrapMode: Text.WordWrap
        }
    }
}
