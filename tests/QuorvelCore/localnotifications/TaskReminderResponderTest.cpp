// Done and Snooze on a task reminder: decoding the answer, and the responder's local follow-up around
// the backend call over scripted stand-ins.
#include "Gate.h"
#include "TaskRunner.h"

#include "assistant/TuvoActionsError.h"
#include "assistant/TuvoActionsService.h"
#include "localnotifications/TaskReminderResponder.h"
#include "localnotifications/TaskReminderScheduling.h"
#include "support/QuorvelError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Written in capitals, while the local identifier below holds the same id in lower case. QUuid
// compares values, not spelling, so the two still denote one task.
const QUuid answeredTaskId = QUuid::fromString(u"AB12CD34-0000-4000-8000-00000000BEEF"_s);
// The prefix is 20 characters long, which answeredReminder() relies on when it cuts the task id
// out of this text.
const QString reminderLocalId = u"task-reminder-local-ab12cd34-0000-4000-8000-00000000beef"_s;

// Stands in for the backend. Both calls note their arguments first and then share answer(), so a
// call is on record even when it is held up or fails.
class ScriptedReminderActions final : public TaskReminderActing
{
public:
    // Thrown by the next call; none succeeds.
    std::function<void()> failure;
    // While this is empty, a call runs through without suspending; a test that needs the backend
    // to be slow creates the gate before calling.
    std::optional<test::Gate> gate;
    QList<QPair<QUuid, qint64>> calls; // minutes -1 for Done
    // What was pending when the backend was asked.
    std::function<void()> onCall;

    QCoro::Task<> markTaskDone(QUuid taskId) override
    {
        calls.append({taskId, -1});
        co_await answer();
    }
    QCoro::Task<> snoozeTask(QUuid taskId, qint64 minutes) override
    {
        calls.append({taskId, minutes});
        co_await answer();
    }

private:
    // The order matters: onCall sees the state at the moment of asking, the gate then holds the
    // answer back, and only after that does the failure surface in whoever awaits the call. The
    // failure is not cleared, so later calls throw it too.
    QCoro::Task<> answer()
    {
        if (onCall)
            onCall();
        if (gate)
            co_await *gate;
        if (failure)
            failure();
    }
};

// Stands in for the notification scheduler. The added list records every attempt, including failed
// ones, while pending holds only what would still be shown.
class RecordingReminderScheduling final : public TaskReminderScheduling
{
public:
    bool addThrows = false;
    QList<NotificationRequest> pending;
    QList<NotificationRequest> added;
    QList<QStringList> removed;

    QCoro::Task<> add(NotificationRequest request) override
    {
        added.append(request);
        // Thrown before pending is touched, so a failed add leaves an earlier request in place.
        if (addThrows)
            throw UserNotificationError::noServer();
        // A new request replaces the one with the same identifier, so a follow-up never stands
        // twice.
        pending.removeIf([&](const NotificationRequest &kept) { return kept.identifier == request.identifier; });
        pending.append(std::move(request));
        // Nothing is awaited here; this statement is what makes the function a coroutine that can
        // return a Task.
        co_return;
    }
    void removePendingNotificationRequests(const QStringList &identifiers) override
    {
        // Recorded even if no pending request matches, so a test can see the removal being asked
        // for after a failed add.
        removed.append(identifiers);
        pending.removeIf([&](const NotificationRequest &kept) { return identifiers.contains(kept.identifier); });
    }
};

// Runs the callable and hands back what it threw, in the form isRetryable() takes; the pointer is
// null if nothing was thrown.
std::exception_ptr thrownBy(const std::function<void()> &failure)
{
    try {
        failure();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// The reminder the user answered. Its sound is left unset on purpose for the follow-up test, which
// expects the follow-up to play one all the same.
NotificationContent answeredReminder()
{
    NotificationContent content;
    content.title = u"Call the bank"_s;
    content.body = u"Before noon"_s;
    content.categoryIdentifier = u"TASK_REMINDER"_s;
    content.threadIdentifier = u"task-reminders"_s;
    content.userInfo = {{u"type"_s, u"task_reminder"_s}, {u"task_id"_s, reminderLocalId.mid(20)}};
    return content;
}

} // namespace

// An answer decodes only if category and action match exactly, capitals included, and task_id is
// text holding a plain UUID. Anything else gives no response.
TEST(TaskReminderResponseTest, DecodesOnlyDoneAndSnoozeOfATaskReminderWithATextTaskId)
{
    const QVariantMap withId{{u"task_id"_s, u"ab12cd34-0000-4000-8000-00000000BEEF"_s}};
    struct Case
    {
        QString category;
        QString action;
        QVariantMap userInfo;
        std::optional<TaskReminderResponse> expected;
    };
    // The snooze length is not in the notification: the action alone stands for 60 minutes. The
    // last row is stricter than QUuid, which would accept the braces.
    const QList<Case> cases = {
        {u"TASK_REMINDER"_s, u"TASK_REMINDER_DONE"_s, withId, TaskReminderResponse::done(answeredTaskId)},
        {u"TASK_REMINDER"_s, u"TASK_REMINDER_SNOOZE"_s, withId, TaskReminderResponse::snooze(answeredTaskId, 60)},
        {u"TASK_REMINDER"_s, u"default"_s, withId, std::nullopt},
        {u"TASK_REMINDER"_s, u"dismiss"_s, withId, std::nullopt},
        {u"TASK_REMINDER"_s, u"task_reminder_done"_s, withId, std::nullopt},
        {u"TASK_CARRYOVER"_s, u"TASK_REMINDER_DONE"_s, withId, std::nullopt},
        {u"MEETING_ALERT"_s, u"TASK_REMINDER_SNOOZE"_s, withId, std::nullopt},
        {u"task_reminder"_s, u"TASK_REMINDER_DONE"_s, withId, std::nullopt},
        {u"TASK_REMINDER"_s, u"TASK_REMINDER_DONE"_s, {}, std::nullopt},
        {u"TASK_REMINDER"_s, u"TASK_REMINDER_DONE"_s, {{u"task_id"_s, 42}}, std::nullopt},
        {u"TASK_REMINDER"_s, u"TASK_REMINDER_DONE"_s, {{u"task_id"_s, u"not-a-uuid"_s}}, std::nullopt},
        {u"TASK_REMINDER"_s, u"TASK_REMINDER_DONE"_s, {{u"task_id"_s, u"{ab12cd34-0000-4000-8000-00000000beef}"_s}}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TaskReminderResponse::parse(c.category, c.action, c.userInfo), c.expected)
            << c.category.toStdString() << " " << c.action.toStdString();

    EXPECT_EQ(TaskReminderResponse::done(answeredTaskId).analyticsType(), u"task_reminder_done"_s);
    EXPECT_EQ(TaskReminderResponse::snooze(answeredTaskId, 60).analyticsType(), u"task_reminder_snooze"_s);
    // Minutes are part of equality; without that, the table above could not notice a wrong snooze
    // length.
    EXPECT_NE(TaskReminderResponse::snooze(answeredTaskId, 60), TaskReminderResponse::snooze(answeredTaskId, 30));
}

// Runs each answer against each kind of backend result, once with a working scheduler and once
// with one that refuses the follow-up. The outcome must be the same in both passes, since it
// depends on the backend alone.
TEST(TaskReminderResponderTest, OutcomesAndWhatStaysPending)
{
    using Outcome = TaskReminderResponder::Outcome;
    // Takes the error by its own type and keeps a copy, so the same failure can be thrown more
    // than once: by the scripted backend and again by thrownBy().
    const auto throwing = [](auto error) { return std::function<void()>([error] { throw error; }); };
    struct Case
    {
        const char *name;
        TaskReminderResponse response;
        std::function<void()> failure;
        Outcome expected;
    };
    const TaskReminderResponse done = TaskReminderResponse::done(answeredTaskId);
    const TaskReminderResponse snooze = TaskReminderResponse::snooze(answeredTaskId, 60);
    // Not found, conflict, changed and bad request are final refusals. Server errors, missing
    // authorization, a disabled service, a lost connection and unknown exceptions count as
    // retryable, and the follow-up then stays as the user's next chance.
    const QList<Case> cases = {
        {"done", done, {}, Outcome::done},
        {"done not found", done, throwing(TuvoActionsError::notFound()), Outcome::doneRefused},
        {"done conflict", done, throwing(TuvoActionsError::conflict()), Outcome::doneRefused},
        {"done changed", done, throwing(TuvoActionsError::changed()), Outcome::doneRefused},
        {"done bad request", done, throwing(TuvoActionsError::badRequest()), Outcome::doneRefused},
        {"done server 500", done, throwing(TuvoActionsError::server(500)), Outcome::doneRetryScheduled},
        {"done unauthorized", done, throwing(TuvoActionsError::unauthorized()), Outcome::doneRetryScheduled},
        {"done disabled", done, throwing(TuvoActionsError::disabled()), Outcome::doneRetryScheduled},
        {"done transport", done, throwing(QuorvelError(u"The network connection was lost."_s)), Outcome::doneRetryScheduled},
        {"done other", done, throwing(std::runtime_error("boom")), Outcome::doneRetryScheduled},
        {"snooze", snooze, {}, Outcome::snoozed},
        {"snooze not found", snooze, throwing(TuvoActionsError::notFound()), Outcome::snoozeRefused},
        {"snooze conflict", snooze, throwing(TuvoActionsError::conflict()), Outcome::snoozeRefused},
        {"snooze changed", snooze, throwing(TuvoActionsError::changed()), Outcome::snoozeRefused},
        {"snooze bad request", snooze, throwing(TuvoActionsError::badRequest()), Outcome::snoozeRefused},
        {"snooze server 503", snooze, throwing(TuvoActionsError::server(503)), Outcome::snoozedOnThisDeviceOnly},
        {"snooze unauthorized", snooze, throwing(TuvoActionsError::unauthorized()), Outcome::snoozedOnThisDeviceOnly},
        {"snooze disabled", snooze, throwing(TuvoActionsError::disabled()), Outcome::snoozedOnThisDeviceOnly},
        {"snooze transport", snooze, throwing(QuorvelError(u"The network connection was lost."_s)), Outcome::snoozedOnThisDeviceOnly},
    };
    for (const bool addThrows : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (addThrows ? " (add throws)" : ""));
            auto actions = std::make_shared<ScriptedReminderActions>();
            auto scheduler = std::make_shared<RecordingReminderScheduling>();
            actions->failure = c.failure;
            scheduler->addThrows = addThrows;
            QList<NotificationRequest> pendingDuringCall;
            // Copies the pending list when the backend is asked; by the time handle() returns, the
            // follow-up may already have been removed.
            actions->onCall = [&] { pendingDuringCall = scheduler->pending; };
            TaskReminderResponder responder(actions, scheduler);

            EXPECT_EQ(test::runTask(responder.handle(c.response, answeredReminder())), c.expected);
            // Exactly one call is expected, so the responder does not retry by itself within
            // handle().
            EXPECT_EQ(actions->calls, (QList<QPair<QUuid, qint64>>{{answeredTaskId, c.response.kind() == TaskReminderResponse::Kind::done ? -1 : 60}}));
            ASSERT_EQ(scheduler->added.size(), 1) << "added before the backend was asked";
            // One request means the follow-up was in place before the backend call. With a failing
            // add there is none, yet the backend is still asked.
            EXPECT_EQ(pendingDuringCall.size(), addThrows ? 0 : 1);

            const bool retryable = c.expected == Outcome::doneRetryScheduled || c.expected == Outcome::snoozedOnThisDeviceOnly;
            // The follow-up is withdrawn after a success as well as after a refusal, and the
            // removal is requested even when the add had failed.
            EXPECT_EQ(scheduler->removed, retryable ? QList<QStringList>{} : QList<QStringList>{{reminderLocalId}});
            EXPECT_EQ(scheduler->pending.size(), retryable && !addThrows ? 1 : 0);
            // Rows for success hold an empty function. Calling it would throw
            // std::bad_function_call, and that would be classified instead of a backend error.
            if (c.failure)
                EXPECT_EQ(TaskReminderResponder::isRetryable(thrownBy(c.failure)), retryable);
        }
    }
}

TEST(TaskReminderResponderTest, TheFollowUpIsATimeSensitiveReminderUnderTheLocalIdentifier)
{
    auto actions = std::make_shared<ScriptedReminderActions>();
    auto scheduler = std::make_shared<RecordingReminderScheduling>();
    TaskReminderResponder responder(actions, scheduler);
    // Stays set for both answers in this test, so each of them leaves its follow-up pending.
    actions->failure = [] { throw TuvoActionsError::server(500); };

    EXPECT_EQ(test::runTask(responder.handle(TaskReminderResponse::done(answeredTaskId), answeredReminder())),
              TaskReminderResponder::Outcome::doneRetryScheduled);
    ASSERT_EQ(scheduler->pending.size(), 1);
    const NotificationRequest &retry = scheduler->pending.constFirst();
    EXPECT_EQ(retry.identifier, reminderLocalId);
    EXPECT_EQ(retry.content.body, u"Couldn’t reach Tuvo to mark this done. Tap Done again."_s);
    EXPECT_EQ(retry.content.title, u"Call the bank"_s);
    EXPECT_EQ(retry.content.categoryIdentifier, u"TASK_REMINDER"_s);
    EXPECT_EQ(retry.content.interruptionLevel, NotificationInterruptionLevel::timeSensitive);
    EXPECT_TRUE(retry.content.playsSound) << "a content without sound gets the default one";
    // The task id travels along, so tapping Done on the follow-up can be decoded like the first
    // answer.
    EXPECT_EQ(retry.content.userInfo, answeredReminder().userInfo);
    // A Done that could not be delivered comes back after 15 minutes, 900 seconds.
    EXPECT_EQ(retry.trigger, NotificationTrigger::afterSeconds(900));

    // A snooze repeats the reminder's own text; the backend gets the minutes unclamped.
    EXPECT_EQ(test::runTask(responder.handle(TaskReminderResponse::snooze(answeredTaskId, 0), answeredReminder())),
              TaskReminderResponder::Outcome::snoozedOnThisDeviceOnly);
    ASSERT_EQ(scheduler->pending.size(), 1) << "the newer follow-up replaced the Done retry";
    EXPECT_EQ(scheduler->pending.constFirst().content.body, u"Before noon"_s);
    // The local delay has a floor of one minute: 0 minutes here and -5 in the direct call below
    // both become 60 seconds, although the backend was sent the 0.
    EXPECT_EQ(scheduler->pending.constFirst().trigger, NotificationTrigger::afterSeconds(60));
    EXPECT_EQ(actions->calls.constLast().second, 0);
    EXPECT_EQ(TaskReminderResponder::followUpRequest(reminderLocalId, {}, -5, std::nullopt).trigger,
              NotificationTrigger::afterSeconds(60));
}

TEST(TaskReminderResponderTest, TheFollowUpStaysPendingWhileTheBackendIsAskedAndTheAnswerOutlivesTheResponder)
{
    auto actions = std::make_shared<ScriptedReminderActions>();
    auto scheduler = std::make_shared<RecordingReminderScheduling>();
    // Has to exist before handle() is called, otherwise the backend call would finish at once and
    // there would be no waiting state to look at.
    actions->gate.emplace();
    auto responder = std::make_unique<TaskReminderResponder>(actions, scheduler);
    // A QCoro task starts running when it is created, so handle() has already reached the gate
    // when this returns. Both arguments are temporaries that end with this statement, so nothing
    // after the suspension may refer to them.
    QCoro::Task<TaskReminderResponder::Outcome> handling = responder->handle(TaskReminderResponse::done(answeredTaskId), answeredReminder());
    EXPECT_TRUE(actions->gate->isWaiting());
    EXPECT_EQ(scheduler->pending.size(), 1);
    // Destroys the responder while its coroutine is suspended and before the gate opens. The rest
    // of handle() must therefore work without the responder object, including the removal of the
    // follow-up checked at the end.
    responder.reset();
    actions->gate->release();
    EXPECT_EQ(test::runTask(std::move(handling)), TaskReminderResponder::Outcome::done);
    EXPECT_TRUE(scheduler->pending.isEmpty());
}
