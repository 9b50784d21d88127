import QtQuick
import TuvoCortivane.Notes

// A note's editable title: a large serif title that wraps, never takes a line break (each run of line
// breaks or tabs becomes one space), commits on Return, gives up the keyboard on Escape, and moves to
// the neighbouring controls on Tab and Shift-Tab. Shows its placeholder while empty and is as tall as
// its text, or as the placeholder while the text is empty.
FocusScope {
    id: root
    property string placeholder
    property alias boundText: sync.text
    property alias text: editor.text
    property alias cursorPosition: editor.cursorPosition
    property alias selectedText: editor.selectedText
    property alias font: editor.font
    property alias editor: editor
    signal edited(string text)
    signal commit()

    function insert(position, text) {
        editor.insert(position, text)
    }

    SystemPalette { id: systemPalette }

    readonly property real oneLine: Math.ceil(fontMetrics.lineSpacing)
    activeFocusOnTab: true
    implicitWidth: 320
    implicitHeight: editor.length > 0 ? Math.max(editor.contentHeight, oneLine)
                                      : Math.max(placeholder.length > 0 ? placeholderText.implicitHeight : 0, oneLine)
    Accessible.name: qsTr("Title")
    Accessible.role: Accessible.EditableText

    FontMetrics {
        id: fontMetrics
        font: editor.font
    }

    TextEditorSync {
        id: sync
        editor: editor
        singleLine: true
        onEdited: text => root.edited(text)
        // Read from the clipboard after the key: only into the title that still has the keys.
        onPasteReady: text => {
            if (editor.activeFocus)
                root.paste(text)
        }
    }

    Text {
        id: placeholderText
        objectName: "titlePlaceholder"
        width: root.width
        visible: editor.length === 0 && root.placeholder.length > 0
        text: root.placeholder
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: editor.font
        color: Qt.rgba(systemPalette.text.r, systemPalette.text.g, systemPalette.text.b, 0.35)
    }

    TextEdit {
        id: editor
        objectName: "titleText"
        // How the note page demonstrations find the title editor.
        readonly property string probeRole: "titleEditor"
        anchors.fill: parent
        focus: true
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        padding: 0
        font.family: "Noto Serif"
        font.pixelSize: 28
        font.weight: Font.DemiBold
        color: systemPalette.text
        selectionColor: systemPalette.highlight
        selectedTextColor: systemPalette.highlightedText

        Keys.onPressed: event => {
            if (event.matches(StandardKey.Paste)) {
                sync.requestPaste()
                event.accepted = true
            }
        }
        Keys.onReturnPressed: root.commitAndLeave()
        Keys.onEnterPressed: root.commitAndLeave()
        Keys.onEscapePressed: root.focus = false
        Keys.onTabPressed: root.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: root.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
    }

    // Plain text in place of the selection, its line breaks turned to spaces.
    function paste(plainText) {
        const pasted = sync.replacingLineBreaks(plainText)
        if (editor.selectionStart !== editor.selectionEnd)
            editor.remove(editor.selectionStart, editor.selectionEnd)
        const at = editor.cursorPosition
        editor.insert(at, pasted)
        editor.cursorPosition = at + pasted.length
    }

    function commitAndLeave() {
        root.commit()
        root.focus = false
    }
}
