import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// The source tab of a note page: a link note's card with the user's own words and later additions, a
// meeting's speaker turns, a status line while the text is produced, a message when a recording ended
// without a transcript, or the note's text.
Column {
    id: root
    property var page
    property MacMeetingModel meeting: null
    property MacNotePlayer player: null
    // The page's scroll view, which the long texts follow.
    property Flickable viewport: null
    readonly property MacNoteTranscriptTabState tabState: transcriptTab

    MacNoteTranscriptTabState {
        id: transcriptTab
        page: root.page
        meeting: root.meeting
        player: root.player
    }

    spacing: 18

    component SourceText: TextEdit {
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: 14
        color: Palette.text
        selectionColor: Palette.selection
    }

    // A link note.
    Loader {
        width: root.width
        active: transcriptTab.content === "link"
        visible: active
        sourceComponent: EntrySourceLinkSection {
            page: root.page
        }
    }
    Column {
        objectName: "transcriptYourNote"
        visible: transcriptTab.content === "link" && transcriptTab.sharedNote.length > 0
        width: root.width
        spacing: 6
        MacNoteSectionLabel {
            text: qsTr("Your note")
        }
        SourceText {
            objectName: "transcriptYourNoteText"
            width: parent.width
            text: transcriptTab.sharedNote
        }
    }
    Column {
        objectName: "transcriptAdded"
        visible: transcriptTab.content === "link" && transcriptTab.additions.length > 0
        width: root.width
        spacing: 6
        MacNoteSectionLabel {
            text: qsTr("Added")
        }
        Column {
            width: parent.width
            spacing: 12
            Repeater {
                model: transcriptTab.additions
                delegate: SourceText {
                    required property string modelData
                    required property int index
                    objectName: "transcriptAddition" + index
                    width: root.width
                    text: modelData
                }
            }
        }
    }

    // A meeting with speaker turns.
    MacMeetingTranscript {
        objectName: "transcriptMeeting"
        visible: transcriptTab.content === "meeting"
        width: root.width
        height: visible ? contentHeight : 0
        interactive: false
        transcript: transcriptTab.transcript
    }

    MacNoteStatusLine {
        objectName: "transcriptStatus"
        visible: transcriptTab.content === "producing"
        width: root.width
        text: transcriptTab.statusText
    }

    Label {
        objectName: "transcriptNone"
        visible: transcriptTab.content === "noTranscript"
        width: root.width
        text: qsTr("There's no transcript for this recording.")
        font.pixelSize: 14
        color: Palette.secondaryText
        wrapMode: Text.Wrap
    }

    MacNotePageText {
        objectName: "transcriptText"
        visible: transcriptTab.content === "text"
        width: root.width
        text: visible ? transcriptTab.sourceText : ""
        reflow: transcriptTab.reflow
        viewport: root.viewport
    }
}
