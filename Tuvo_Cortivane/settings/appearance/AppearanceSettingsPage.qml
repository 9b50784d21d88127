import TuvoCortivane.Settings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The Appearance page: the theme as three radio choices, applied to the whole app at once.
Item {
    id: page
    property AppearanceSettingsPageState pageState: AppearanceSettingsPageState {}

    objectName: "appearanceSettingsPage"
    Component.onCompleted: pageState.appear()

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth - 48
            x: 24
            spacing: 8

            Label { text: "Appearance"; font.pixelSize: 22; font.weight: Font.DemiBold; color: Palette.text; Layout.topMargin: 24 }

            SettingsSection {
                title: "Appearance"
                Layout.fillWidth: true

                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label { text: "Theme"; color: Palette.text }
                    Label {
                        Layout.fillWidth: true
                        text: "System follows this computer's own light/dark setting, including the automatic switch at sunset."
                        font.pixelSize: 11
                        color: Palette.secondaryText
                        wrapMode: Text.Wrap
                    }
                }
                Repeater {
                    model: KeptRows { rows: page.pageState.options }
                    delegate: AppRadioButton {
                        id: choice
                        required property var modelData
                        objectName: "appearanceOption_" + modelData.value
                        // A text keeps the style's indicator at the leading edge.
                        text: modelData.title
                        checked: page.pageState.selection === modelData.value
                        onClicked: page.pageState.selection = modelData.value
                        contentItem: RowLayout {
                            spacing: 6
                            Item { Layout.preferredWidth: choice.indicator.width + choice.spacing - 6 }
                            Symbol { name: choice.modelData.symbol; size: 15; color: Palette.secondaryText }
                            Label { text: choice.text; color: Palette.text }
                        }
                    }
                }
            }

            SettingsSection {
                objectName: "islandContrastNote"
                Layout.fillWidth: true
                visible: page.pageState.mentionsIsland
                Label {
                    Layout.fillWidth: true
                    text: "The Quick Actions island and the recent-dictations bubble stay dark whatever you pick here — they float over your desktop wallpaper rather than over the app, so they need their own contrast."
                    font.pixelSize: 11
                    color: Palette.secondaryText
                    wrapMode: Text.Wrap
                }
            }
            Item { Layout.preferredHeight: 16 }
        }
    }
}
