// The core's notification delegate: how notifications show in front, and where every answer goes, with
// its count, its state change and exactly one completion.
#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include "analytics/NotificationAnalytics.h"
#include "inbox/NotificationRouter.h"
#include "localnotifications/NotificationDelegate.h"
#include "notifications/InMemoryUserNotificationCenter.h"
#include "preferences/InMemoryPreferences.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QUuid delegateTask = QUuid::fromString(u"0d1e2f30-4152-4637-8899-aabbccddeeff"_s);
const QUuid delegateEntry = QUuid::fromString(u"11111111-2222-4333-8444-555555555555"_s);

using RecordedInteraction = QPair<QString, QString>;

// Keeps the reported types and actions in memory. Both overrides replace the counting of the base
// class, so the tests see the values the delegate passes on and not stored totals.
class RecordingNotificationAnalytics final : public NotificationAnalytics
{
public:
    using NotificationAnalytics::NotificationAnalytics;

    QStringList delivered;
    QList<RecordedInteraction> interacted;

    void recordDelivered(const QString &type) override { delivered.append(type); }
    void recordInteracted(const QString &type, const std::optional<QString> &action) override
    {
        // A missing action is stored as a visible marker, so that it cannot be mistaken for an
        // empty one.
        interacted.append({type, action.value_or(u"<none>"_s)});
    }
};

NotificationRequest shownRequest(const QString &identifier, const QString &category, const QVariantMap &userInfo)
{
    NotificationRequest request;
    request.identifier = identifier;
    // The title is a marker as well as content: the routing test searches the log for it, to make
    // sure that the text of a notification is not written there.
    request.content.title = u"Secret task title"_s;
    request.content.categoryIdentifier = category;
    request.content.userInfo = userInfo;
    return request;
}

const QVariantMap &meetingInfo()
{
    static const QVariantMap info{{u"meeting_alert"_s, u"1"_s}, {u"meeting_id"_s, u"m-1"_s}, {u"title"_s, u"Standup"_s}};
    return info;
}

// Sets up one delegate with handlers that note what they were asked to do and complete at once. A
// test reads the handler list, the router, the posted notifications and the analytics together to
// see where an answer went.
class NotificationDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delegate.setMeetingAlertHandler([this](MeetingAlertAction action, MeetingAlertPayload payload,
                                               NotificationDelegate::Completion completion) {
            handled.append(u"meeting:"_s + toString(action));
            // Reads the delegate's state while the handler runs, not afterwards. This shows
            // whether the payload for a recording was already stored at that moment.
            payloadAtHandler = delegate.pendingMeetingRecordPayload();
            EXPECT_EQ(payload.meetingId, u"m-1"_s);
            completion();
        });
        delegate.setTaskReminderHandler([this](TaskReminderResponse response, NotificationContent content,
                                               NotificationDelegate::Completion completion) {
            handled.append(response.kind() == TaskReminderResponse::Kind::done ? u"task:done"_s : u"task:snooze"_s);
            EXPECT_EQ(response.taskId(), delegateTask);
            EXPECT_EQ(content.title, u"Secret task title"_s);
            completion();
        });
        // Listens for both names the delegate can post here, so an unexpected second post shows up
        // in the count too. The parameter hides the member of the same name, which is why the
        // member is reached through this.
        for (const QString &name : {NotificationDelegate::activationNudgeTapped, NotificationDelegate::showTaskCarryoverPrompt})
            notifications.addObserver(name, nullptr, [this](const Notification &posted) { this->posted.append(posted); });
    }

    // Runs the work queued for the main thread. There are several turns because work done in one
    // turn can queue more for the next.
    static void turnEventLoop()
    {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

    InMemoryPreferences defaults;
    test::ManualClock clock;
    RecordingNotificationAnalytics analytics{defaults, u"NotificationStats"_s, clock};
    NotificationRouter router;
    NotificationCenter notifications;
    // The delegate comes after its collaborators, because it is built from them and has to be
    // destroyed before them.
    NotificationDelegate delegate{{analytics, router, notifications, clock}};
    QStringList handled;
    std::optional<MeetingAlertPayload> payloadAtHandler;
    QList<Notification> posted;
};

} // namespace

// Each row is one answer to a notification together with everything it should cause. All effects
// are checked for each row, including those that should not happen, so an answer that takes two
// paths at once is caught.
TEST_F(NotificationDelegateTest, RoutesEveryAnswerWithItsCountStateAndOneCompletion)
{
    const QString task = u"0d1e2f30-4152-4637-8899-aabbccddeeff"_s;
    const QVariantMap reminderInfo{{u"type"_s, u"task_reminder"_s}, {u"task_id"_s, task}};
    const QString evening = u"com.quorvel.evening-checkin"_s;
    const QString morning = u"com.quorvel.morning-checkin"_s;
    // The fields up to the action are the input and the rest is the expected outcome. The defaults
    // mean that nothing happens, so a row names only the effects it expects. An empty recorded
    // value means that no interaction is counted.
    struct Row
    {
        const char *name;
        QString identifier;
        QString category;
        QVariantMap userInfo;
        QString action;
        // Expected:
        QString handler;
        std::optional<QPair<QString, QString>> recorded;
        bool queued = false; // the completion waits for the main thread
        std::optional<CarryoverType> prompt = {};
        std::optional<NotificationRoute> route = {};
        QString postedName = {};
        bool storesRecordPayload = false;
        bool activationTap = false;
        std::optional<QString> activationId = {};
    };
    // The counted type follows the identifier, so the meeting, reminder and push rows count as
    // unknown while a check-in has a type of its own. Known actions are counted under short names,
    // others with their raw text. An answer lacking what its own path needs goes on as a remote
    // one: the reminder without a task id reaches no handler and keeps TASK_REMINDER_DONE as its
    // action. A dismissed activation nudge is the one row that counts nothing.
    const QList<Row> rows = {
        {"meeting tap", u"meeting-alert-m-1"_s, u"MEETING_ALERT"_s, meetingInfo(), u"default"_s, u"meeting:tap"_s,
         RecordedInteraction{u"unknown"_s, u"meeting_tap"_s}, true},
        {"meeting record", u"meeting-alert-m-1"_s, u"MEETING_ALERT"_s, meetingInfo(), u"MEETING_RECORD_ACTION"_s,
         u"meeting:record"_s, RecordedInteraction{u"unknown"_s, u"meeting_record"_s}, true, {}, {}, {}, true},
        {"meeting notetaker", u"meeting-alert-m-1"_s, u"MEETING_ALERT"_s, meetingInfo(), u"MEETING_NOTETAKER_ACTION"_s,
         u"meeting:notetaker"_s, RecordedInteraction{u"unknown"_s, u"meeting_notetaker"_s}, true},
        {"meeting join", u"meeting-alert-m-1"_s, u"MEETING_ALERT"_s, meetingInfo(), u"MEETING_JOIN_ACTION"_s,
         u"meeting:join"_s, RecordedInteraction{u"unknown"_s, u"meeting_join"_s}, true},
        {"meeting dismissed", u"meeting-alert-m-1"_s, u"MEETING_ALERT"_s, meetingInfo(), u"dismiss"_s, {},
         RecordedInteraction{u"unknown"_s, u"dismiss"_s}},
        {"reminder done", u"task-reminder-"_s + task, u"TASK_REMINDER"_s, reminderInfo, u"TASK_REMINDER_DONE"_s,
         u"task:done"_s, RecordedInteraction{u"unknown"_s, u"task_reminder_done"_s}, true},
        {"reminder snooze", u"task-reminder-"_s + task, u"TASK_REMINDER"_s, reminderInfo, u"TASK_REMINDER_SNOOZE"_s,
         u"task:snooze"_s, RecordedInteraction{u"unknown"_s, u"task_reminder_snooze"_s}, true},
        {"reminder clicked: a remote route to the task", u"task-reminder-"_s + task, u"TASK_REMINDER"_s, reminderInfo,
         u"default"_s, {}, RecordedInteraction{u"unknown"_s, u"tap"_s}, false, {}, NotificationRoute::task(delegateTask)},
        {"reminder without a task id", u"task-reminder-x"_s, u"TASK_REMINDER"_s, {{u"type"_s, u"task_reminder"_s}},
         u"TASK_REMINDER_DONE"_s, {}, RecordedInteraction{u"unknown"_s, u"TASK_REMINDER_DONE"_s}},
        {"activation tap", u"activation-1"_s, QString(), {{u"activationNudge"_s, u"activation_day1"_s}}, u"default"_s, {},
         RecordedInteraction{u"unknown"_s, u"tap"_s}, true, {}, {}, NotificationDelegate::activationNudgeTapped, false, true,
         u"activation_day1"_s},
        {"activation tap with a number", u"activation-2"_s, QString(), {{u"activationNudge"_s, 2}}, u"default"_s, {},
         RecordedInteraction{u"unknown"_s, u"tap"_s}, true, {}, {}, NotificationDelegate::activationNudgeTapped, false, true},
        {"activation dismissed", u"activation-1"_s, QString(), {{u"activationNudge"_s, u"activation_day1"_s}},
         u"dismiss"_s, {}, {}},
        {"evening tapped", evening, u"TASK_CARRYOVER"_s, {{u"carryoverType"_s, u"evening"_s}}, u"default"_s, {},
         RecordedInteraction{u"task_carryover_evening"_s, u"tap"_s}, false, CarryoverType::evening, {},
         NotificationDelegate::showTaskCarryoverPrompt},
        {"morning carry over", morning, u"TASK_CARRYOVER"_s, {{u"carryoverType"_s, u"morning"_s}},
         u"CARRY_OVER_ACTION"_s, {}, RecordedInteraction{u"task_carryover_morning"_s, u"carry_over"_s}, false, CarryoverType::morning,
         {}, NotificationDelegate::showTaskCarryoverPrompt},
        {"review later", evening, u"TASK_CARRYOVER"_s, {{u"carryoverType"_s, u"evening"_s}}, u"REVIEW_LATER_ACTION"_s,
         {}, RecordedInteraction{u"task_carryover_evening"_s, u"review_later"_s}},
        {"check-in dismissed", evening, u"TASK_CARRYOVER"_s, {{u"carryoverType"_s, u"evening"_s}}, u"dismiss"_s, {},
         RecordedInteraction{u"task_carryover_evening"_s, u"dismiss"_s}},
        {"check-in unknown action", evening, u"TASK_CARRYOVER"_s, {{u"carryoverType"_s, u"appLaunch"_s}},
         u"SOMETHING"_s, {}, RecordedInteraction{u"task_carryover_evening"_s, u"SOMETHING"_s}},
        {"carry-over type in the wrong case goes on as remote", evening, u"TASK_CARRYOVER"_s,
         {{u"carryoverType"_s, u"Evening"_s}}, u"default"_s, {}, RecordedInteraction{u"task_carryover_evening"_s, u"tap"_s}},
        {"carry-over type as a number goes on as remote", evening, u"TASK_CARRYOVER"_s, {{u"carryoverType"_s, 1}},
         u"default"_s, {}, RecordedInteraction{u"task_carryover_evening"_s, u"tap"_s}},
        {"remote tap with a route", u"push-1"_s, QString(),
         {{u"type"_s, u"entry_shared"_s}, {u"entry_id"_s, u"11111111-2222-4333-8444-555555555555"_s}}, u"default"_s, {},
         RecordedInteraction{u"unknown"_s, u"tap"_s}, false, {}, NotificationRoute::entry(delegateEntry)},
        {"remote tap without a route", u"push-2"_s, QString(), {{u"type"_s, 7}}, u"default"_s, {},
         RecordedInteraction{u"unknown"_s, u"tap"_s}},
        {"remote dismissed", u"push-1"_s, QString(), {{u"type"_s, u"entry_shared"_s}}, u"dismiss"_s, {},
         RecordedInteraction{u"unknown"_s, u"dismiss"_s}},
        {"remote other action", u"push-1"_s, QString(), {}, u"OPEN_LATER"_s, {}, RecordedInteraction{u"unknown"_s, u"OPEN_LATER"_s}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // One delegate serves all rows, so what the row before left behind has to be cleared
        // first. Without this, a pending route or a stored payload would make the next row fail or
        // pass by mistake.
        handled.clear();
        analytics.interacted.clear();
        posted.clear();
        payloadAtHandler.reset();
        delegate.setShouldShowCarryoverPrompt(false);
        delegate.setPendingCarryoverType(std::nullopt);
        // Called for its side effect: taking the payload also removes it from the delegate.
        delegate.takePendingMeetingRecordPayload();
        delegate.clearActivationNudgeTap();
        router.setPendingRoute(std::nullopt);
        // Gives each row a time of its own, so the tap time checked below can only come from this
        // row.
        clock.advance(1s);

        test::LogCapture logs;
        int completions = 0;
        delegate.receive({shownRequest(row.identifier, row.category, row.userInfo), row.action}, [&] { ++completions; });
        // Answers that go to a handler or to the activation nudge complete later, on the main
        // thread. The others must already be complete when the call returns. After the event loop
        // has turned, both kinds must have completed once and not twice.
        EXPECT_EQ(completions, row.queued ? 0 : 1) << "before the main thread's turn";
        turnEventLoop();
        EXPECT_EQ(completions, 1);

        EXPECT_EQ(handled, row.handler.isEmpty() ? QStringList() : QStringList{row.handler});
        const QList<RecordedInteraction> recorded = row.recorded ? QList<RecordedInteraction>{*row.recorded} : QList<RecordedInteraction>{};
        EXPECT_EQ(analytics.interacted, recorded);
        EXPECT_EQ(delegate.pendingCarryoverType(), row.prompt);
        // The prompt flag and the carry-over type must agree: the prompt is open when there is a
        // type to show, and closed otherwise.
        EXPECT_EQ(delegate.shouldShowCarryoverPrompt(), row.prompt.has_value());
        EXPECT_EQ(router.pendingRoute(), row.route);
        EXPECT_EQ(posted.size(), row.postedName.isEmpty() ? 0 : 1);
        if (!posted.isEmpty()) {
            EXPECT_EQ(posted.constFirst().name, row.postedName);
            EXPECT_EQ(posted.constFirst().object, nullptr);
            // The carry-over prompt passes its type along in the posted info. The other
            // notification, for the activation tap, carries none, so an empty map is expected for
            // it.
            const QVariantMap promptInfo = row.prompt ? QVariantMap{{u"carryoverType"_s, toString(*row.prompt)}} : QVariantMap{};
            EXPECT_EQ(posted.constFirst().userInfo, promptInfo);
        }
        EXPECT_EQ(delegate.pendingMeetingRecordPayload().has_value(), row.storesRecordPayload);
        // Only the record action stores a payload, and it has to be there before the handler runs,
        // because the handler may read it from the delegate.
        EXPECT_EQ(payloadAtHandler.has_value(), row.storesRecordPayload) << "stored before the handler runs";
        // The clock does not move while the answer is handled, so the stored time must equal the
        // current one exactly.
        EXPECT_EQ(delegate.pendingActivationNudgeTapAt(), row.activationTap ? std::optional(clock.now()) : std::nullopt);
        // The row with a number as its nudge still counts as a tap, but has no id, since only text
        // is accepted as one.
        EXPECT_EQ(delegate.pendingActivationNudgeID(), row.activationId);

        EXPECT_TRUE(logs.contains(u"⏰ [Notification] User responded to notification: "_s + row.action));
        EXPECT_TRUE(logs.contains(u"⏰ [Notification] Category: "_s + row.category + u", id: "_s + row.identifier));
        for (const QString &line : logs.lines())
            EXPECT_FALSE(line.contains(u"Secret task title"_s)) << line.toStdString();
    }
}

TEST_F(NotificationDelegateTest, CheckInAndRouteLogLines)
{
    test::LogCapture logs;
    // Answers the same evening check-in with the given info and action, then lets queued work run
    // so that later log lines are there too.
    const auto answer = [this](const QVariantMap &info, const QString &action) {
        delegate.receive({shownRequest(u"com.quorvel.evening-checkin"_s, u"TASK_CARRYOVER"_s, info), action}, [] {});
        turnEventLoop();
    };
    const QVariantMap evening{{u"carryoverType"_s, u"evening"_s}};
    answer(evening, u"default"_s);
    answer(evening, u"CARRY_OVER_ACTION"_s);
    answer(evening, u"REVIEW_LATER_ACTION"_s);
    answer(evening, u"dismiss"_s);
    answer(evening, u"ODD"_s);
    // This answer has no carry-over type, so it is handled as a push in spite of its category, and
    // its type leads to the focus brief.
    answer({{u"type"_s, u"focus_brief_ready"_s}}, u"default"_s);
    for (const QString &line : {u"⏰ [Notification] Carryover type: evening"_s,
                                u"⏰ [Notification] User tapped notification - showing prompt"_s,
                                u"⏰ [Notification] User selected 'Carry Over All'"_s,
                                u"⏰ [Notification] User selected 'Review Later'"_s,
                                u"⏰ [Notification] User dismissed notification"_s,
                                u"⏰ [Notification] Unknown action: ODD"_s,
                                u"⏰ [Notification] Posted ShowTaskCarryoverPrompt notification"_s,
                                u"⏰ [Notification] Push tapped - routing to focusBrief"_s})
        EXPECT_TRUE(logs.contains(line)) << line.toStdString();
}

// The notification centre waits for one completion per answer. Neither a missing handler nor one
// that completes twice may change that number.
TEST_F(NotificationDelegateTest, WithoutHandlersOrWithAHandlerCallingTwiceTheAnswerStillCompletesOnce)
{
    // An empty function takes away the handler that SetUp installed.
    delegate.setMeetingAlertHandler({});
    delegate.setTaskReminderHandler([](TaskReminderResponse, NotificationContent, NotificationDelegate::Completion completion) {
        completion();
        completion();
    });
    int completions = 0;
    delegate.receive({shownRequest(u"meeting-alert-m-1"_s, u"MEETING_ALERT"_s, meetingInfo()), u"MEETING_RECORD_ACTION"_s},
                     [&] { ++completions; });
    // The identifier does not contain the task's id, so the reminder can only be recognised by the
    // id in its user info.
    delegate.receive({shownRequest(u"task-reminder-1"_s, u"TASK_REMINDER"_s, {{u"task_id"_s, lowerText(delegateTask)}}),
                      u"TASK_REMINDER_DONE"_s},
                     [&] { ++completions; });
    EXPECT_EQ(completions, 0);
    turnEventLoop();
    // Two answers give two completions. The doubled call of the reminder handler would otherwise
    // make it three.
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(delegate.pendingMeetingRecordPayload()) << "stored without a handler too";

    // The delegate gone before the main thread's turn: the centre is still answered.
    auto shortLived = std::make_unique<NotificationDelegate>(NotificationDelegate::Collaborators{analytics, router, notifications, clock});
    shortLived->receive({shownRequest(u"meeting-alert-m-1"_s, u"MEETING_ALERT"_s, meetingInfo()), u"default"_s},
                        [&] { ++completions; });
    shortLived.reset();
    turnEventLoop();
    // The third completion arrives without its delegate, so the queued work must carry the
    // completion itself and not rely on the delegate still being there.
    EXPECT_EQ(completions, 3);
}

TEST_F(NotificationDelegateTest, TheCentresAnswersFinishOnceTheCompletionRan)
{
    // Here the answers come through the centre, not from direct calls. The requests have to be
    // added first, because respond finds them by their identifier.
    InMemoryUserNotificationCenter center(clock);
    center.setDelegate(&delegate);
    test::runTask(center.add(shownRequest(u"com.quorvel.morning-checkin"_s, u"TASK_CARRYOVER"_s,
                                          {{u"carryoverType"_s, u"morning"_s}})));
    test::runTask(center.add(shownRequest(u"meeting-alert-m-1"_s, u"MEETING_ALERT"_s, meetingInfo())));

    test::runTask(center.respond(u"com.quorvel.morning-checkin"_s, u"default"_s));
    turnEventLoop();
    EXPECT_EQ(delegate.pendingCarryoverType(), CarryoverType::morning);
    // No turn of the event loop follows this call. The handler can therefore only be in the list
    // if the task of the answer waited for its completion.
    test::runTask(center.respond(u"meeting-alert-m-1"_s, u"MEETING_JOIN_ACTION"_s));
    EXPECT_EQ(handled, QStringList{u"meeting:join"_s}) << "the answer finished after the handler ran";
}

TEST_F(NotificationDelegateTest, ShowsEverythingButActionsReadyInFrontAndCountsEachDelivery)
{
    test::LogCapture logs;
    struct Case
    {
        QString identifier;
        QVariantMap userInfo;
        NotificationPresentationOptions expected;
        QString type;
    };
    // Banner and sound together are what a notification shows while the application is in front.
    // The empty options in the first case mean that it is not shown at all.
    const NotificationPresentationOptions shown = NotificationPresentation::banner | NotificationPresentation::sound;
    // The hidden notification still counts as delivered. As with answers, the counted type comes
    // from the identifier: task_assigned in the user info counts as unknown, and a check-in
    // without any info is still recognised. A type that is a number does not keep the notification
    // from being shown.
    const QList<Case> cases = {
        {u"push-1"_s, {{u"type"_s, u"actions_ready"_s}}, {}, u"unknown"_s},
        {u"push-2"_s, {{u"type"_s, u"task_assigned"_s}}, shown, u"unknown"_s},
        {u"com.quorvel.evening-checkin"_s, {}, shown, u"task_carryover_evening"_s},
        {u"timer-progress-focus-1"_s, {{u"type"_s, 3}}, shown, u"timer_progress"_s},
    };
    for (const Case &c : cases) {
        analytics.delivered.clear();
        EXPECT_EQ(delegate.willPresent(shownRequest(c.identifier, QString(), c.userInfo)), c.expected)
            << c.identifier.toStdString();
        EXPECT_EQ(analytics.delivered, QStringList{c.type});
        EXPECT_TRUE(logs.contains(u"⏰ [Notification] Received notification in foreground: "_s + c.identifier));
    }
}

TEST_F(NotificationDelegateTest, TheCarryOverPromptAndTheActivationTapKeepTheirState)
{
    // The signal comes before the change, so reading the property inside the slot gives the former
    // value. Two prompts leave no value and then evening in this list.
    QList<std::optional<CarryoverType>> seenBefore;
    QObject::connect(&delegate, &NotificationDelegate::pendingCarryoverTypeAboutToChange,
                     [&] { seenBefore.append(delegate.pendingCarryoverType()); });
    delegate.showCarryoverPrompt(CarryoverType::evening);
    EXPECT_FALSE(delegate.shouldShowCarryoverPrompt()) << "queued on the main thread";
    turnEventLoop();
    EXPECT_TRUE(delegate.shouldShowCarryoverPrompt());
    // The prompt is already open at this point. The second call replaces its type and leaves it
    // open.
    delegate.showCarryoverPrompt(CarryoverType::appLaunch);
    turnEventLoop();
    EXPECT_EQ(delegate.pendingCarryoverType(), CarryoverType::appLaunch);
    EXPECT_EQ(seenBefore, (QList<std::optional<CarryoverType>>{std::nullopt, CarryoverType::evening}));
    EXPECT_TRUE(delegate.shouldShowCarryoverPrompt()) << "only the host closes it";

    delegate.receive({shownRequest(u"a"_s, QString(), {{u"activationNudge"_s, u"activation_day2"_s}}), u"default"_s}, [] {});
    turnEventLoop();
    // The manual clock stands still, so this is also the time stored for the tap, and the seconds
    // added below are its exact age.
    const QDateTime tap = clock.now();
    EXPECT_TRUE(delegate.hasRecentActivationNudgeTap(tap.addSecs(599), 600));
    EXPECT_EQ(delegate.pendingActivationNudgeID(), u"activation_day2"_s);
    // The limit belongs to the window: a tap 600 seconds old is still recent, one of 601 seconds
    // is not.
    EXPECT_TRUE(delegate.hasRecentActivationNudgeTap(tap.addSecs(600), 600));
    // Asking about an expired tap also forgets it, together with its id. The last question shows
    // this: it uses the time of the tap itself, an age of zero, and still gets no.
    EXPECT_FALSE(delegate.hasRecentActivationNudgeTap(tap.addSecs(601), 600));
    EXPECT_EQ(delegate.pendingActivationNudgeTapAt(), std::nullopt);
    EXPECT_EQ(delegate.pendingActivationNudgeID(), std::nullopt);
    EXPECT_FALSE(delegate.hasRecentActivationNudgeTap(tap, 600));

    delegate.receive({shownRequest(u"a"_s, QString(), {{u"activationNudge"_s, u"activation_day1"_s}}), u"default"_s}, [] {});
    turnEventLoop();
    // Clearing must work on a fresh tap too. The clock has not moved since it was stored, so only
    // the clearing can explain the negative answer.
    delegate.clearActivationNudgeTap();
    EXPECT_FALSE(delegate.hasRecentActivationNudgeTap(clock.now(), 600));
}
