import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// The note body edited in place: bold and plain text over Markdown whose only mark is "**". Every change
// reaches the owner through `edited`; a body replaced from outside reloads with the caret clamped and
// an empty undo history. Pasted and dropped content arrives as plain text in the caret's style.
TextArea {
    id: editor
    property RichTextEditorController controller
    property alias boundText: sync.text
    signal edited(string text)

    TextEditorSync {
        id: sync
        editor: editor
        boldMarkdown: true
        onEdited: text => editor.edited(text)
        // Read from the clipboard after the key: only into the editor that still has the keys.
        onPasteReady: text => {
            if (editor.controller && editor.activeFocus)
                editor.controller.insertPlainText(text)
        }
    }

    Component.onCompleted: if (controller) controller.editor = editor
    onControllerChanged: if (controller) controller.editor = editor
    Component.onDestruction: if (controller && controller.editor === editor) controller.editor = null

    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    selectByMouse: true
    persistentSelection: true
    leftPadding: 10
    rightPadding: 10
    topPadding: 10
    bottomPadding: 10
    font.pixelSize: 15
    color: Palette.text
    background: null
    implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding)
    Accessible.name: qsTr("Note text")

    Keys.onPressed: event => {
        if (!controller)
            return
        if (event.matches(StandardKey.Paste) || (event.key === Qt.Key_Insert && event.modifiers === Qt.ShiftModifier)) {
            sync.requestPaste()
            event.accepted = true
        } else if (!(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
                   && controller.typeText(event.text)) {
            event.accepted = true
        }
    }

    DropArea {
        anchors.fill: parent
        onDropped: drop => {
            if (!drop.hasText || !editor.controller)
                return
            editor.cursorPosition = editor.positionAt(drop.x, drop.y)
            editor.controller.insertPlainText(drop.text)
            drop.acceptProposedAction()
        }
    }
}
