#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QWaitCondition>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

template<typename T>
class QPromise;
class QThreadPool;

namespace quorvel {

class Clock;
class ClockTimer;

// Files this computer keeps for the user (histories, drafts): written whole and atomically, readable by
// the user alone (a damaged one goes aside through setDamagedFileAside).
namespace StoredFile {

// Through a temporary file renamed over `path`, 0600; false when nothing was written. Every step is
// checked (write, flush, commit): a rewrite that cannot be finished (a full disk) leaves the earlier file
// byte for byte.
bool writeAtomically(const QString &path, const QByteArray &bytes);
// Creates the folder user-only when it is missing; false when it cannot be made.
bool ensureFolder(const QString &folder);

} // namespace StoredFile

// One worker at a time (a thread of the writers' own pool) that brings files to the newest content asked for,
// making a file's folder user-only when it is missing: a change that comes while an older one waits for the same
// file replaces it, so a burst of edits costs one write of the last content. A write that fails keeps its
// content: it is tried again with the next change and on a timer that backs off from `firstRetry` to
// `longestRetry`, until it is on disk or newer content replaced it. The app's quit waits for it.
class LatestFileWriter
{
public:
    // Told on the thread that made the writer after each write: whether every file holds what was asked.
    using Outcome = std::function<void(bool allKept)>;

    static constexpr std::chrono::milliseconds firstRetry{5000};
    static constexpr std::chrono::milliseconds longestRetry{300000};

    struct Job
    {
        QString path;
        // None: remove the file.
        std::optional<QByteArray> bytes;
    };

    // None: the system clock.
    explicit LatestFileWriter(Clock *clock = nullptr);
    ~LatestFileWriter();

    // Where every writer's worker runs: a thread for each writer, apart from the global pool's work, so a write
    // never waits behind another program's reads or another file's stalled disk.
    static QThreadPool &workers();

    void setOutcome(Outcome outcome) { m_outcome = std::move(outcome); }
    // Run on the worker before each round of writes (a lock the content counts on).
    void setBeforeWrites(std::function<void()> before) { m_beforeWrites = std::move(before); }
    void submit(Job job);
    // Returns once everything submitted so far was tried.
    void wait() const;
    // Answers once the newest content asked for `path` was tried: whether the disk holds it. A writer destroyed
    // meanwhile answers after its last try; the caller re-checks its own lifetime.
    QCoro::Task<bool> settled(QString path);
    // The newest content asked for `path` that the disk may not hold yet (waiting, being written, or refused
    // and kept for a retry): the file's content as the writer will leave it, without waiting for it. None
    // when the file holds what was last asked; an inner none when the file is to be removed.
    std::optional<std::optional<QByteArray>> unsettled(const QString &path) const;

private:
    void start();
    void drain();
    void reported();
    void retry();
    void tellSettled();

    struct Waiter
    {
        QString path;
        std::shared_ptr<QPromise<bool>> told;
    };

    Clock &m_clock;
    Outcome m_outcome;
    std::function<void()> m_beforeWrites;
    // Lives on the thread that made the writer; the worker's reports reach it there.
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<ClockTimer> m_retryTimer;
    std::chrono::milliseconds m_nextRetry = firstRetry;
    mutable QMutex m_mutex;
    // Woken when the worker has nothing left to write.
    mutable QWaitCondition m_idle;
    // The newest content per file; none removes it.
    QMap<QString, std::optional<QByteArray>> m_pending;
    // What the worker is writing now.
    QMap<QString, std::optional<QByteArray>> m_writing;
    // What could not be written, kept for the next try.
    QMap<QString, std::optional<QByteArray>> m_unwritten;
    bool m_running = false;
    // Owner thread only.
    std::vector<Waiter> m_waiters;
};

} // namespace quorvel
