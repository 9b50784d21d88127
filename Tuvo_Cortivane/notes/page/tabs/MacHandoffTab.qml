import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The hand-off brief of a note: the owner edits it, sends it to an AI and reads the report that came
// back; anyone else reads the brief only.
ColumnLayout {
    id: root
    property var page
    readonly property MacHandoffTabState tabState: tab

    MacHandoffTabState {
        id: tab
        page: root.page
    }
    Component.onCompleted: tab.appeared()

    // What the tab draws, for a running note-page demonstration; takes no room in the column.
    Loader {
        visible: false
        active: tab.demoRunning
        sourceComponent: HandoffDemoReporter { tab: root.tabState }
    }

    spacing: 28

    MacPlainTextEditor {
        objectName: "handoffEditor"
        visible: tab.isOwner
        Layout.fillWidth: true
        accessibleLabel: "Hand-off brief"
        boundText: tab.brief
        onEdited: text => tab.brief = text
    }
    TextEdit {
        objectName: "handoffText"
        visible: !tab.isOwner
        Layout.fillWidth: true
        text: tab.brief
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: 14
        color: Palette.text
        selectionColor: Palette.selection
    }

    component SendButton: AbstractButton {
        id: sendButton
        property string symbol
        property string tip
        hoverEnabled: true
        leftPadding: 12; rightPadding: 12; topPadding: 6; bottomPadding: 6
        opacity: enabled ? 1 : 0.4
        ToolTip.visible: hovered
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: tip
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
        background: ChipBackground {}
        contentItem: Row {
            spacing: 6
            Symbol { name: sendButton.symbol; size: 13; color: Palette.text; anchors.verticalCenter: parent.verticalCenter }
            Label { text: sendButton.text; font.pixelSize: 13; color: Palette.text }
        }
    }

    RowLayout {
        objectName: "handoffSendRow"
        visible: tab.isOwner
        enabled: tab.canSend
        spacing: 10
        Label { text: "Send to your AI"; font.pixelSize: 13; font.weight: Font.Medium; color: Palette.secondaryText }
        SendButton {
            objectName: "handoffCopy"
            text: "Copy as prompt"
            symbol: "doc.on.doc"
            tip: "Copy the brief and this note's id, to paste into any AI"
            onClicked: tab.copyAsPrompt()
        }
        SendButton {
            objectName: "handoffClaude"
            text: "Open in Claude Code"
            symbol: "terminal"
            tip: "Start Claude Code on this hand-off. It reads the brief through its Tuvo connector."
            onClicked: tab.openInClaudeCode()
        }
        Item { Layout.fillWidth: true }
    }

    MacHandoffReportSection {
        objectName: "handoffReport"
        visible: tab.isOwner && tab.hasReport
        Layout.fillWidth: true
        byline: tab.byline
        markdown: tab.reportMarkdown
    }
    Label {
        objectName: "handoffPlaceholder"
        visible: tab.isOwner && !tab.hasReport
        Layout.fillWidth: true
        text: "When your AI reports back, its report shows here."
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: Palette.secondaryText
    }
}
