import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane

// The settings window's content. Until its sidebar comes, the pages that exist are buttons above the
// selected category's page; the others say they are not in this version.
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
        RowLayout {
            spacing: 8
            Repeater {
                model: [{ category: "claudeCode", title: "Claude Code" }]
                delegate: Button {
                    required property var modelData
                    objectName: "settingsPage_" + modelData.category
                    text: modelData.title
                    checkable: true
                    checked: root.settingsState.storedCategory === modelData.category
                    onClicked: root.settingsState.storedCategory = modelData.category
                }
            }
        }
        Label {
            objectName: "settingsCategory"
            visible: !pageLoader.active
            text: root.settingsState.storedCategory.charAt(0).toUpperCase() + root.settingsState.storedCategory.slice(1)
            font.pixelSize: 15
        }
        Label {
            Layout.fillWidth: true
            visible: !pageLoader.active
            text: "These settings are not available in this version yet."
            wrapMode: Text.WordWrap
            color: palette.placeholderText
        }
        Loader {
            id: pageLoader
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: root.settingsState.storedCategory === "claudeCode"
            sourceComponent: ClaudeCodeSettingsPage {
                pageState: ClaudeCodeSettingsPageState {}
                googleState: ClaudeCodeGoogleSectionState {}
            }
        }
        Item { Layout.fillHeight: true; visible: !pageLoader.active }
    }
}
