import QtQuick
import TuvoCortivane.Notes

// A long text (a note's own text, a transcript) as selectable paragraphs 12 px apart, optionally cut
// at sentence boundaries. Only the paragraphs in view are built: the text scrolls itself, or, inside a
// page that scrolls (`viewport`), it is the page's scroller, as tall as the page's view, so a two-hour
// transcript opens as fast as a short one. A long text not cut before shows its
// beginning first; its other paragraphs follow once cut away from the window's thread. The first frame
// lays out only the paragraphs in view; those of the next screen are built after it.
Item {
    id: root
    property string text
    property bool reflow: false
    // The page that scrolls this text; without one the text scrolls itself.
    property Flickable viewport: null
    readonly property alias count: list.count
    readonly property alias scroller: list.scroller
    readonly property int pixelSize: 14

    implicitHeight: list.placeHeight
    // The height of a screen of this text: the page's view, or the window's.
    readonly property real screen: root.viewport ? root.viewport.height : root.Window.height
    // Set once the window has drawn this text.
    property bool drawn: false

    SystemPalette { id: systemPalette }

    NotePageList {
        id: list
        page: root.viewport
        // Nothing beyond the view before the first frame, a screen beyond it after.
        cacheBuffer: root.drawn ? Math.max(1, Math.ceil(root.screen)) : 0
        model: NotePageParagraphModel {
            id: paragraphs
            text: root.text
            reflow: root.reflow
            viewSize: Qt.size(root.width, root.screen)
            pixelSize: root.pixelSize
            // The rest of a long text waits for the frame that shows its beginning.
            holdRest: !root.drawn
        }

        Connections {
            target: root.drawn ? null : root.Window.window
            // After the frame's own work, not inside it.
            function onFrameSwapped() { Qt.callLater(() => root.drawn = true) }
        }
        spacing: 12

        delegate: TextEdit {
            id: paragraph
            required property string paragraphText
            required property int index
            objectName: "pageTextParagraph" + index
            x: list.inset
            width: list.rowWidth
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: root.pixelSize
            color: systemPalette.text
            selectionColor: systemPalette.highlight
            selectedTextColor: systemPalette.highlightedText

            // The text arrives once the editor is made, so it is laid out once, at the list's width.
            property bool made: false
            Component.onCompleted: made = true

            // Sets the text with 4 px between its lines.
            TextEditorSync {
                editor: paragraph
                lineSpacing: 4
                text: paragraph.made ? paragraph.paragraphText : ""
            }
        }
    }
}
