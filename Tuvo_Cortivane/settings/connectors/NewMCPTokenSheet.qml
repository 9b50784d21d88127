import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Components

// A new connector token, shown this once: the address, the token and the Claude Code command to copy.
Pane {
    id: sheet
    required property NewMCPTokenSheetState sheetState
    readonly property color secondary: Palette.secondaryText
    readonly property color brand: Palette.accent

    objectName: "newMCPTokenSheet"
    implicitWidth: 520
    padding: 24
    focus: true
    Keys.onReturnPressed: sheet.sheetState.dismiss()
    Keys.onEnterPressed: sheet.sheetState.dismiss()

    component ValueRow: RowLayout {
        id: valueRow
        property string value
        property int lineLimit: 0
        property bool copied
        property string rowName
        signal copyClicked()
        Layout.fillWidth: true
        spacing: 8
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: valueText.implicitHeight + 16
            radius: 6
            color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.1)
            TextEdit {
                id: valueText
                objectName: valueRow.rowName + "Value"
                x: 8
                y: 8
                width: parent.width - 16
                text: valueRow.value
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font.family: "monospace"
                font.pixelSize: 11
                color: palette.text
                clip: true
                height: valueRow.lineLimit > 0 ? Math.min(contentHeight, fontMetrics.lineSpacing * valueRow.lineLimit) : contentHeight
                FontMetrics { id: fontMetrics; font: valueText.font }
            }
        }
        Button {
            objectName: valueRow.rowName + "Copy"
            text: valueRow.copied ? "Copied" : "Copy"
            focusPolicy: Qt.NoFocus
            onClicked: valueRow.copyClicked()
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 16

        RowLayout {
            spacing: 8
            Symbol { name: "key.fill"; color: sheet.brand; size: 20 }
            Label { text: "Token created"; font.pixelSize: 20; font.weight: Font.DemiBold }
        }
        Label {
            Layout.fillWidth: true
            text: "Copy these values into your Claude client now — the token will never be shown again."
            color: sheet.secondary
            wrapMode: Text.WordWrap
        }
        RowLayout {
            objectName: "newTokenScopeLine"
            visible: sheet.sheetState.scope !== ""
            Layout.fillWidth: true
            spacing: 6
            Symbol { name: "lock"; color: sheet.brand }
            Label { Layout.fillWidth: true; text: sheet.sheetState.scopeLine; color: sheet.brand; wrapMode: Text.WordWrap }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label { text: "1. MCP Server URL"; font.weight: Font.Medium }
            ValueRow {
                rowName: "url"
                value: sheet.sheetState.serverURL
                copied: sheet.sheetState.urlCopied
                onCopyClicked: sheet.sheetState.copyURL()
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label { text: "2. Bearer Token"; font.weight: Font.Medium }
            ValueRow {
                rowName: "token"
                value: sheet.sheetState.rawToken
                lineLimit: 2
                copied: sheet.sheetState.tokenCopied
                onCopyClicked: sheet.sheetState.copyToken()
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label { text: "Or one command for Claude Code"; font.weight: Font.Medium }
            ValueRow {
                rowName: "command"
                value: sheet.sheetState.claudeCodeCommand
                lineLimit: 3
                copied: sheet.sheetState.commandCopied
                onCopyClicked: sheet.sheetState.copyCommand()
            }
            Label {
                Layout.fillWidth: true
                text: "claude.ai and Claude Desktop don't take a pasted token — add the same URL there and sign in with your Tuvo account."
                font.pixelSize: 11
                color: sheet.secondary
                wrapMode: Text.WordWrap
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            ProminentButton {
                objectName: "newTokenDone"
                text: "Done"
                highlighted: true
                onClicked: sheet.sheetState.dismiss()
            }
        }
    }
}
