import QtQuick
import TuvoCortivane.Notes

// A multi-line plain-text editor for generated texts edited in place: no chrome and no inner scrolling,
// as tall as its text (one line when empty), its own undo history, emptied when the text is replaced
// from outside. The owner binds `boundText` and stores what `edited` reports.
TextEdit {
    id: editor
    property string accessibleLabel
    // How the note page demonstrations find the plain editors.
    readonly property string probeRole: "plainEditor"
    property alias boundText: sync.text
    signal edited(string text)

    SystemPalette { id: systemPalette }

    TextEditorSync {
        id: sync
        editor: editor
        lineSpacing: 4
        onEdited: text => editor.edited(text)
    }

    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    selectByMouse: true
    persistentSelection: false
    padding: 0
    font.pixelSize: 14
    color: systemPalette.text
    selectionColor: systemPalette.highlight
    selectedTextColor: systemPalette.highlightedText
    Accessible.name: accessibleLabel
    Accessible.role: Accessible.EditableText
}
