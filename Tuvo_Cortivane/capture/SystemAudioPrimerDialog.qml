import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane

// The one-time explanation before the first meeting recording. Continue, Return, Escape or closing the
// window all let the meeting start.
ApplicationWindow {
    id: dialog
    objectName: "systemAudioPrimerDialog"

    required property SystemAudioPrimer primer

    title: primer.title
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    width: 440
    height: content.implicitHeight + 48
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    onClosing: primer.dismiss()

    FocusScope {
        anchors.fill: parent
        focus: true
        Keys.onReturnPressed: dialog.primer.dismiss()
        Keys.onEnterPressed: dialog.primer.dismiss()
        Keys.onEscapePressed: dialog.primer.dismiss()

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
                    name: "waveform"
                    size: 26
                    color: "#E0457B"
                    Layout.alignment: Qt.AlignTop
                    Accessible.ignored: true
                }
                Label {
                    objectName: "systemAudioPrimerTitle"
                    text: dialog.primer.title
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }

            Label {
                objectName: "systemAudioPrimerText"
                text: dialog.primer.text
                font.pixelSize: 14
                opacity: 0.75
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }

            Button {
                objectName: "systemAudioPrimerContinue"
                text: dialog.primer.continueButton
                highlighted: true
                Layout.alignment: Qt.AlignRight
                onClicked: dialog.primer.dismiss()
            }
        }
    }
}
