/*
 * Carries text both ways between an owner and an editor. User edits arrive in editorTextChanged
 * and go out through edited; the owner's changes arrive in setText and go into the editor through
 * replaceFromOutside. m_current holds the text both sides last agreed on, so an edit the owner
 * hands back is not written again, and m_applying mutes the editor's change signal while this
 * class itself writes.
 */
#include "TextEditorSync.h"

#include "BoldTextDocument.h"
#include "TextInsertionService.h"
#include "support/FireAndForget.h"

#include <QtGui/QTextBlockFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtQuick/QQuickTextDocument>

#include <algorithm>

namespace quorvel {

TextEditorSync::TextEditorSync(QObject *parent)
    : QObject(parent)
{
}

void TextEditorSync::setEditor(QQuickItem *editor)
{
    if (m_editor == editor)
        return;
    if (m_editor)
        m_editor->disconnect(this);
    m_editor = editor;
    if (editor) {
        connect(editor, SIGNAL(textChanged()), this, SLOT(editorTextChanged()));
        // A new editor starts with the owner's text; whatever it held before is overwritten and
        // not reported as an edit.
        replaceFromOutside(m_text);
    }
    Q_EMIT editorChanged();
}

void TextEditorSync::setText(const QString &text)
{
    if (m_text != text) {
        m_text = text;
        Q_EMIT textChanged();
    }
    // Compared with m_current, not m_text: when the owner stores an edit and sets the same text
    // again, the editor is left alone and the caret stays where the user is typing.
    if (m_editor && text != m_current)
        replaceFromOutside(text);
}

void TextEditorSync::setSingleLine(bool value)
{
    if (m_singleLine == value)
        return;
    m_singleLine = value;
    Q_EMIT singleLineChanged();
}

void TextEditorSync::setLineSpacing(qreal value)
{
    if (m_lineSpacing == value)
        return;
    m_lineSpacing = value;
    Q_EMIT lineSpacingChanged();
}

void TextEditorSync::setBoldMarkdown(bool value)
{
    if (m_boldMarkdown == value)
        return;
    m_boldMarkdown = value;
    Q_EMIT boldMarkdownChanged();
    // The same owner text has to be shown again, because its "**" marks now become formats or
    // literal stars.
    if (m_editor)
        replaceFromOutside(m_text);
}

bool TextEditorSync::isLineBreak(char32_t scalar)
{
    switch (scalar) {
    case 0x0A:
    case 0x0D:
    case 0x09:
    case 0x0B:
    case 0x0C:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

QString TextEditorSync::replacingLineBreaks(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool previousWasBreak = false;
    // Goes by code point so that surrogate pairs stay whole. "a\r\n\tb" becomes "a b", but a real
    // space next to a break is kept, so "a\n b" gets two spaces.
    for (const char32_t scalar : text.toUcs4()) {
        const bool isBreak = isLineBreak(scalar);
        if (!isBreak)
            result.append(QString::fromUcs4(&scalar, 1));
        else if (!previousWasBreak)
            result.append(QLatin1Char(' '));
        previousWasBreak = isBreak;
    }
    return result;
}

void TextEditorSync::requestPaste()
{
    fireAndForget(pasteWhenRead(QPointer(this)), QStringLiteral("TextEditorSync"));
}

QCoro::Task<> TextEditorSync::pasteWhenRead(QPointer<TextEditorSync> self)
{
    const QString text = co_await TextInsertionService::clipboardText();
    // The object may have been destroyed during the wait, so self is tested before any member is
    // read. Single-line mode is also read only now, as it stands when the text arrives.
    if (!self || text.isEmpty())
        co_return;
    Q_EMIT self->pasteReady(self->m_singleLine ? replacingLineBreaks(text) : text);
}

bool TextEditorSync::canUndo() const
{
    QTextDocument *doc = document();
    return doc && doc->isUndoAvailable();
}

QTextDocument *TextEditorSync::document() const
{
    if (!m_editor)
        return nullptr;
    auto *quickDocument = m_editor->property("textDocument").value<QQuickTextDocument *>();
    return quickDocument ? quickDocument->textDocument() : nullptr;
}

QString TextEditorSync::editorText() const
{
    if (!m_editor)
        return {};
    if (m_boldMarkdown)
        return boldMarkdownOf(document());
    return m_editor->property("text").toString();
}

void TextEditorSync::editorTextChanged()
{
    if (m_applying)
        return;
    // Done before the text is read, so the owner receives the version with spaces. The nested
    // change signals return early through m_applying.
    if (m_singleLine)
        removeLineBreaksInPlace();
    const QString text = editorText();
    if (text == m_current)
        return;
    // Set before the signals go out: a handler that calls setText with this text then finds it
    // already agreed on and causes no replacement.
    m_current = text;
    if (m_text != text) {
        m_text = text;
        Q_EMIT textChanged();
    }
    Q_EMIT edited(text);
}

void TextEditorSync::removeLineBreaksInPlace()
{
    QTextDocument *doc = document();
    if (!doc)
        return;
    // Document positions match the plain text's indexes (a paragraph break is one position).
    const QString plain = doc->toPlainText();
    QList<std::pair<qsizetype, qsizetype>> runs;
    for (qsizetype i = 0; i < plain.size();) {
        const char32_t scalar = plain.at(i).unicode();
        if (!isLineBreak(scalar) && plain.at(i) != QChar::ParagraphSeparator) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < plain.size() && (isLineBreak(plain.at(i).unicode()) || plain.at(i) == QChar::ParagraphSeparator))
            ++i;
        runs.append({start, i});
    }
    if (runs.isEmpty())
        return;
    m_applying = true;
    QTextCursor cursor(doc);
    // Joins the user's own edit, so a single undo takes back both the typed or pasted text and
    // this cleanup.
    cursor.joinPreviousEditBlock();
    // Goes from the last run to the first so that the earlier positions stay valid. In "a\n\nb\tc"
    // the runs are 1 to 3 and 4 to 5; replacing 4 to 5 first leaves 1 to 3 in place, and the
    // result is "a b c".
    for (auto it = runs.crbegin(); it != runs.crend(); ++it) {
        cursor.setPosition(int(it->first));
        cursor.setPosition(int(it->second), QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral(" "));
    }
    cursor.endEditBlock();
    m_applying = false;
}

void TextEditorSync::replaceFromOutside(const QString &text)
{
    // Taken before the text is replaced and clamped afterwards: a caret at 10 in a new text of
    // length 4 ends up at 4.
    const int caret = m_editor->property("selectionStart").toInt();
    m_applying = true;
    {
        // The new text and its line spacing in one edit, so the document is laid out once, not once
        // for the text and again for the spacing.
        QTextDocument *doc = document();
        QTextCursor edit = doc ? QTextCursor(doc) : QTextCursor();
        if (doc)
            edit.beginEditBlock();
        if (m_boldMarkdown)
            loadBoldMarkdown(doc, text);
        else
            m_editor->setProperty("text", text);
        applyLineSpacing();
        if (doc)
            edit.endEditBlock();
    }
    m_editor->setProperty("cursorPosition", std::min(caret, m_editor->property("length").toInt()));
    QMetaObject::invokeMethod(m_editor, "deselect");
    m_applying = false;
    // Otherwise an undo could bring back the text from before the replacement.
    if (QTextDocument *doc = document())
        doc->clearUndoRedoStacks();
    // Keeps the owner's exact spelling, even where the document would read back with other marks,
    // such as a closed pair for an open one.
    m_current = text;
}

void TextEditorSync::applyLineSpacing()
{
    QTextDocument *doc = document();
    // Zero or less means the document's spacing is left alone.
    if (!doc || m_lineSpacing <= 0)
        return;
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(format);
}

} // namespace quorvel
