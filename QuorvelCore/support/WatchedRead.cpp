/*
 * Runs a reader on a worker, applies what it found on the object's own thread and watches the
 * paths that result names. Requests go through refresh, which either starts readOnce or marks that
 * another pass is wanted; readOnce calls refresh again when it finds the mark.
 */
#include "support/WatchedRead.h"

#include "support/FireAndForget.h"
#include "support/FirstFrameWait.h"
#include "support/OffThread.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <utility>

namespace quorvel {

WatchedRead::WatchedRead(std::function<Keep()> read, QString tag, QObject *parent)
    : QObject(parent)
    , m_reader(std::move(read))
    , m_tag(std::move(tag))
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &WatchedRead::refresh);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &WatchedRead::refresh);
    // The first read takes nothing from the main window's first frame.
    FirstFrameWait::run(this, [this] { startFirst(); });
}

void WatchedRead::startFirst()
{
    if (!m_read && !m_reading)
        refresh();
}

void WatchedRead::refresh()
{
    if (m_reading) {
        // A flag and not a count, so five requests during one read lead to one further read.
        m_readAgain = true;
        return;
    }
    m_reading = true;
    fireAndForget(readOnce(), m_tag);
}

QCoro::Task<> WatchedRead::readOnce()
{
    // The object may be destroyed while the coroutine is suspended, so this guard is tested after
    // the await before a member is touched.
    const QPointer<WatchedRead> self = this;
    Keep keep;
    try {
        keep = co_await runOffThread(m_reader);
    } catch (...) {
        if (self)
            self->m_reading = false;
        throw;
    }
    if (!self)
        co_return;
    const QStringList watched = keep();
    m_read = true;
    // Cleared before changed is emitted, so a slot that calls refresh starts a read at once.
    m_reading = false;
    watch(watched);
    Q_EMIT changed();
    if (std::exchange(m_readAgain, false))
        refresh();
}

void WatchedRead::watch(const QStringList &paths)
{
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList added;
    for (const QString &path : paths) {
        if (!watched.contains(path) && !added.contains(path) && QFileInfo::exists(path))
            added.append(path);
    }
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

} // namespace quorvel
