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
    // Set while the note is stalled in processing.
    property string stallText
    property MacMeetingModel meeting: null
    property MacNotePlayer player: null
    // The page's scroll view, which the long texts follow.
    property Flickable viewport: null
    readonly property MacNoteTranscriptTabState tabState: transcriptTab
    // The long list that scrolls the page, while one shows.
    readonly property Flickable scroller: meetingCase.item ? meetingCase.item.scroller
                                        : textCase.item ? textCase.item.scroller : null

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

    // Each case is built only while it is the one shown: a hidden text editor would still lay out its
    // whole text, and a hidden list would build its rows.

    // A link note.
    Loader {
        width: root.width
        active: transcriptTab.content === "link"
        visible: active
        sourceComponent: Column {
            spacing: 18
            EntrySourceLinkSection {
                width: parent.width
                page: root.page
            }
            Column {
                objectName: "transcriptYourNote"
                visible: transcriptTab.sharedNote.length > 0
                width: parent.width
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
                visible: transcriptTab.additions.length > 0
                width: parent.width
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
        }
    }

    // A meeting with speaker turns.
    Loader {
        id: meetingCase
        width: root.width
        active: transcriptTab.content === "meeting"
        visible: active
        sourceComponent: MacMeetingTranscript {
            objectName: "transcriptMeeting"
            width: root.width
            viewport: root.viewport
            transcript: transcriptTab.transcript
        }
    }

    Loader {
        width: root.width
        active: transcriptTab.content === "producing"
        visible: active
        sourceComponent: MacNoteStatusLine {
            objectName: "transcriptStatus"
            width: root.width
            still: root.stallText !== ""
            text: still ? root.stallText : transcriptTab.statusText
        }
    }

    Loader {
        width: root.width
        active: transcriptTab.content === "noTranscript"
        visible: active
        sourceComponent: Label {
            objectName: "transcriptNone"
            width: root.width
            text: qsTr("There's no transcript for this recording.")
            font.pixelSize: 14
            color: Palette.secondaryText
            wrapMode: Text.Wrap
        }
    }

    Loader {
        id: textCase
        width: root.width
        active: transcriptTab.content === "text"
        visible: active
        sourceComponent: MacNotePageText {
            objectName: "transcriptText"
            width: root.width
            text: transcriptTab.sourceText
            reflow: transcriptTab.reflow
            viewport: root.viewport
        }
    }
}
