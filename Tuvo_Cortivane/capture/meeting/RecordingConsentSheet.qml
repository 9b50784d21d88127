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

        // Made when the sheet first shows, not with the window it sits in. Every text has an explicit width, so
        // its wrapped height is known in one pass: a layout that measured a wrapped title at another width kept
        // that height under a window manager, and the symbol sat over the text below it.
        Loader {
            id: content
            width: sheet.availableWidth
            active: false
            sourceComponent: Column {
                width: content.width
                spacing: 18

                Row {
                    width: parent.width
                    spacing: 12

                    Symbol {
                        id: symbol
                        objectName: "recordingConsentSymbol"
                        name: "waveform.badge.exclamationmark"
                        size: 26
                        color: Palette.accent
                        Accessible.ignored: true
                    }
                    Label {
                        objectName: "recordingConsentTitle"
                        width: parent.width - symbol.width - parent.spacing
                        text: sheet.model ? sheet.model.title : ""
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        wrapMode: Text.WordWrap
                    }
                }

                Label {
                    objectName: "recordingConsentBody"
                    width: parent.width
                    text: sheet.model ? sheet.model.body : ""
                    font.pixelSize: 14
                    opacity: 0.7
                    wrapMode: Text.WordWrap
                }

                RowLayout {
                    spacing: 10
                    width: parent.width

                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "recordingConsentCancel"
                        text: sheet.model ? sheet.model.cancelButton : ""
                        onClicked: sheet.model.cancel()
                    }
                    ProminentButton {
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
