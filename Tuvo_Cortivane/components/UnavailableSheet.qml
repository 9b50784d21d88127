import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The named sheet of a feature that is not built yet: its title, one sentence and a way out.
Dialog {
    focus: true
    id: sheet
    property string note: title + " is not available yet."
    // Emitted however the sheet goes away.
    signal dismissed()

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 380
    closePolicy: Popup.CloseOnEscape
    onClosed: dismissed()

    contentItem: ColumnLayout {
        spacing: 16
        Label {
            objectName: sheet.objectName + "Note"
            Layout.fillWidth: true
            text: sheet.note
            wrapMode: Text.Wrap
            opacity: 0.7
        }
        Button {
            objectName: sheet.objectName + "Close"
            Layout.alignment: Qt.AlignRight
            text: "Close"
            onClicked: sheet.close()
        }
    }
}
