#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqml.h>
#include <QtQuick/QQuickItem>
#include <qcoro/qcorotask.h>

class QTextDocument;

namespace quorvel {

// Keeps a QML TextEdit and its owner's text in step, as the note page's in-place editors need: every
// keystroke reaches the owner at once; a text replaced from outside is shown with the caret clamped to
// its end, nothing selected and an empty undo history; the same text set again changes nothing. In
// single-line mode (a title) every run of line breaks and tabs that reaches the text becomes one space.
// In bold-Markdown mode (the note body) the owner's text is Markdown whose only mark is "**", read from
// and written to the editor's document as bold and plain character formats.
class TextEditorSync : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *editor READ editor WRITE setEditor NOTIFY editorChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool singleLine READ singleLine WRITE setSingleLine NOTIFY singleLineChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
    Q_PROPERTY(bool boldMarkdown READ boldMarkdown WRITE setBoldMarkdown NOTIFY boldMarkdownChanged)

public:
    explicit TextEditorSync(QObject *parent = nullptr);

    QQuickItem *editor() const { return m_editor; }
    void setEditor(QQuickItem *editor);
    // The owner's copy; a value other than the one last agreed on is a replacement from outside.
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    bool singleLine() const { return m_singleLine; }
    void setSingleLine(bool value);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal value);
    bool boldMarkdown() const { return m_boldMarkdown; }
    void setBoldMarkdown(bool value);

    // Line feed, carriage return, tab, vertical tab, form feed, next line, line and paragraph separators.
    static bool isLineBreak(char32_t scalar);
    // Each run of line breaks becomes one space; nothing is trimmed.
    Q_INVOKABLE static QString replacingLineBreaks(const QString &text);
    // Reads the clipboard's plain text without waiting on the window's thread for the program that copied it,
    // then hands it to pasteReady, its line breaks replaced in single-line mode; nothing when there is none.
    Q_INVOKABLE void requestPaste();
    Q_INVOKABLE bool canUndo() const;

Q_SIGNALS:
    void editorChanged();
    void textChanged();
    void singleLineChanged();
    void lineSpacingChanged();
    void boldMarkdownChanged();
    // The user changed the text: the owner stores it.
    void edited(const QString &text);
    // What a paste the editor asked for inserts.
    void pasteReady(const QString &text);

private Q_SLOTS:
    void editorTextChanged();

private:
    // Parameters by value: the editor may go while the clipboard is read.
    static QCoro::Task<> pasteWhenRead(QPointer<TextEditorSync> self);
    void replaceFromOutside(const QString &text);
    void removeLineBreaksInPlace();
    void applyLineSpacing();
    QTextDocument *document() const;
    QString editorText() const;

    QPointer<QQuickItem> m_editor;
    QString m_text;
    QString m_current;
    bool m_singleLine = false;
    bool m_boldMarkdown = false;
    qreal m_lineSpacing = 0;
    bool m_applying = false;
};

} // namespace quorvel
