#include "ActionsDemoRowFrameReporter.h"

#include "ActionsDemoSwitch.h"

#include <QtQuick/QQuickWindow>

namespace quorvel::ActionsDemo {

namespace {

// Which reporter holds each entry: a list rebuilt puts a new row up before the old one is gone, and the
// old one must not take the new one's frame away.
QHash<QUuid, const RowFrameReporter *> &holders()
{
    static QHash<QUuid, const RowFrameReporter *> table;
    return table;
}

} // namespace

QHash<QUuid, QRectF> &rowFrames()
{
    static QHash<QUuid, QRectF> frames;
    return frames;
}

RowFrameReporter::RowFrameReporter(QQuickItem *parent)
    : QQuickItem(parent)
{
}

RowFrameReporter::~RowFrameReporter()
{
    withdraw();
}

QString RowFrameReporter::taskId() const
{
    return m_id.isNull() ? QString() : m_id.toString(QUuid::WithoutBraces).toUpper();
}

void RowFrameReporter::setTaskId(const QString &taskId)
{
    // Only the 36-character form names a task.
    const QUuid id = taskId.size() == 36 ? QUuid::fromString(taskId) : QUuid();
    if (id == m_id)
        return;
    withdraw();
    m_id = id;
    Q_EMIT taskIdChanged();
    report();
}

void RowFrameReporter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    report();
}

void RowFrameReporter::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemParentHasChanged)
        m_moves.watch(this);
    if (change == ItemSceneChange || change == ItemParentHasChanged || change == ItemVisibleHasChanged)
        report();
}

void RowFrameReporter::report()
{
    if (m_id.isNull())
        return;
    if (!window() || !isVisible()) {
        withdraw();
        return;
    }
    holders().insert(m_id, this);
    rowFrames().insert(m_id, mapRectToScene(QRectF(0, 0, width(), height())));
}

void RowFrameReporter::withdraw()
{
    if (m_id.isNull() || holders().value(m_id) != this)
        return;
    holders().remove(m_id);
    rowFrames().remove(m_id);
}

} // namespace quorvel::ActionsDemo
