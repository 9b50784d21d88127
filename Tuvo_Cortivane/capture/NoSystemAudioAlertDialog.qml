import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane

// Why a meeting ended without sound from this computer, with the sound settings one click away when a
// settings program is installed. Escape or closing the window cancels.
ApplicationWindow {
    id: dialog
    objectName: "noSystemAudioAlertDialog"

    required property NoSystemAudioAlert alert

    title: alert.title
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    width: 460
    height: content.implicitHeight + 48
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    onClosing: alert.cancel()

    FocusScope {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: dialog.alert.cancel()

        // Sized by its content: the window takes the column's height, never the reverse.
        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14

            RowLayout {
                spacing: 12
                Layout.fillWidth: true

                Symbol {
                    name: "speaker.slash"
                    size: 26
                    color: "#E0457B"
                    Layout.alignment: Qt.AlignTop
                    Accessible.ignored: true
                }
                Label {
                    objectName: "noSystemAudioTitle"
                    text: dialog.alert.title
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }

            Label {
                objectName: "noSystemAudioText"
                text: dialog.alert.text
                font.pixelSize: 14
                opacity: 0.75
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }

            RowLayout {
                spacing: 10
                Layout.fillWidth: true

                Item { Layout.fillWidth: true }
                Button {
                    objectName: "noSystemAudioCancel"
                    text: dialog.alert.cancelButton
                    onClicked: dialog.alert.cancel()
                }
                Button {
                    objectName: "noSystemAudioOpenSettings"
                    visible: dialog.alert.offersSettings
                    text: dialog.alert.settingsButton
                    highlighted: true
                    onClicked: dialog.alert.openSettings()
                }
            }
        }
    }
}
