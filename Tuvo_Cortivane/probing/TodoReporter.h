#pragma once

#include <QtCore/QHash>
#include <QtCore/QRectF>
#include <QtQuick/QQuickItem>

#include "SceneMoveWatch.h"

namespace quorvel::EntryPageDemo {

// Drawn behind a to-do's completion button while a note-page demonstration runs: records the button's
// frame in screen coordinates under "todo-" + the task id in upper case, and its completion under the
// id, for the demonstration script to read (registered for the views as TodoReporter).
class TodoReporter : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY reportChanged)
    Q_PROPERTY(bool isCompleted READ isCompleted WRITE setIsCompleted NOTIFY reportChanged)

public:
    explicit TodoReporter(QQuickItem *parent = nullptr);

    const QString &taskId() const { return m_taskId; }
    void setTaskId(const QString &id);
    bool isCompleted() const { return m_completed; }
    void setIsCompleted(bool completed);

    static QString frameKey(const QString &taskId);
    static const QHash<QString, QRectF> &frames();
    static const QHash<QString, bool> &completions();

Q_SIGNALS:
    void reportChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void report();

    // The frame is a place on the screen: it also changes when an item above moves.
    SceneMoveWatch m_moves{[this] { report(); }};

    QString m_taskId;
    bool m_completed = false;
};

// The to-do state registry: the completed state each to-do's row draws, by its id in upper case.
inline const QHash<QString, bool> &todoStates()
{
    return TodoReporter::completions();
}

} // namespace quorvel::EntryPageDemo
