import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The tab of one generated extra of a note: a status line while it is written, then the owner's editor,
// the read-only text, the audio summary's play row, or the hand-off tab.
Item {
    id: root
    property var page
    // "linkedIn", "email", "listen" or "handoff".
    property string kind
    readonly property MacArtifactTabState tabState: tab

    MacArtifactTabState {
        id: tab
        page: root.page
        kind: root.kind
    }

    implicitHeight: content.implicitHeight
    implicitWidth: content.implicitWidth

    ColumnLayout {
        id: content
        width: root.width
        spacing: 0

        MacNoteStatusLine {
            objectName: "artifactStatus"
            visible: tab.content === "status"
            Layout.fillWidth: true
            text: tab.statusText
        }
        MacPlainTextEditor {
            objectName: "artifactEditor"
            visible: tab.content === "editor"
            Layout.fillWidth: true
            accessibleLabel: tab.editorLabel
            boundText: tab.text
            onEdited: text => tab.text = text
        }
        TextEdit {
            objectName: "artifactText"
            visible: tab.content === "text"
            Layout.fillWidth: true
            text: tab.text
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: 14
            color: Palette.text
            selectionColor: Palette.selection
        }
        AbstractButton {
            objectName: "audioSummaryRow"
            visible: tab.content === "audio"
            Layout.fillWidth: true
            hoverEnabled: true
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            onClicked: tab.toggleAudioSummary()
            ToolTip.visible: hovered
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: tab.audioTip
            Accessible.name: "Audio summary"
            contentItem: RowLayout {
                spacing: 14
                Symbol { name: tab.audioSymbol; size: 36; color: Palette.accent }
                ColumnLayout {
                    spacing: 2
                    Label { text: "Audio summary"; font.pixelSize: 15; font.weight: Font.DemiBold; color: Palette.text }
                    Label { objectName: "audioSubtitle"; text: tab.audioSubtitle; font.pixelSize: 13; color: Palette.secondaryText }
                }
                Item { Layout.fillWidth: true }
            }
        }
        Loader {
            objectName: "artifactHandoff"
            active: tab.content === "handoff"
            visible: active
            Layout.fillWidth: true
            sourceComponent: MacHandoffTab { page: root.page }
        }
    }
}
