import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane

// The settings window's content. Its pages arrive with the settings work; until then it shows where
// they will be and keeps the selected category.
Item {
    id: root
    property SettingsViewState settingsState: SettingsViewState {}

    objectName: "settingsView"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        Label {
            text: "Settings"
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
        Label {
            objectName: "settingsCategory"
            text: root.settingsState.storedCategory.charAt(0).toUpperCase() + root.settingsState.storedCategory.slice(1)
            font.pixelSize: 15
        }
        Label {
            Layout.fillWidth: true
            text: "These settings are not available in this version yet."
            wrapMode: Text.WordWrap
            color: palette.placeholderText
        }
        Item { Layout.fillHeight: true }
    }
}
