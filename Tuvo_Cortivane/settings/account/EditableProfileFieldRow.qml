import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings

// A labelled text field that saves itself while the user types; the 16 × 16 place beside it shows the
// save's state (nothing, a spinner, a green check, or an orange warning whose hover text is the failure).
RowLayout {
    id: row
    property string label
    property string placeholder
    property EditableProfileFieldRowState rowState: null

    spacing: 8
    Component.onCompleted: if (rowState) rowState.appear()

    Label {
        text: row.label
        Layout.preferredWidth: 90
    }
    TextField {
        objectName: row.objectName + "Field"
        Layout.fillWidth: true
        placeholderText: row.placeholder
        text: row.rowState ? row.rowState.draft : ""
        onTextEdited: row.rowState.draft = text
    }
    SaveIndicator {
        objectName: row.objectName + "Status"
        saveState: row.rowState ? row.rowState.saveState : "idle"
        errorMessage: row.rowState ? row.rowState.errorMessage : ""
    }
}
