/*
 * Checks three sets of rules around task reminders: whose identity a list of tasks needs, which
 * reminder state and badge a task gets, and how a reminder time is worded. Tables of cases feed
 * parameterized tests, and a few plain tests cover what does not fit a table. The state tests
 * measure from the fixed instant kNow, and the wording tests pass in their own current time, zone
 * and locale. The results therefore do not depend on when or where the tests run.
 */
#include "tasks/TaskPeopleInfo.h"
#include "tasks/TaskReminder.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace quorvel {
namespace {

const QUuid kMe = QUuid::fromString(u"11111111-0000-4000-8000-000000000001");
const QUuid kBob = QUuid::fromString(u"22222222-0000-4000-8000-000000000002");
const QUuid kCarol = QUuid::fromString(u"33333333-0000-4000-8000-000000000003");

// Pads n with zeros to twelve decimal digits, so 1 ends the id in 000000000001 and the text stays
// a valid UUID. Owner, assignee and reminder are left for the test to fill in.
JournalTask reminderTask(int n)
{
    JournalTask task;
    task.id = QUuid::fromString(QStringLiteral("7A000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    task.title = QStringLiteral("Call the printer");
    return task;
}

// ---- whose identity the tasks need ----------------------------------------------------------------

struct PeopleCase
{
    // Becomes the suffix of the generated test's name, so it must be unique within the table and
    // hold just letters, digits or underscores, as GoogleTest demands.
    const char *name;
    std::optional<QUuid> owner;
    std::optional<QUuid> assignee;
    std::optional<QUuid> currentUser;
    QSet<QUuid> needed;
};

class TaskPeopleNeededTest : public ::testing::TestWithParam<PeopleCase>
{
};

TEST_P(TaskPeopleNeededTest, namesOnlyTheOtherPersonOfASharedTask)
{
    const PeopleCase &c = GetParam();
    JournalTask task = reminderTask(1);
    task.ownerUserId = c.owner;
    task.assignedToUserId = c.assignee;
    // The current user is an argument, so the signed-out cases simply pass an empty optional.
    EXPECT_EQ(TaskPeopleInfo::userIdsNeedingInfo({task}, c.currentUser), c.needed);
}

// The assignee is needed unless that is the current user, in which case the owner is. Carol's task
// for Bob therefore needs Bob alone, and her task for me needs Carol. Without an assignee a
// signed-in user needs nobody, even for Carol's task, but with nobody signed in the owner is
// needed.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskPeopleNeededTest,
    ::testing::Values(PeopleCase{"handedByMeToBob", kMe, kBob, kMe, {kBob}},
                      PeopleCase{"handedByCarolToMe", kCarol, kMe, kMe, {kCarol}},
                      PeopleCase{"carolsTaskForBob", kCarol, kBob, kMe, {kBob}},
                      PeopleCase{"myOwnTask", kMe, std::nullopt, kMe, {}},
                      PeopleCase{"carolsUnassignedTask", kCarol, std::nullopt, kMe, {}},
                      PeopleCase{"signedOutUnassigned", kCarol, std::nullopt, std::nullopt, {kCarol}},
                      PeopleCase{"signedOutAssigned", kCarol, kBob, std::nullopt, {kBob}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TaskPeopleInfoRules, countsEachPersonOnceAndAttachesOnlyWhatIsKnown)
{
    JournalTask first = reminderTask(1);
    first.ownerUserId = kMe;
    first.assignedToUserId = kBob;
    JournalTask second = reminderTask(2);
    // Bob is assignee of both tasks, and this one has no owner. The result is a set, so he is
    // counted once.
    second.assignedToUserId = kBob;
    QList<JournalTask> tasks{first, second};
    EXPECT_EQ(TaskPeopleInfo::userIdsNeedingInfo(tasks, kMe), QSet<QUuid>{kBob});

    const SharedUserInfo oldBob{kBob, u"OB"_s, u"Old Bob"_s, std::nullopt, std::nullopt};
    tasks[0].assigneeInfo = oldBob;
    // An empty map must not wipe identities that are already attached, or a lookup without results
    // would blank names on screen.
    TaskPeopleInfo::attach({}, tasks);
    EXPECT_EQ(tasks[0].assigneeInfo, oldBob);

    JournalTask handed = reminderTask(3);
    handed.ownerUserId = kCarol;
    handed.assignedToUserId = kMe;
    // Bob's details do not match the assignee here, which is me. That makes it visible whether
    // attach touches a field it was given no identity for.
    handed.assigneeInfo = oldBob;
    tasks.append(handed);
    const SharedUserInfo carol{kCarol, u"CA"_s, u"Carol"_s, std::nullopt, std::nullopt};
    TaskPeopleInfo::attach({{kCarol, carol}}, tasks);
    EXPECT_EQ(tasks[2].ownerInfo, carol);
    EXPECT_EQ(tasks[2].assigneeInfo, oldBob); // only the owner's identity was given
    EXPECT_EQ(tasks[0].assigneeInfo, oldBob);
    // The second task has no owner id, so there is nothing to match against the map.
    EXPECT_FALSE(tasks[1].ownerInfo);
}

// ---- reminder state --------------------------------------------------------------------------------

const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

struct StateCase
{
    const char *name;
    qint64 remindOffsetSeconds;
    // Seconds from kNow to the delivery, negative for the past; empty means that no delivery was
    // recorded.
    std::optional<qint64> remindedOffsetSeconds;
    bool completed;
    TaskReminderState::Kind kind;
    std::optional<TaskReminderDisplay::State> badge;
};

class TaskReminderStateTable : public ::testing::TestWithParam<StateCase>
{
};

TEST_P(TaskReminderStateTable, classifiesAndBadges)
{
    const StateCase &c = GetParam();
    JournalTask task = reminderTask(1);
    task.remindAt = kNow.addSecs(c.remindOffsetSeconds);
    if (c.remindedOffsetSeconds)
        task.remindedAt = kNow.addSecs(*c.remindedOffsetSeconds);
    task.isCompleted = c.completed;

    // The state carries the task's own reminder time in each row of the table, whatever the kind.
    EXPECT_EQ(reminderState(task, kNow), (TaskReminderState{c.kind, task.remindAt}));
    const auto badge = TaskReminderDisplay::forTask(task, kNow, u"UTC"_s, QLocale(u"en_US"_s));
    // This has to be an ASSERT: it stops the test on a mismatch, so both optionals are known to be
    // filled when they are dereferenced below.
    ASSERT_EQ(badge.has_value(), c.badge.has_value());
    if (!badge)
        return;
    EXPECT_EQ(badge->state, *c.badge);
    const QString time = TaskReminderDisplay::timeText(*task.remindAt, kNow, u"UTC"_s, QLocale(u"en_US"_s));
    // The badge reuses the plain time text and puts a prefix before it for a missed reminder, so
    // the two wordings cannot drift apart.
    EXPECT_EQ(badge->text, c.kind == TaskReminderState::Kind::missed ? u"Missed · "_s + time : time);
}

using K = TaskReminderState::Kind;
using B = TaskReminderDisplay::State;

// The two-hour grace period includes its end: 7200 seconds ago is still scheduled, 7201 is missed.
// A delivery counts from the reminder time on, so -7201 against -7201 is fired, while one a day
// earlier is ignored and the reminder is missed. A completed task is fired even with its reminder
// an hour ahead, and shows no badge.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskReminderStateTable,
    ::testing::Values(StateCase{"anHourAhead", 3600, std::nullopt, false, K::scheduled, B::upcoming},
                      StateCase{"anHourAgo", -3600, std::nullopt, false, K::scheduled, B::upcoming},
                      StateCase{"exactlyTwoHoursAgo", -7200, std::nullopt, false, K::scheduled, B::upcoming},
                      StateCase{"twoHoursAndASecondAgo", -7201, std::nullopt, false, K::missed, B::missed},
                      StateCase{"deliveredAtTheTime", -7201, -7201, false, K::fired, B::sent},
                      StateCase{"deliveredLater", -60, 0, false, K::fired, B::sent},
                      StateCase{"aDeliveryBeforeTheTimeDoesNotCount", -7201, -7201 - 86400, false, K::missed,
                                B::missed},
                      StateCase{"completedShowsNoBadge", 3600, std::nullopt, true, K::fired, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TaskReminderStateRules, noReminderIsNoneWithoutBadge)
{
    const JournalTask task = reminderTask(1);
    EXPECT_EQ(reminderState(task, kNow), TaskReminderState::none());
    EXPECT_FALSE(TaskReminderDisplay::forTask(task, kNow, u"UTC"_s, QLocale(u"en_US"_s)));
}

// ---- time texts: the zone and the locale are the caller's, whatever the device's zone ---------------

struct TimeTextCase
{
    const char *name;
    // Calendar days from 10 March in New York, not multiples of 24 hours.
    int dayOffset;
    const char *english; // en_US
    const char *german;  // de_DE
};

class TaskReminderTimeText : public ::testing::TestWithParam<TimeTextCase>
{
};

TEST_P(TaskReminderTimeText, readsTheDayWordOrDateAndTheTime)
{
    const TimeTextCase &c = GetParam();
    // Tuesday 10 March 2026, 08:00 in New York; reminders at 09:30 there.
    const QTimeZone newYork("America/New_York");
    const QDateTime now(QDate(2026, 3, 10), QTime(8, 0), newYork);
    const QDateTime at(QDate(2026, 3, 10).addDays(c.dayOffset), QTime(9, 30), newYork);
    EXPECT_EQ(TaskReminderDisplay::timeText(at, now, u"America/New_York"_s, QLocale(u"en_US"_s)),
              QString::fromUtf8(c.english));
    EXPECT_EQ(TaskReminderDisplay::timeText(at, now, u"America/New_York"_s, QLocale(u"de_DE"_s)),
              QString::fromUtf8(c.german));
}

// Two to six days ahead read as a weekday; seven would repeat Tuesday, so the date takes over.
// Past days beyond yesterday go straight to the date. The words Tomorrow and Yesterday stay
// English under the German locale, while weekdays, months and the clock follow it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskReminderTimeText,
    ::testing::Values(TimeTextCase{"today", 0, "9:30 AM", "09:30"},
                      TimeTextCase{"tomorrow", 1, "Tomorrow 9:30 AM", "Tomorrow 09:30"},
                      TimeTextCase{"yesterday", -1, "Yesterday 9:30 AM", "Yesterday 09:30"},
                      TimeTextCase{"twoDaysAhead", 2, "Thu 9:30 AM", "Do 09:30"},
                      TimeTextCase{"threeDaysAhead", 3, "Fri 9:30 AM", "Fr 09:30"},
                      TimeTextCase{"sixDaysAhead", 6, "Mon 9:30 AM", "Mo 09:30"},
                      TimeTextCase{"aWeekAhead", 7, "Mar 17, 9:30 AM", "17. März, 09:30"},
                      TimeTextCase{"tenDaysAhead", 10, "Mar 20, 9:30 AM", "20. März, 09:30"},
                      TimeTextCase{"twoDaysBack", -2, "Mar 8, 9:30 AM", "8. März, 09:30"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TaskReminderTimeTextRules, theDayChangesWithTheCallersZone)
{
    // Noon UTC is still 10 March in Tokyo and in Los Angeles; 23:30 UTC is 11 March in Tokyo only.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    // Tokyo is nine hours ahead, so this is 08:30 on 11 March there, while now is 21:00 on the
    // 10th: tomorrow. Los Angeles is seven hours behind on this date, giving 16:30 on the same day
    // and no day word.
    const QDateTime at(QDate(2026, 3, 10), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(TaskReminderDisplay::timeText(at, now, u"Asia/Tokyo"_s, QLocale(u"en_US"_s)), u"Tomorrow 8:30 AM"_s);
    EXPECT_EQ(TaskReminderDisplay::timeText(at, now, u"America/Los_Angeles"_s, QLocale(u"en_US"_s)), u"4:30 PM"_s);
    // No narrow no-break space survives.
    EXPECT_FALSE(TaskReminderDisplay::timeText(at, now, u"UTC"_s, QLocale(u"en_US"_s)).contains(QChar(0x202F)));
}

TEST(TaskReminderTimeTextRules, anEmptyZoneIsTheDevicesCalendar)
{
    // Both instants are in local time, so the expected texts hold on a machine in whichever zone
    // it runs.
    const QDateTime now(QDate(2026, 3, 10), QTime(8, 0), Qt::LocalTime);
    const QDateTime at(QDate(2026, 3, 11), QTime(21, 5), Qt::LocalTime);
    EXPECT_EQ(TaskReminderDisplay::timeText(at, now, {}, QLocale(u"en_US"_s)), u"Tomorrow 9:05 PM"_s);
    EXPECT_EQ(TaskReminderDisplay::timeText(at, now, {}, QLocale(u"de_DE"_s)), u"Tomorrow 21:05"_s);
}

} // namespace
} // namespace quorvel
