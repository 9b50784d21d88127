/*
 * Keeps buffered items in one file through a pool with a single thread. append, replay and remove
 * only queue a task; append and replay tasks join the file's items with those in m_unwritten and
 * post their outcome back as a queued call, which needs an event loop on this object's thread. The
 * tasks share m_unwritten without a lock because they never overlap.
 */
#include "analytics/AnalyticsPrebuffer.h"

#include "analytics/AnalyticsFiles.h"
#include "support/DiskWriteNotices.h"

#include <QtCore/QFile>
#include <QtCore/QThreadPool>

#include <utility>

namespace quorvel {
namespace {

// A missing, unreadable or undecodable file counts as empty, so the next append replaces a damaged
// file with a fresh one.
QList<BufferedItem> readItems(const QString &path)
{
    const std::optional<QByteArray> bytes = readAnalyticsFile(path);
    return bytes ? decodeBufferedItems(*bytes) : QList<BufferedItem>{};
}

} // namespace

AnalyticsPrebuffer::AnalyticsPrebuffer(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_queue(std::make_unique<QThreadPool>())
{
    // One thread, first in first out: the file work runs one at a time in the order it was asked.
    m_queue->setMaxThreadCount(1);
    // A negative timeout keeps the thread from expiring between tasks.
    m_queue->setExpiryTimeout(-1);
}

AnalyticsPrebuffer::~AnalyticsPrebuffer()
{
    // Queued tasks capture `this`, so they must end before the members go.
    m_queue->waitForDone();
}

QString AnalyticsPrebuffer::defaultPath()
{
    return analyticsDataFile(QStringLiteral("analytics_prebuffer.json"));
}

void AnalyticsPrebuffer::append(BufferedItem item)
{
    if (m_path.isEmpty())
        return;
    m_queue->start([this, path = m_path, unwritten = m_unwritten, item = std::move(item)] {
        // Held items follow the file's because they came later, and both count towards the cap:
        // 298 in the file and 2 held leave no room for another.
        QList<BufferedItem> items = readItems(path) + *unwritten;
        if (items.size() >= cap)
            return;
        items.append(item);
        // The list written includes the held items, so success must clear them or they would be
        // stored twice. On failure only the new item is added, as the older ones are still held.
        const bool kept = writeAnalyticsFile(path, encodeBufferedItems(items));
        if (kept)
            unwritten->clear();
        else
            unwritten->append(item);
        QMetaObject::invokeMethod(this, [this, kept] { reportWrite(kept); }, Qt::QueuedConnection);
    });
}

void AnalyticsPrebuffer::replay(std::function<void(QList<BufferedItem>)> deliver)
{
    if (m_path.isEmpty())
        return;
    // The destructor waits for the queue, so `this` outlives the work; a delivery posted to an object
    // deleted meanwhile is dropped by Qt.
    m_queue->start([this, path = m_path, unwritten = m_unwritten, deliver = std::move(deliver)] {
        // Taking the held items also empties the list, so a second replay cannot deliver them
        // again.
        QList<BufferedItem> items = readItems(path) + std::exchange(*unwritten, {});
        if (items.isEmpty())
            return;
        QFile::remove(path);
        QMetaObject::invokeMethod(this, [deliver, items = std::move(items)] { deliver(items); }, Qt::QueuedConnection);
    });
}

void AnalyticsPrebuffer::remove()
{
    if (m_path.isEmpty())
        return;
    m_queue->start([path = m_path, unwritten = m_unwritten] {
        // Without this the next append would write the held items back.
        unwritten->clear();
        QFile::remove(path);
    });
}

void AnalyticsPrebuffer::reportWrite(bool kept)
{
    if (!m_notices)
        return;
    if (kept)
        m_notices->kept(DiskWriteNotices::usageData);
    else
        m_notices->notKept(DiskWriteNotices::usageData);
}

void AnalyticsPrebuffer::waitUntilIdle()
{
    // Calls the tasks have posted to this object may still be waiting for the event loop
    // afterwards.
    m_queue->waitForDone();
}

} // namespace quorvel
