import QtQuick
import TuvoCortivane

// A long text (a note's own text, a transcript) as selectable paragraphs 12 px apart, optionally cut
// at sentence boundaries. Rows are built as they come into view when the list itself scrolls; inside
// a page that scrolls, it is as tall as its content.
ListView {
    id: root
    property string text
    property bool reflow: false

    SystemPalette { id: systemPalette }

    model: NotePageFormat.paragraphs(root.text, root.reflow)
    spacing: 12
    interactive: false
    implicitHeight: contentHeight
    boundsBehavior: Flickable.StopAtBounds

    delegate: TextEdit {
        id: paragraph
        required property string modelData
        required property int index
        objectName: "pageTextParagraph" + index
        width: ListView.view.width
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: 14
        color: systemPalette.text
        selectionColor: systemPalette.highlight
        selectedTextColor: systemPalette.highlightedText

        // Sets the text with 4 px between its lines.
        TextEditorSync {
            editor: paragraph
            lineSpacing: 4
            text: paragraph.modelData
        }
    }
}
