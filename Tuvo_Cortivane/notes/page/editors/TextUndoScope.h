#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtQml/qqml.h>
#include <QtQuick/QQuickItem>

class QTextDocument;

namespace quorvel {

// Put behind a sheet's or picker's text fields. Qt keeps one undo history per text field and none per
// window, so the scope notes every field of its window that gets edited (through the window's focused
// item) and empties their histories when it leaves the window, is hidden with its sheet, or goes away:
// fields that outlive a closed sheet then cannot undo into it.
class TextUndoScope : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TextUndoScope(QQuickItem *parent = nullptr);
    ~TextUndoScope() override;

    // The documents of edited fields recorded so far (for tests).
    qsizetype trackedCount() const { return m_edited.size(); }
    Q_INVOKABLE void removeTrackedUndoActions();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void watch(QQuickWindow *window);
    void focusMoved();
    void recordEdited(QTextDocument *document);

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_focus;
    QList<QPointer<QTextDocument>> m_edited;
    QList<QPointer<QTextDocument>> m_watched;
    QList<QMetaObject::Connection> m_documentWatches;
};

} // namespace quorvel
