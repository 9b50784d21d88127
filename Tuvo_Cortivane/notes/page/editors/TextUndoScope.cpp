/*
 * Follows the focused item of the window and clears the undo history of the documents edited there
 * when the scope is hidden, leaves the window or is destroyed. A document enters m_watched when
 * its field gets focus, and m_edited as well at its first undo command. Clearing empties both
 * lists and, while the scope is still shown in a window, starts again with the field that has
 * focus.
 */
#include "TextUndoScope.h"

#include <QtGui/QTextDocument>
#include <QtQuick/QQuickTextDocument>
#include <QtQuick/QQuickWindow>

namespace quorvel {

TextUndoScope::TextUndoScope(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

TextUndoScope::~TextUndoScope()
{
    QObject::disconnect(m_focus);
    // Must be null before the clearing call, which would otherwise start watching the focused
    // field again during destruction.
    m_window = nullptr;
    removeTrackedUndoActions();
}

void TextUndoScope::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange) {
        if (!value.window) {
            QObject::disconnect(m_focus);
            m_window = nullptr;
            removeTrackedUndoActions();
        }
        watch(value.window);
    } else if (change == ItemVisibleHasChanged && !value.boolValue) {
        removeTrackedUndoActions();
    } else if (change == ItemVisibleHasChanged && value.boolValue) {
        watch(window());
    }
    QQuickItem::itemChange(change, value);
}

void TextUndoScope::watch(QQuickWindow *window)
{
    if (m_window == window && m_focus)
        return;
    QObject::disconnect(m_focus);
    m_window = window;
    if (!window)
        return;
    m_focus = connect(window, &QQuickWindow::activeFocusItemChanged, this, &TextUndoScope::focusMoved);
    // An item that already has focus sends no signal, so it is looked at right away.
    focusMoved();
}

void TextUndoScope::focusMoved()
{
    QQuickItem *item = m_window ? m_window->activeFocusItem() : nullptr;
    if (!item)
        return;
    // Fields with a document (TextEdit, TextArea); a single-line TextInput's history dies with the field.
    auto *quickDocument = item->property("textDocument").value<QQuickTextDocument *>();
    QTextDocument *document = quickDocument ? quickDocument->textDocument() : nullptr;
    if (!document)
        return;
    // Stops a second connection when a field regains focus. Guarded pointers turn null when a
    // document dies, so a new one at the same address is not taken for it.
    for (const QPointer<QTextDocument> &known : std::as_const(m_watched)) {
        if (known == document)
            return;
    }
    QPointer<QTextDocument> guarded(document);
    m_watched.append(guarded);
    m_documentWatches.append(connect(document, &QTextDocument::undoCommandAdded, this, [this, guarded] {
        if (guarded)
            recordEdited(guarded);
    }));
}

void TextUndoScope::recordEdited(QTextDocument *document)
{
    for (const QPointer<QTextDocument> &known : std::as_const(m_edited)) {
        if (known == document)
            return;
    }
    m_edited.append(document);
}

void TextUndoScope::removeTrackedUndoActions()
{
    for (const QPointer<QTextDocument> &document : std::as_const(m_edited)) {
        if (document)
            document->clearUndoRedoStacks();
    }
    m_edited.clear();
    // Disconnected before m_watched is emptied; a document watched again would otherwise have two
    // connections.
    for (const QMetaObject::Connection &watch : std::as_const(m_documentWatches))
        QObject::disconnect(watch);
    m_documentWatches.clear();
    m_watched.clear();
    // Fields still focused are watched again from here on.
    if (m_window && isVisible())
        focusMoved();
}

} // namespace quorvel
