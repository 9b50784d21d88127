/*
 * Keeps two process-wide tables, one of frames and one of completion flags, which the static
 * accessors hand out read-only. A change of id, completion, geometry, scene or parent, or a call
 * from m_moves, leads to report(), which rewrites this item's entry in both tables. Nothing is
 * written while the task id is empty.
 */
#include "TodoReporter.h"

#include <QtCore/QUuid>
#include <QtQuick/QQuickWindow>

namespace quorvel::EntryPageDemo {

namespace {
QHash<QString, QRectF> &frameTable()
{
    static QHash<QString, QRectF> table;
    return table;
}
QHash<QString, bool> &completionTable()
{
    static QHash<QString, bool> table;
    return table;
}
} // namespace

TodoReporter::TodoReporter(QQuickItem *parent)
    : QQuickItem(parent)
{
}

QString TodoReporter::frameKey(const QString &taskId)
{
    // A UUID gives one key with or without braces and in either case; other text is just
    // upper-cased. The prefix stays lower case.
    const QUuid id = QUuid::fromString(taskId);
    return QStringLiteral("todo-") + (id.isNull() ? taskId : id.toString(QUuid::WithoutBraces)).toUpper();
}

const QHash<QString, QRectF> &TodoReporter::frames()
{
    return frameTable();
}

const QHash<QString, bool> &TodoReporter::completions()
{
    return completionTable();
}

void TodoReporter::setTaskId(const QString &id)
{
    if (m_taskId == id)
        return;
    m_taskId = id;
    Q_EMIT reportChanged();
    report();
}

void TodoReporter::setIsCompleted(bool completed)
{
    if (m_completed == completed)
        return;
    m_completed = completed;
    Q_EMIT reportChanged();
    report();
}

void TodoReporter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    report();
}

void TodoReporter::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemParentHasChanged) {
        m_moves.watch(this);
        report();
    }
}

void TodoReporter::report()
{
    if (m_taskId.isEmpty())
        return;
    const QUuid id = QUuid::fromString(m_taskId);
    completionTable().insert(id.isNull() ? m_taskId : id.toString(QUuid::WithoutBraces).toUpper(), m_completed);
    // A button at scene (20, 40) in a window placed at (100, 200) is recorded at (120, 240); with
    // no window the frame stays in scene coordinates.
    QRectF frame = mapRectToScene(QRectF(0, 0, width(), height()));
    if (QQuickWindow *w = window())
        frame.translate(w->position());
    frameTable().insert(frameKey(m_taskId), frame);
}

} // namespace quorvel::EntryPageDemo
