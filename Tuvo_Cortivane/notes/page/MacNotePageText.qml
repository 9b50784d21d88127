import QtQuick
import TuvoCortivane.Notes

// A long text (a note's own text, a transcript) as selectable paragraphs 12 px apart, optionally cut
// at sentence boundaries. Only the paragraphs in view are built: the text scrolls itself, or, inside a
// page that scrolls (`viewport`), it is as tall as its content and its list follows the page's visible
// area, so a two-hour transcript opens as fast as a short one. A long text not cut before shows its
// beginning first; its other paragraphs follow once cut away from the window's thread.
Item {
    id: root
    property string text
    property bool reflow: false
    // The page that scrolls this text; without one the text scrolls itself.
    property Flickable viewport: null
    readonly property alias count: list.count

    implicitHeight: list.contentHeight

    SystemPalette { id: systemPalette }

    // Where this text's top sits in the page's content; read again whenever the page scrolls.
    function topInPage() {
        return root.viewport && root.viewport.contentItem ? root.mapToItem(root.viewport.contentItem, 0, 0).y : 0
    }

    ListView {
        id: list
        readonly property real shown: root.viewport
            ? Math.max(0, Math.min(root.height, root.viewport.height)) : root.height
        // Only the paragraphs in view are built: the list stands there and scrolls to the same place.
        readonly property real offset: root.viewport
            ? Math.max(0, Math.min(root.height - shown, root.viewport.contentY - root.topInPage())) : 0

        width: root.width
        height: shown
        y: offset
        interactive: root.viewport === null
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: NotePageParagraphModel {
            id: paragraphs
            text: root.text
            reflow: root.reflow
            // The rest of a long text waits for the frame that shows its beginning.
            holdRest: true
        }

        Connections {
            target: paragraphs.holdRest ? root.Window.window : null
            function onFrameSwapped() { paragraphs.holdRest = false }
        }
        spacing: 12

        Binding on contentY {
            when: root.viewport !== null
            value: list.originY + list.offset
        }

        delegate: TextEdit {
            id: paragraph
            required property string paragraphText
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
                text: paragraph.paragraphText
            }
        }
    }
}
