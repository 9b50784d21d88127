import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane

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
    Item {
        objectName: row.objectName + "Status"
        readonly property string state: row.rowState ? row.rowState.saveState : "idle"
        Layout.preferredWidth: 16
        Layout.preferredHeight: 16

        BusyIndicator {
            anchors.fill: parent
            padding: 0
            visible: parent.state === "saving"
            running: visible
        }
        Symbol {
            anchors.fill: parent
            visible: parent.state === "saved"
            name: "checkmark.circle.fill"
            color: "#34c759"
        }
        Symbol {
            id: warning
            anchors.fill: parent
            visible: parent.state === "error"
            name: "exclamationmark.triangle.fill"
            color: "#ff9500"
            HoverHandler { id: warningHover }
            ToolTip.visible: warningHover.hovered
            ToolTip.text: row.rowState ? row.rowState.errorMessage : ""
        }
    }
}
