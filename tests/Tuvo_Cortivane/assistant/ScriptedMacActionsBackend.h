/*
 * Stands in for the backend with answers and failures that a test sets in public fields. Verbs
 * that take an id share one private coroutine, which logs the call, waits at the gate if there is
 * one, and then throws or returns. Reads log and answer without the gate, and have a failure of
 * their own.
 */
#pragma once

#include "Gate.h"

#include "MacTuvoActionsBackend.h"

#include "support/UuidText.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <exception>
#include <optional>

namespace quorvel::test {

// The app's assistant-actions backend as a script: reads answer from `actions` / `completed`, a verb
// fails with `failures[id]` (or `failure`), an undo answers `undoAnswer`; `gate` holds the verbs.
class ScriptedMacActionsBackend final : public MacTuvoActionsBackend
{
public:
    QList<TuvoAction> actions;
    QList<TuvoAction> completed;
    std::exception_ptr readFailure;
    std::exception_ptr failure;
    // An entry here wins over `failure`. A null entry therefore lets that one id succeed while the
    // others fail.
    QHash<QUuid, std::exception_ptr> failures;
    UndoOutcome undoAnswer = UndoOutcome::undone;
    std::optional<Gate> gate;
    QStringList calls;
    QList<QDateTime> completionReadsSince;

    QCoro::Task<QList<TuvoAction>> fetchActions(QUuid entryId) override
    {
        calls.append(QStringLiteral("fetchActions ") + lowerText(entryId));
        if (readFailure)
            std::rethrow_exception(readFailure);
        QList<TuvoAction> rows = actions;
        co_return rows;
    }
    QCoro::Task<QList<TuvoAction>> fetchCompletedTaskActions(QDateTime since) override
    {
        calls.append(QStringLiteral("fetchCompletedTaskActions"));
        // The instant goes into its own list because the text in `calls` leaves it out.
        completionReadsSince.append(since);
        if (readFailure)
            std::rethrow_exception(readFailure);
        QList<TuvoAction> rows = completed;
        co_return rows;
    }
    QCoro::Task<> approve(QUuid id) override { co_await verb(QStringLiteral("approve"), id); }
    QCoro::Task<> approveAll(QUuid id) override { co_await verb(QStringLiteral("approveAll"), id); }
    QCoro::Task<> skip(QUuid id) override { co_await verb(QStringLiteral("skip"), id); }
    QCoro::Task<UndoOutcome> undo(QUuid id) override
    {
        co_await verb(QStringLiteral("undo"), id);
        // Reached only if the verb didn't throw, so a scripted failure takes precedence over
        // `undoAnswer`.
        co_return undoAnswer;
    }
    QCoro::Task<> markTaskDone(QUuid id) override { co_await verb(QStringLiteral("markTaskDone"), id); }
    // The duration is dropped, so a test can't read it back from `calls`.
    QCoro::Task<> snoozeTask(QUuid id, qint64) override { co_await verb(QStringLiteral("snoozeTask"), id); }
    // The two settings calls are neither logged, held nor failed.
    QCoro::Task<bool> fetchEnabled() override { co_return true; }
    QCoro::Task<> setEnabled(bool) override { co_return; }
    QCoro::Task<> markHandoffReviewed(QUuid id) override { co_await verb(QStringLiteral("markHandoffReviewed"), id); }

private:
    // Takes its arguments by value, so they live in the coroutine frame while the gate holds it.
    QCoro::Task<> verb(QString name, QUuid id)
    {
        calls.append(name + u' ' + lowerText(id));
        if (gate) {
            // Awaits a copy in this frame, so a test may reset or replace `gate` while the verb is
            // suspended.
            Gate held = *gate;
            co_await held;
        }
        // Looked up after the gate, so a failure set while the verb is held still applies.
        if (const std::exception_ptr error = failures.value(id, failure))
            std::rethrow_exception(error);
    }
};

} // namespace quorvel::test
