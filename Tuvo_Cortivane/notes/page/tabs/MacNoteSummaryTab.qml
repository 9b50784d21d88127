import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Ask
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The summary tab of a note page: the language switch when the note has translations, the summary (or
// what the backend is doing, or the note's own text), a meeting's key decisions, the note's attachments
// and captured note, and the linked-notes footer.
Column {
    id: root
    property var page
    property MacMeetingModel meeting: null
    // The page's scroll view, which a long text of the note scrolls.
    property Flickable viewport: null
    // Set while the note is stalled in processing: said in place of the step.
    property string stallText
    readonly property MacNoteSummaryTabState tabState: summaryTab
    // The long text that scrolls the page, while it shows.
    readonly property alias scroller: rawText.scroller

    MacNoteSummaryTabState {
        id: summaryTab
        page: root.page
        meeting: root.meeting
    }

    spacing: 20

    component LanguageButton: AbstractButton {
        id: languageButton
        property bool selected: false
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.selected: selected
        contentItem: Label {
            text: languageButton.text
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: languageButton.selected ? Font.DemiBold : Font.Normal
            color: languageButton.selected ? Palette.text : Palette.secondaryText
        }
    }

    Row {
        objectName: "summaryLanguages"
        visible: summaryTab.languages.length > 0
        spacing: 16

        Symbol {
            name: "globe"
            size: 11
            color: Palette.tertiaryText
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }

        LanguageButton {
            objectName: "summaryLanguageOriginal"
            text: qsTr("Original")
            selected: summaryTab.originalSelected
            onClicked: summaryTab.selectLanguage("")
        }
        Repeater {
            model: summaryTab.languages
            delegate: LanguageButton {
                required property var modelData
                required property int index
                objectName: "summaryLanguage" + index
                text: modelData.displayName
                selected: modelData.selected
                onClicked: summaryTab.selectLanguage(modelData.key)
            }
        }
    }

    MacNoteStatusLine {
        objectName: "summaryStatus"
        visible: summaryTab.content === "translating"
                 || summaryTab.content === "status"
        width: root.width
        readonly property bool stalled: summaryTab.content === "status" && root.stallText !== ""
        still: stalled
        text: stalled ? root.stallText : summaryTab.statusText
    }

    // A new language builds a new view instead of updating the old one.
    Repeater {
        model: summaryTab.content === "summary" ? [summaryTab.summaryIdentity] : []
        delegate: SummaryMarkdownView {
            objectName: "summaryMarkdown"
            width: root.width
            summary: summaryTab.summaryText
            style: "summary"
        }
    }

    MacNotePageText {
        id: rawText
        objectName: "summaryRawText"
        visible: summaryTab.content === "rawText"
        width: root.width
        text: visible ? summaryTab.rawText : ""
        reflow: false
        viewport: root.viewport
        // Under the tab's other controls, which take their own clicks over the list.
        z: -1
    }

    Column {
        objectName: "summaryKeyDecisions"
        visible: summaryTab.keyDecisions.length > 0
        width: root.width
        spacing: 8

        MacNoteSectionLabel {
            text: qsTr("Key decisions")
        }
        Repeater {
            model: summaryTab.keyDecisions
            delegate: RowLayout {
                required property string modelData
                required property int index
                width: root.width
                spacing: 8
                Label {
                    Layout.alignment: Qt.AlignTop
                    text: "•"
                    color: Palette.accent
                    font.pixelSize: 14
                }
                Label {
                    objectName: "summaryDecision" + index
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: Palette.text
                }
            }
        }
    }

    EntryImageAttachmentsSection {
        width: root.width
        page: root.page
    }
    Loader {
        objectName: "summaryCaptureNote"
        width: root.width
        active: summaryTab.isOwner
        visible: active
        sourceComponent: EntryCaptureNoteSection {
            page: root.page
        }
    }
    EntryDocumentAttachmentsSection {
        width: root.width
        page: root.page
    }
    EntryLinkAttachmentsSection {
        width: root.width
        page: root.page
    }
    MacNoteFooter {
        width: root.width
        page: root.page
    }
}
