/*
 * Switches bold on and off in the editor's document and keeps a flag in step with the caret or
 * selection. With a selection the switch changes the characters at once; without one the choice
 * waits in m_typingBold until text is inserted or the caret moves away. The editor's signals lead
 * to selectionMoved, which drops an outdated choice before the flag is worked out again.
 */
#include "RichTextEditorController.h"

#include "BoldTextDocument.h"

#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtQuick/QQuickTextDocument>

#include <algorithm>

namespace quorvel {

RichTextEditorController::RichTextEditorController(QObject *parent)
    : QObject(parent)
{
}

void RichTextEditorController::setEditor(QQuickItem *editor)
{
    if (m_editor == editor)
        return;
    if (m_editor)
        m_editor->disconnect(this);
    m_editor = editor;
    m_typingBold.reset();
    if (editor) {
        // Connected by name at run time, because QQuickItem itself does not declare these signals.
        connect(editor, SIGNAL(cursorPositionChanged()), this, SLOT(selectionMoved()));
        connect(editor, SIGNAL(selectionStartChanged()), this, SLOT(selectionMoved()));
        connect(editor, SIGNAL(selectionEndChanged()), this, SLOT(selectionMoved()));
        connect(editor, SIGNAL(textChanged()), this, SLOT(selectionMoved()));
        connect(editor, &QObject::destroyed, this, [this] { refreshBoldState(); });
    }
    Q_EMIT editorChanged();
    refreshBoldState();
}

QTextDocument *RichTextEditorController::document() const
{
    if (!m_editor)
        return nullptr;
    auto *quickDocument = m_editor->property("textDocument").value<QQuickTextDocument *>();
    return quickDocument ? quickDocument->textDocument() : nullptr;
}

QTextCharFormat RichTextEditorController::caretFormat() const
{
    QTextDocument *doc = document();
    if (!doc)
        return {};
    QTextCursor cursor(doc);
    // characterCount includes the final paragraph separator, so "abc" counts 4 and its last caret
    // position is 3.
    cursor.setPosition(std::clamp(m_editor->property("cursorPosition").toInt(), 0, doc->characterCount() - 1));
    return cursor.charFormat();
}

bool RichTextEditorController::isSelectionBold() const
{
    QTextDocument *doc = document();
    if (!doc)
        return false;
    const int start = m_editor->property("selectionStart").toInt();
    const int end = m_editor->property("selectionEnd").toInt();
    const int length = doc->characterCount() - 1;
    if (start < end && end <= length) {
        QTextCursor cursor(doc);
        // A cursor's charFormat describes the character before it, so the selection 2 to 4 is
        // tested at positions 3 and 4. Paragraph breaks are skipped and cannot make a bold
        // selection count as plain.
        for (int position = start + 1; position <= end; ++position) {
            if (doc->characterAt(position - 1) == QChar::ParagraphSeparator)
                continue;
            cursor.setPosition(position);
            if (!isBoldFormat(cursor.charFormat()))
                return false;
        }
        return true;
    }
    if (m_typingBold)
        return *m_typingBold;
    return isBoldFormat(caretFormat());
}

void RichTextEditorController::refreshBoldState()
{
    const bool bold = isSelectionBold();
    if (bold == m_boldActive)
        return;
    m_boldActive = bold;
    Q_EMIT isBoldActiveChanged();
}

void RichTextEditorController::selectionMoved()
{
    // A text change that leaves the caret at m_typingAt keeps the choice. While insertPlainText
    // runs, its own caret moves must not clear it.
    if (!m_inserting && m_typingBold && m_editor && m_editor->property("cursorPosition").toInt() != m_typingAt)
        m_typingBold.reset();
    refreshBoldState();
}

void RichTextEditorController::toggleBold()
{
    QTextDocument *doc = document();
    if (!doc)
        return;
    m_editor->forceActiveFocus();
    // Read before anything changes: a partly bold selection counts as not bold, so the first
    // switch makes all of it bold.
    const bool bold = !isSelectionBold();
    const int start = m_editor->property("selectionStart").toInt();
    const int end = m_editor->property("selectionEnd").toInt();
    if (start < end) {
        QTextCursor cursor(doc);
        cursor.setPosition(start);
        cursor.setPosition(std::min(end, doc->characterCount() - 1), QTextCursor::KeepAnchor);
        // Holds nothing but the weight, so merging it leaves colour, family and other attributes
        // as they were.
        QTextCharFormat change;
        change.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        cursor.mergeCharFormat(change);
    } else {
        m_typingBold = bold;
        m_typingAt = m_editor->property("cursorPosition").toInt();
    }
    refreshBoldState();
}

bool RichTextEditorController::insertPlainText(const QString &text)
{
    QTextDocument *doc = document();
    if (!doc)
        return false;
    const int length = doc->characterCount() - 1;
    const int start = std::clamp(m_editor->property("selectionStart").toInt(), 0, length);
    const int end = std::clamp(m_editor->property("selectionEnd").toInt(), start, length);
    QTextCursor cursor(doc);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // Replacing text takes the format of the first replaced character, found by placing a cursor
    // just after it; with no selection the caret's format is used.
    QTextCharFormat format = start < end ? [&] {
        QTextCursor first(doc);
        first.setPosition(start + 1);
        return first.charFormat();
    }()
                                         : caretFormat();
    // A waiting choice wins over the surrounding style. Otherwise the weight is still written out,
    // so a format without one becomes normal.
    if (m_typingBold)
        format = withBold(format, *m_typingBold);
    else
        format = withBold(format, isBoldFormat(format));
    m_inserting = true;
    cursor.insertText(text, format);
    m_editor->setProperty("cursorPosition", cursor.position());
    m_inserting = false;
    m_typingBold.reset();
    refreshBoldState();
    return true;
}

bool RichTextEditorController::typeText(const QString &text)
{
    // False leaves the key to the caller. Only the first character is tested, which keeps control
    // characters such as backspace out of the document.
    if (!m_typingBold || text.isEmpty() || !text.at(0).isPrint())
        return false;
    return insertPlainText(text);
}

} // namespace quorvel
