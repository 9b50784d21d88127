/*
 * Stands in for everything the ask view model reaches outside itself, recording each use in one
 * shared script that the test reads. A question becomes a call appended to the script and then
 * waits on its gate. The test plays the server by sending status and text through the callbacks
 * kept in that call, and ends it with finish() or fail(). Notes and tasks complete without
 * waiting.
 */
#pragma once

#include "AskDodorViewModel.h"
#include "Gate.h"
#include "ManualClock.h"

#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "support/NotificationCenter.h"

#include <QtCore/QList>

#include <memory>

namespace quorvel::test {

// One call of the scripted chat service, held until the test releases it.
struct AskScriptedCall
{
    AskDodorServices::Question question;
    DodorChatService::StatusCallback onStatus;
    DodorChatService::DeltaCallback onDelta;
    Gate gate;
    DodorChatReply reply;
    std::exception_ptr error;

    // Words of an answer travel only through onDelta, so finishing without any delta gives an
    // empty answer. The reply is stored before the gate opens, because the waiting stream reads it
    // on resuming.
    void finish(DodorChatReply answer = {})
    {
        onStatus(std::nullopt);
        reply = std::move(answer);
        gate.release();
    }
    void fail(std::exception_ptr failure)
    {
        onStatus(std::nullopt);
        error = std::move(failure);
        gate.release();
    }
};

// What a chat reached: the service calls, notes, tasks, reports and saves.
struct AskScript
{
    QList<std::shared_ptr<AskScriptedCall>> calls;
    struct CreatedNote
    {
        QString title;
        QString text;
        QString summary;
        std::optional<QUuid> projectId;
    };
    QList<CreatedNote> notes;
    // While set, each attempt to save a note throws this and records nothing; the test must reset
    // it to let saving work again.
    std::exception_ptr noteError;
    QList<QPair<JournalTask, QUuid>> tasks;
    QList<QPair<bool, int>> reports;
    int persisted = 0;
    // An empty value plays the signed-out user.
    std::optional<QUuid> userId = QUuid::fromString(QStringLiteral("2b5a1c9e-0000-4000-8000-0000000000ab"));
};

inline QCoro::Task<DodorChatReply> askScriptedStream(std::shared_ptr<AskScript> script, AskDodorServices::Question question,
                                                     DodorChatService::StatusCallback onStatus,
                                                     DodorChatService::DeltaCallback onDelta, QPointer<QObject>)
{
    auto call = std::make_shared<AskScriptedCall>();
    call->question = std::move(question);
    call->onStatus = std::move(onStatus);
    call->onDelta = std::move(onDelta);
    // The call is listed before the wait, so the test can reach it while the stream is held. Both
    // sides share ownership, so it lives until the later of them lets go.
    script->calls.append(call);
    co_await call->gate;
    if (call->error)
        std::rethrow_exception(call->error);
    co_return call->reply;
}

inline QCoro::Task<JournalEntry> askScriptedNote(std::shared_ptr<AskScript> script, QString title, QString text, QString summary,
                                                 std::optional<QUuid> projectId)
{
    if (script->noteError)
        std::rethrow_exception(script->noteError);
    script->notes.append({title, text, summary, projectId});
    co_return JournalEntry{};
}

inline QCoro::Task<> askScriptedTask(std::shared_ptr<AskScript> script, JournalTask task, QUuid userId)
{
    script->tasks.append({task, userId});
    co_return;
}

// The lambdas share ownership of the script, but the clock and the notification center are kept as
// plain pointers and must outlive the services and the view model using them.
inline AskDodorServices askScriptedServices(const std::shared_ptr<AskScript> &script, ManualClock &clock,
                                            NotificationCenter &notifications)
{
    AskDodorServices services;
    services.stream = [script](AskDodorServices::Question question, DodorChatService::StatusCallback onStatus,
                               DodorChatService::DeltaCallback onDelta, QPointer<QObject> owner) {
        return askScriptedStream(script, std::move(question), std::move(onStatus), std::move(onDelta), owner);
    };
    services.currentUserId = [script] { return script->userId; };
    services.createNote = [script](QString title, QString text, QString summary, std::optional<QUuid> projectId) {
        return askScriptedNote(script, std::move(title), std::move(text), std::move(summary), projectId);
    };
    services.insertEntryTask = [script](JournalTask task, QUuid userId) { return askScriptedTask(script, std::move(task), userId); };
    services.reportQuestion = [script](bool hasProject, int pinned) { script->reports.append({hasProject, pinned}); };
    services.persist = [script](AskDodorViewModel &) { ++script->persisted; };
    services.clock = &clock;
    services.notifications = &notifications;
    services.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    services.zone = QTimeZone("America/Los_Angeles");
    return services;
}

} // namespace quorvel::test
