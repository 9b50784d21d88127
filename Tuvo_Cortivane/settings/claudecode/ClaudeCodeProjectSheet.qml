import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings

// Adds or edits one Claude Code project: the name the user says, other names, the default branch.
Pane {
    id: sheet
    property ClaudeCodeProjectSheetState sheetState

    objectName: "claudeCodeProjectSheet"
    implicitWidth: 460
    padding: 16

    GridLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        columns: 2
        columnSpacing: 12
        rowSpacing: 8
        enabled: sheet.sheetState !== null

        Label { text: "Name you say" }
        TextField {
            objectName: "nameField"
            Layout.fillWidth: true
            text: sheet.sheetState ? sheet.sheetState.name : ""
            onTextEdited: sheet.sheetState.name = text
        }
        Label { text: "Other names, comma separated" }
        TextField {
            Layout.fillWidth: true
            text: sheet.sheetState ? sheet.sheetState.aliasText : ""
            onTextEdited: sheet.sheetState.aliasText = text
        }
        Label { text: "Default branch" }
        TextField {
            Layout.fillWidth: true
            text: sheet.sheetState ? sheet.sheetState.defaultBranch : ""
            onTextEdited: sheet.sheetState.defaultBranch = text
        }
        Label {
            Layout.columnSpan: 2
            text: sheet.sheetState ? sheet.sheetState.branchError : ""
            visible: text !== ""
            color: Palette.destructive
            font.pixelSize: 11
        }
        Label { text: "Folder" }
        Label {
            Layout.fillWidth: true
            text: sheet.sheetState ? sheet.sheetState.repoPath : ""
            elide: Text.ElideMiddle
            color: Palette.tertiaryText
        }

        RowLayout {
            Layout.columnSpan: 2
            Layout.topMargin: 8
            Button {
                text: "Remove"
                visible: sheet.sheetState !== null && !sheet.sheetState.isNew
                palette.buttonText: Palette.destructive
                onClicked: sheet.sheetState.remove()
            }
            Item { Layout.fillWidth: true }
            Button { text: "Cancel"; onClicked: sheet.sheetState.cancel() }
            ProminentButton {
                objectName: "confirmButton"
                text: sheet.sheetState ? sheet.sheetState.confirmTitle : ""
                highlighted: true
                enabled: sheet.sheetState !== null && sheet.sheetState.canCommit
                onClicked: sheet.sheetState.commit()
            }
        }
    }
}
