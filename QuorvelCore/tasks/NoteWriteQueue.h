#pragma once

#include "support/AsyncSettle.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace quorvel {

// Runs read-modify-write jobs on one note strictly one after another, in the order they were queued,
// so a later job reads what an earlier one wrote instead of putting back an older list. Jobs of
// different notes run side by side. A queued job starts once the current work on the event loop has
// finished. `enqueue` is for work nobody awaits (a job that throws is logged and the next one runs);
// `run` hands the job's result or error back to its caller. UI-thread only.
class NoteWriteQueue : public std::enable_shared_from_this<NoteWriteQueue>
{
public:
    using Job = std::function<QCoro::Task<>()>;

    static std::shared_ptr<NoteWriteQueue> create();
    // The app's one queue: every writer of a note's task list goes through it.
    static std::shared_ptr<NoteWriteQueue> shared();

    void enqueue(const QUuid &noteId, Job job);

    // Queues `job` behind the note's earlier jobs and answers what it answers (or throws what it
    // throws). A job dropped before it started throws CancellationError.
    template<typename Result>
    static QCoro::Task<Result> run(std::shared_ptr<NoteWriteQueue> queue, QUuid noteId,
                                   std::function<QCoro::Task<Result>()> job)
    {
        using Stored = std::conditional_t<std::is_void_v<Result>, Finished, Result>;
        auto outcome = std::make_shared<Settlement<Stored>>();
        queue->append(noteId, Entry{[job, outcome]() { return settle<Result, Stored>(job, outcome); },
                                    [outcome](std::exception_ptr error) { outcome->fail(std::move(error)); }});
        if constexpr (std::is_void_v<Result>) {
            co_await Settlement<Stored>::result(outcome);
        } else {
            Result value = co_await Settlement<Stored>::result(outcome);
            co_return value;
        }
    }

    // Drops every job that has not started; a running job ends on its own. For an owner going away
    // whose jobs reference what it owns.
    void dropWaiting();
    // Notes with a job waiting or running.
    qsizetype busyNotes() const { return m_waiting.size(); }

private:
    // What a job without a result settles with (QCoro's task holds a monostate of its own).
    struct Finished
    {
    };

    struct Entry
    {
        Job job;
        // Told why a job will never run (nobody awaits an enqueued job: empty).
        std::function<void(std::exception_ptr)> abandon;
    };

    NoteWriteQueue() = default;
    void append(const QUuid &noteId, Entry entry);
    static QCoro::Task<> drain(std::shared_ptr<NoteWriteQueue> self, QUuid noteId);

    template<typename Result, typename Stored>
    static QCoro::Task<> settle(std::function<QCoro::Task<Result>()> job, std::shared_ptr<Settlement<Stored>> outcome)
    {
        try {
            if constexpr (std::is_void_v<Result>) {
                co_await job();
                outcome->succeed(Stored{});
            } else {
                Result value = co_await job();
                outcome->succeed(std::move(value));
            }
        } catch (...) {
            outcome->fail(std::current_exception());
        }
    }

    QHash<QUuid, QList<Entry>> m_waiting;
    bool m_dropped = false;
};

} // namespace quorvel
