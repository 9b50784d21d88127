/*
 * Checks how the notification delegate presents a notification and where it sends the user's
 * answer. A request goes into the in-memory centre, an answer is given to it there, and the
 * delegate calls its collaborators. Each collaborator only appends a line to one shared list, so a
 * test compares the full order of calls, and an empty list means the answer was ignored.
 */
#include "ManualClock.h"
#include "TaskRunner.h"

#include "MacNotificationDelegate.h"
#include "notifications/InMemoryUserNotificationCenter.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

const QString taskText = QStringLiteral("6f1d2c3b-4a5e-4f60-8a7b-9c0d1e2f3a4b");
const QString entryText = QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d");

// Eight characters are enough to tell the two ids apart and keep the expected lines short:
// 6f1d2c3b is the task and 0a1b2c3d the note.
QString brief(const QUuid &id) { return id.toString(QUuid::WithoutBraces).left(8); }
QString brief(const std::optional<QUuid> &id) { return id ? brief(*id) : QStringLiteral("none"); }

// The delegate set on the in-memory centre, with every collaborator writing what it was asked.
class MacNotificationDelegateTest : public ::testing::Test
{
protected:
    // The members are already built when this body runs, so the delegate can be handed to the
    // centre here.
    MacNotificationDelegateTest()
    {
        center.setDelegate(&delegate);
    }

    MacNotificationDelegate::Collaborators recorders()
    {
        MacNotificationDelegate::Collaborators c;
        // The ids and title are taken by value because a coroutine copies such parameters into its
        // own frame, where they stay valid across a suspension.
        c.completeTask = [this](QUuid task, QString title, std::optional<QUuid> entry) -> QCoro::Task<> {
            calls << QStringLiteral("done %1 %2 %3").arg(brief(task), title, brief(entry));
            co_return;
        };
        c.snooze = [this](QUuid task, QString title, std::optional<QUuid> entry, int minutes) -> QCoro::Task<> {
            calls << QStringLiteral("snooze %1 %2 %3 %4").arg(brief(task), title, brief(entry)).arg(minutes);
            co_return;
        };
        // Read at the time of the call, so a test can change mainWindowOpen after the delegate has
        // been built.
        c.hasMainWindow = [this] { return mainWindowOpen; };
        c.openMainWindow = [this] { calls << QStringLiteral("open window"); };
        c.activate = [this] { calls << QStringLiteral("activate"); };
        c.postOpenEntryRequest = [this](QUuid entry, std::optional<QUuid> task) -> QCoro::Task<> {
            calls << QStringLiteral("open entry %1 at %2").arg(brief(entry), brief(task));
            co_return;
        };
        c.postOpenActions = [this] { calls << QStringLiteral("open actions"); };
        return c;
    }

    // Sends one answer the whole way: the request has to be in the centre before it can be
    // answered by its identifier. The title set here is the one the expected done and snooze lines
    // repeat.
    void answer(QVariantMap userInfo, const QString &action, const QString &category = QStringLiteral("TASK_REMINDER"))
    {
        NotificationRequest request{QStringLiteral("task-reminder-1"),
                                    {QStringLiteral("Send the deck"), {}, true, category, QStringLiteral("task-reminders"), userInfo},
                                    std::nullopt};
        runTask(center.add(request));
        runTask(center.respond(request.identifier, action));
    }

    // The order of these members matters: the centre needs the clock when it is built, and the
    // delegate comes last so that the list and the flag its callbacks use outlive it.
    ManualClock clock;
    InMemoryUserNotificationCenter center{clock};
    QStringList calls;
    bool mainWindowOpen = true;
    MacNotificationDelegate delegate{recorders()};
};

// A task reminder gets presentation options while the app is in front; a recording limit notice,
// which carries no reminder thread, gets none.
TEST_F(MacNotificationDelegateTest, OnlyTaskRemindersShowWhileInFront)
{
    NotificationRequest reminder{QStringLiteral("task-reminder-1"), {}, std::nullopt};
    reminder.content.threadIdentifier = QStringLiteral("task-reminders");
    EXPECT_EQ(delegate.willPresent(reminder).toInt(), 26);
    NotificationRequest limit{QStringLiteral("notetaker.recording-limit"), {}, std::nullopt};
    limit.content.title = QStringLiteral("Meeting recording stops in 2 minutes");
    EXPECT_EQ(delegate.willPresent(limit).toInt(), 0);
}

struct ResponseCase
{
    // Becomes the last part of the test's name, so it has to be unique and may hold only letters,
    // digits and underscores.
    const char *name;
    QVariantMap userInfo;
    QString action;
    QString category;
    bool mainWindowOpen;
    // The complete calls in order. Empty means that nothing at all may happen, not even bringing
    // the app to the front.
    QStringList expected;
};

// Each case gets a fresh fixture, so no calls carry over from one to the next.
class ReminderResponseTest : public MacNotificationDelegateTest, public ::testing::WithParamInterface<ResponseCase>
{
};

TEST_P(ReminderResponseTest, RoutesTheAnswer)
{
    const ResponseCase &c = GetParam();
    mainWindowOpen = c.mainWindowOpen;
    answer(c.userInfo, c.action, c.category);
    EXPECT_EQ(calls, c.expected);
}

// Must stay below the id constants it copies, since globals of one source file are initialized
// from top to bottom.
const QVariantMap withNote{{QStringLiteral("task_id"), taskText}, {QStringLiteral("entry_id"), entryText}};
const QVariantMap withoutNote{{QStringLiteral("task_id"), taskText}};
const QString defaultAction = NotificationResponse::defaultActionIdentifier;
const QString reminderCategory = QStringLiteral("TASK_REMINDER");

// The two ids fail differently. A bad note id such as note-7 counts as no note, so a click still
// activates the app and opens the actions. A bad task id, whether the text 42 or the number 42,
// drops the answer entirely. The category is checked as well: the same Done action under
// TASK_CARRYOVER does nothing, and a click on a meeting alert opens no window even when none is
// open.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReminderResponseTest,
    ::testing::Values(
        ResponseCase{"done", withNote, QStringLiteral("TASK_REMINDER_DONE"), reminderCategory, true,
                     {QStringLiteral("done 6f1d2c3b Send the deck 0a1b2c3d")}},
        ResponseCase{"snooze_sixty_minutes", withoutNote, QStringLiteral("TASK_REMINDER_SNOOZE"), reminderCategory, true,
                     {QStringLiteral("snooze 6f1d2c3b Send the deck none 60")}},
        ResponseCase{"click_opens_the_note_at_the_task", withNote, defaultAction, reminderCategory, true,
                     {QStringLiteral("activate"), QStringLiteral("open entry 0a1b2c3d at 6f1d2c3b")}},
        ResponseCase{"click_without_a_window_opens_one_first", withNote, defaultAction, reminderCategory, false,
                     {QStringLiteral("open window"), QStringLiteral("activate"), QStringLiteral("open entry 0a1b2c3d at 6f1d2c3b")}},
        ResponseCase{"click_without_a_note_opens_actions", withoutNote, defaultAction, reminderCategory, true,
                     {QStringLiteral("activate"), QStringLiteral("open actions")}},
        ResponseCase{"malformed_note_id_opens_actions",
                     {{QStringLiteral("task_id"), taskText}, {QStringLiteral("entry_id"), QStringLiteral("note-7")}}, defaultAction,
                     reminderCategory, true, {QStringLiteral("activate"), QStringLiteral("open actions")}},
        ResponseCase{"upper_case_task_id", {{QStringLiteral("task_id"), taskText.toUpper()}}, QStringLiteral("TASK_REMINDER_DONE"),
                     reminderCategory, true, {QStringLiteral("done 6f1d2c3b Send the deck none")}},
        ResponseCase{"task_id_not_a_uuid", {{QStringLiteral("task_id"), QStringLiteral("42")}}, QStringLiteral("TASK_REMINDER_DONE"),
                     reminderCategory, true, {}},
        ResponseCase{"task_id_not_text", {{QStringLiteral("task_id"), 42}}, defaultAction, reminderCategory, true, {}},
        ResponseCase{"dismissed", withNote, QStringLiteral("dismiss"), reminderCategory, true, {}},
        ResponseCase{"meeting_alert", withNote, defaultAction, QStringLiteral("MEETING_ALERT"), false, {}},
        ResponseCase{"task_carryover", withNote, QStringLiteral("TASK_REMINDER_DONE"), QStringLiteral("TASK_CARRYOVER"), true, {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel::test
