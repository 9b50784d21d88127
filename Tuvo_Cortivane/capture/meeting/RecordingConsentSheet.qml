import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Capture
import TuvoCortivane.Components

// The one-time consent prompt before meeting recording, shown while the gate asks for it. It cannot
// be dismissed by clicking outside; Escape answers "Not now" and Return "I understand".
Popup {
    id: sheet
    objectName: "recordingConsentSheet"

    property RecordingConsentSheetModel model: null

    visible: model !== null && model.presenting
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 24
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, parent ? parent.width : 460)
    onAboutToShow: content.active = true

    contentItem: FocusScope {
        focus: true
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        Keys.onEscapePressed: sheet.model.cancel()
        Keys.onReturnPressed: sheet.model.acknowledge()
        Keys.onEnterPressed: sheet.model.acknowledge()

        // Made when the sheet first shows, not with the window it sits in.
        Loader {
            id: content
            anchors.fill: parent
            active: false
            sourceComponent: ColumnLayout {
                spacing: 18

                RowLayout {
                    spacing: 12
                    Layout.fillWidth: true

                    Symbol {
                        objectName: "recordingConsentSymbol"
                        name: "waveform.badge.exclamationmark"
                        size: 26
                        color: Palette.accent
                        Accessible.ignored: true
                    }
                    Label {
                        objectName: "recordingConsentTitle"
                        text: sheet.model ? sheet.model.title : ""
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }

                Label {
                    objectName: "recordingConsentBody"
                    text: sheet.model ? sheet.model.body : ""
                    font.pixelSize: 14
                    opacity: 0.7
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }

                RowLayout {
                    spacing: 10
                    Layout.fillWidth: true

                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "recordingConsentCancel"
                        text: sheet.model ? sheet.model.cancelButton : ""
                        onClicked: sheet.model.cancel()
                    }
                    Button {
                        objectName: "recordingConsentAcknowledge"
                        text: sheet.model ? sheet.model.acknowledgeButton : ""
                        highlighted: true
                        onClicked: sheet.model.acknowledge()
                    }
                }
            }
        }
    }
}
