#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqml.h>
#include <QtQuick/QQuickItem>

#include <optional>

class QTextCharFormat;
class QTextDocument;

namespace quorvel {

// Links the note body editor (a TextArea whose document holds bold and plain text) to the bold button.
// One per note page; the editor registers itself, the button calls toggleBold and shows isBoldActive.
class RichTextEditorController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *editor READ editor WRITE setEditor NOTIFY editorChanged)
    Q_PROPERTY(bool isBoldActive READ isBoldActive NOTIFY isBoldActiveChanged)

public:
    explicit RichTextEditorController(QObject *parent = nullptr);

    QQuickItem *editor() const { return m_editor; }
    void setEditor(QQuickItem *editor);
    bool isBoldActive() const { return m_boldActive; }

    // A selection counts as bold when all of its characters are; an empty one follows the style that
    // text typed at the caret takes.
    bool isSelectionBold() const;

    Q_INVOKABLE void toggleBold();
    Q_INVOKABLE void refreshBoldState();
    // Typed characters, pasted or dropped text: inserted as plain characters in the caret's style,
    // replacing the selection. Returns false when there is no editor.
    Q_INVOKABLE bool insertPlainText(const QString &text);
    // Keys the editor sees first: printable text goes in through insertPlainText while a bold switch at
    // an empty selection waits for its first character.
    Q_INVOKABLE bool typeText(const QString &text);

Q_SIGNALS:
    void editorChanged();
    void isBoldActiveChanged();

private Q_SLOTS:
    void selectionMoved();

private:
    QTextDocument *document() const;
    QTextCharFormat caretFormat() const;

    QPointer<QQuickItem> m_editor;
    bool m_boldActive = false;
    // The style chosen with the button at an empty selection, until the caret moves or text is typed.
    std::optional<bool> m_typingBold;
    int m_typingAt = -1;
    bool m_inserting = false;
};

} // namespace quorvel
