import TuvoCortivane.Notes
import TuvoCortivane.Ask
import QtQuick
import QtQuick.Layouts

// The coding agent's report under its byline. The Markdown is the report's safe form: nothing in it is
// a link.
ColumnLayout {
    id: root
    property string byline
    property string markdown
    spacing: 10

    MacNoteSectionLabel { objectName: "reportByline"; text: root.byline }
    SummaryMarkdownView {
        objectName: "reportMarkdown"
        Layout.fillWidth: true
        summary: root.markdown
        style: "answer"
    }
}
