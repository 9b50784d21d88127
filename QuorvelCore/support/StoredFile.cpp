/*
 * Writes files whole, and runs a background writer that keeps only the newest content per path.
 * submit() fills the pending map, start() launches drain() unless a worker runs, and drain() moves
 * jobs through the writing map and, when they fail, into the unwritten one. Once nothing is
 * pending, the worker posts reported() to the owner's thread, which answers waiters, sets or drops
 * the retry timer and tells the outcome. One mutex guards the three maps and the running flag.
 */
#include "support/StoredFile.h"

#include "support/Clock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QCoreApplication>
#include <QtCore/QPromise>
#include <QtCore/QSaveFile>
#include <QtCore/QThreadPool>
#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace quorvel {

namespace {

constexpr QFile::Permissions userOnly = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

bool StoredFile::writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Narrowed before the first byte goes in, not after the commit.
    file.setPermissions(userOnly);
    // write() only fills Qt's buffer: the disk refuses at the flush, and a commit after a failed flush would
    // rename a short file over the good one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool StoredFile::ensureFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // A folder that already exists keeps the permissions it has.
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, userOnly | QFile::ExeOwner);
    return true;
}

QThreadPool &LatestFileWriter::workers()
{
    // Never destroyed: a writer the app never releases may still drain while the process ends.
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        // Starts at zero because each writer adds one thread when made and takes it back when
        // destroyed.
        threads->setMaxThreadCount(0);
        return threads;
    }();
    return *pool;
}

LatestFileWriter::LatestFileWriter(Clock *clock)
    : m_clock(clock ? *clock : Clock::system())
    , m_context(std::make_unique<QObject>())
{
    workers().setMaxThreadCount(workers().maxThreadCount() + 1);
    // Everything asked is on disk before the process ends.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, m_context.get(), [this] { wait(); });
}

LatestFileWriter::~LatestFileWriter()
{
    // The wait comes first, so that the worker has left drain() before any member goes. Waiters
    // are then answered here, since a report still queued for `m_context` is dropped with it.
    wait();
    tellSettled();
    workers().setMaxThreadCount(workers().maxThreadCount() - 1);
}

void LatestFileWriter::submit(Job job)
{
    QMutexLocker lock(&m_mutex);
    // Without this, the loop below would put the failed older content back over the new one.
    m_unwritten.remove(job.path);
    m_pending.insert(job.path, std::move(job.bytes));
    // A change is a chance for what failed before too.
    for (auto unwritten = m_unwritten.cbegin(); unwritten != m_unwritten.cend(); ++unwritten)
        m_pending.insert(unwritten.key(), unwritten.value());
    m_unwritten.clear();
    start();
}

void LatestFileWriter::start()
{
    // Call with the mutex held. A running worker picks up new jobs on its next round, so a second
    // one is never started beside it.
    if (m_running || m_pending.isEmpty())
        return;
    m_running = true;
    workers().start([this] { drain(); });
}

void LatestFileWriter::reported()
{
    // Done even if a new round is already running: waiters whose path is busy again simply stay in
    // the list.
    tellSettled();
    bool allKept = false;
    {
        QMutexLocker lock(&m_mutex);
        // Writing again: its own report tells.
        if (m_running)
            return;
        allKept = m_unwritten.isEmpty();
    }
    if (allKept) {
        m_retryTimer.reset();
        m_nextRetry = firstRetry;
    } else if (!m_retryTimer || !m_retryTimer->isActive()) {
        // The waits go 5, 10, 20, 40, 80, 160 and then 300 seconds, and start over once everything
        // is kept. A timer already running is left alone, so frequent changes don't push the retry
        // back.
        m_retryTimer = m_clock.singleShot(m_nextRetry, [this] { retry(); });
        m_nextRetry = std::min(m_nextRetry * 2, longestRetry);
    }
    // Called with the mutex released, so the outcome may call submit() or unsettled().
    if (m_outcome)
        m_outcome(allKept);
}

void LatestFileWriter::retry()
{
    QMutexLocker lock(&m_mutex);
    // Pending content is newer than what failed, so it is not replaced.
    for (auto unwritten = m_unwritten.cbegin(); unwritten != m_unwritten.cend(); ++unwritten)
        if (!m_pending.contains(unwritten.key()))
            m_pending.insert(unwritten.key(), unwritten.value());
    m_unwritten.clear();
    start();
}

void LatestFileWriter::wait() const
{
    QMutexLocker lock(&m_mutex);
    while (m_running)
        m_idle.wait(&m_mutex);
}

QCoro::Task<bool> LatestFileWriter::settled(QString path)
{
    QFuture<bool> told;
    {
        QMutexLocker lock(&m_mutex);
        // With nothing queued the answer is immediate. A path that was never submitted counts as
        // held, as it isn't among the unwritten.
        if (!m_pending.contains(path) && !m_writing.contains(path))
            co_return !m_unwritten.contains(path);
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        told = promise->future();
        m_waiters.push_back({std::move(path), std::move(promise)});
    }
    // Nothing of the writer is touched after this: it may be gone.
    co_return co_await told;
}

void LatestFileWriter::tellSettled()
{
    std::vector<Waiter> settledNow;
    {
        QMutexLocker lock(&m_mutex);
        for (auto waiter = m_waiters.begin(); waiter != m_waiters.end();) {
            if (m_pending.contains(waiter->path) || m_writing.contains(waiter->path)) {
                ++waiter;
                continue;
            }
            // The result is set under the lock, but finish() follows only after its release, so
            // code it wakes can take the mutex.
            waiter->told->addResult(!m_unwritten.contains(waiter->path));
            settledNow.push_back(std::move(*waiter));
            waiter = m_waiters.erase(waiter);
        }
    }
    for (Waiter &waiter : settledNow)
        waiter.told->finish();
}

std::optional<std::optional<QByteArray>> LatestFileWriter::unsettled(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    // A path can be in two maps at once, older content being written while newer waits. Looking in
    // the pending map first gives the newest.
    for (const QMap<QString, std::optional<QByteArray>> *held : {&m_pending, &m_writing, &m_unwritten}) {
        if (const auto found = held->constFind(path); found != held->cend())
            return *found;
    }
    return std::nullopt;
}

void LatestFileWriter::drain()
{
    for (;;) {
        QMap<QString, std::optional<QByteArray>> jobs;
        {
            QMutexLocker lock(&m_mutex);
            jobs.swap(m_pending);
            // This copy lets settled() and unsettled() see the round's contents while the lock is
            // released for the slow writes.
            m_writing = jobs;
            if (jobs.isEmpty()) {
                // Posted with the lock held: reported() needs the same lock, so it can't see this
                // worker as still running.
                QMetaObject::invokeMethod(m_context.get(), [this] { reported(); }, Qt::QueuedConnection);
                // The last touch of this object: a wait() may destroy it once woken.
                m_running = false;
                m_idle.wakeAll();
                return;
            }
        }
        if (m_beforeWrites)
            m_beforeWrites();
        for (auto job = jobs.cbegin(); job != jobs.cend(); ++job) {
            // Content needs both its folder and the write to succeed. A removal also counts as
            // done when the file was already gone.
            const bool done = job.value() ? StoredFile::ensureFolder(QFileInfo(job.key()).absolutePath())
                                                && StoredFile::writeAtomically(job.key(), *job.value())
                                          : (QFile::remove(job.key()) || !QFileInfo::exists(job.key()));
            // Taken per file and only after the disk work, so submit() never waits for a write to
            // end.
            QMutexLocker lock(&m_mutex);
            m_writing.remove(job.key());
            // Newer content asked for meanwhile is the one to keep.
            if (!done && !m_pending.contains(job.key()))
                m_unwritten.insert(job.key(), job.value());
        }
    }
}

} // namespace quorvel
