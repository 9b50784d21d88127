#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QThreadPool>

#include <functional>
#include <memory>
#include <optional>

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

// One worker that brings files to the newest content asked for: a change that comes while an older one
// waits for the same file replaces it, so a burst of edits costs one write of the last content. A write
// that fails keeps its content: it is tried again with the next change and on a timer that backs off
// from `firstRetry` to `longestRetry`, until it is on disk or newer content replaced it.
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

    void setOutcome(Outcome outcome) { m_outcome = std::move(outcome); }
    void submit(Job job);
    // Returns once everything submitted so far was tried.
    void wait() const;
    // The newest content asked for `path` that the disk may not hold yet (waiting, being written, or refused
    // and kept for a retry): the file's content as the writer will leave it, without waiting for it. None
    // when the file holds what was last asked; an inner none when the file is to be removed.
    std::optional<std::optional<QByteArray>> unsettled(const QString &path) const;

private:
    void start();
    void drain();
    void reported();
    void retry();

    Clock &m_clock;
    Outcome m_outcome;
    // Lives on the thread that made the writer; the worker's reports reach it there.
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<ClockTimer> m_retryTimer;
    std::chrono::milliseconds m_nextRetry = firstRetry;
    QThreadPool m_pool;
    mutable QMutex m_mutex;
    // The newest content per file; none removes it.
    QMap<QString, std::optional<QByteArray>> m_pending;
    // What the worker is writing now.
    QMap<QString, std::optional<QByteArray>> m_writing;
    // What could not be written, kept for the next try.
    QMap<QString, std::optional<QByteArray>> m_unwritten;
    bool m_running = false;
};

} // namespace quorvel
