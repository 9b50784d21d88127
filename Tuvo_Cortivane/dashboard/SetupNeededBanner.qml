import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The dashboard's warning while dictation lacks something on this computer; nothing, and no room, once
// nothing is missing.
Rectangle {
    id: banner
    objectName: "setupNeededBanner"
    required property SetupNeededBannerState bannerState

    visible: bannerState.isShown
    implicitHeight: bannerState.isShown ? column.implicitHeight + 24 : 0
    radius: 10
    color: Qt.rgba(Palette.warning.r, Palette.warning.g, Palette.warning.b, 0.10)

    Component.onCompleted: bannerState.appear()
    Component.onDestruction: bannerState.disappear()

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Symbol { name: "exclamationmark.triangle.fill"; color: Palette.warning }
            Label {
                objectName: "setupNeededHeadline"
                Layout.fillWidth: true
                text: banner.bannerState.headline
                wrapMode: Text.Wrap
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Palette.text
            }
            LinkButton {
                objectName: "setupNeededOpenSettings"
                text: "Open Dictation settings"
                font.pixelSize: 11
                palette.buttonText: Palette.secondaryText
                onClicked: banner.bannerState.openDictationSettings()
            }
        }

        Repeater {
            model: KeptRows { rows: banner.bannerState.rows }
            RowLayout {
                required property var modelData
                objectName: "setupNeededRow_" + modelData.name
                Layout.fillWidth: true
                spacing: 8
                Label {
                    text: modelData.title
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Palette.text
                }
                Label {
                    Layout.fillWidth: true
                    text: modelData.detail
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
                Item { Layout.minimumWidth: 8 }
                Button {
                    objectName: "setupNeededEnable_" + modelData.name
                    text: "Enable"
                    font.pixelSize: 11
                    topPadding: 3
                    bottomPadding: 3
                    onClicked: banner.bannerState.enable(modelData.name)
                }
            }
        }
    }
}
