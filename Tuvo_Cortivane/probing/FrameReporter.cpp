/*
 * Keeps one process-wide table of screen frames by key, which the reporters write and a
 * demonstration reads. A change of key, geometry, parent, window or an item above leads to the
 * same report step, which overwrites the key's entry. Entries stay until the table is cleared.
 */
#include "FrameReporter.h"

#include <QtQuick/QQuickWindow>

namespace quorvel::EntryPageDemo {

namespace {
QHash<QString, QRectF> &reportedFrames()
{
    static QHash<QString, QRectF> table;
    return table;
}
} // namespace

FrameReporter::FrameReporter(QQuickItem *parent)
    : QQuickItem(parent)
{
}

const QHash<QString, QRectF> &FrameReporter::frames()
{
    return reportedFrames();
}

void FrameReporter::clearFrames()
{
    reportedFrames().clear();
}

void FrameReporter::setKey(const QString &key)
{
    if (m_key == key)
        return;
    m_key = key;
    Q_EMIT keyChanged();
    report();
}

void FrameReporter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    report();
}

void FrameReporter::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemParentHasChanged) {
        // The chain of parents or the window is new, so the old connections no longer fit.
        m_moves.watch(this);
        report();
    }
}

void FrameReporter::report()
{
    if (m_key.isEmpty() || !window())
        return;
    // Scene coordinates start at the window's corner: an item at (10, 40) in a window at (300,
    // 200) is recorded at (310, 240).
    QRectF frame = mapRectToScene(QRectF(0, 0, width(), height()));
    frame.translate(window()->position());
    reportedFrames().insert(m_key, frame);
}

} // namespace quorvel::EntryPageDemo
