// The daily task check-ins over the in-memory notification centre: their requests, their next dates
// across a change to summer time, the test notification, and which tasks a carry-over concerns.
#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include "analytics/NotificationAnalytics.h"
#include "localnotifications/NotificationCategoryRegistry.h"
#include "localnotifications/TaskCarryoverService.h"
#include "notes/JournalTask.h"
#include "notifications/InMemoryUserNotificationCenter.h"
#include "preferences/InMemoryPreferences.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The helper below and the notification centre share this zone, so the expected dates come out the
// same whatever zone the machine runs in. Only the carry-over day test depends on the system zone.
const QTimeZone carryoverBerlin(QByteArrayLiteral("Europe/Berlin"));

// Reads its arguments as Berlin wall time in 2026 and returns that instant in UTC. The offset
// depends on the date: berlinTime(3, 28, 21) is 20:00 UTC, while berlinTime(3, 29, 20) is 18:00
// UTC. QDateTime compares instants, so the results can be checked against dates held in another
// zone.
QDateTime berlinTime(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), carryoverBerlin).toUTC();
}

// googletest builds a new fixture for each test, so requests, counts and the clock start afresh.
// Members are initialised in the order they are declared, and each initialiser uses only members
// above it; keep that order when adding one.
class TaskCarryoverServiceTest : public ::testing::Test
{
protected:
    // Gives an empty optional when nothing is pending under the identifier. An empty optional
    // equals no date, so a missing request fails the comparison in the caller instead of being
    // read as a date.
    std::optional<QDateTime> nextDate(const QString &identifier)
    {
        for (const PendingNotificationRequest &pending : test::runTask(center.pendingRequests()))
            if (pending.request.identifier == identifier)
                return pending.nextTriggerDate;
        return std::nullopt;
    }

    // Saturday evening before the last Sunday of March, when Berlin moves to summer time at 02:00.
    test::ManualClock clock{berlinTime(3, 28, 21)};
    InMemoryUserNotificationCenter center{clock, carryoverBerlin};
    InMemoryPreferences defaults;
    NotificationAnalytics analytics{defaults, u"NotificationStats"_s, clock};
    TaskCarryoverService service{center, analytics};
};

} // namespace

// Checks the stored name in both directions and the texts of each type. Parsing is exact: it
// neither ignores capitals nor trims, so "Evening" and "evening " give no type.
TEST(CarryoverTypeTest, RawValuesAndTexts)
{
    struct Case
    {
        CarryoverType type;
        QString raw, title, message, primary, secondary;
    };
    const QList<Case> cases = {
        {CarryoverType::evening, u"evening"_s, u"Wrap up your day 🌙"_s,
         u"You have unfinished tasks from today. Would you like to carry them over to tomorrow?"_s,
         u"Carry Over All"_s, u"Review Later"_s},
        {CarryoverType::morning, u"morning"_s, u"Fresh start 🌅"_s,
         u"These tasks were carried over from yesterday. Ready to tackle them today?"_s, u"Let's do this!"_s,
         u"Reschedule"_s},
        {CarryoverType::appLaunch, u"appLaunch"_s, u"Welcome back! 👋"_s,
         u"We found incomplete tasks from previous days. Would you like to move them to today?"_s,
         u"Move to Today"_s, u"Not Now"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(toString(c.type), c.raw);
        EXPECT_EQ(parseCarryoverType(c.raw), c.type);
        EXPECT_EQ(CarryoverTypeCopy::title(c.type), c.title);
        EXPECT_EQ(CarryoverTypeCopy::message(c.type), c.message);
        EXPECT_EQ(CarryoverTypeCopy::primaryButtonTitle(c.type), c.primary);
        EXPECT_EQ(CarryoverTypeCopy::secondaryButtonTitle(c.type), c.secondary);
    }
    for (const QString &other : {u"AppLaunch"_s, u"Evening"_s, QString(), u"evening "_s})
        EXPECT_EQ(parseCarryoverType(other), std::nullopt) << other.toStdString();
}

// Scheduling the evening check-in twice separates two things: the centre keeps one request per
// identifier, while the statistics count every successful add.
TEST_F(TaskCarryoverServiceTest, SchedulesBothCheckInsDailyAndCountsThem)
{
    test::LogCapture logs;
    test::runTask(service.requestAuthorizationAndSchedule());
    test::runTask(service.scheduleEveningCheckIn()); // again: still one request under its identifier

    ASSERT_EQ(center.pending().size(), 2);
    // Authorization adds evening first, then morning. The repeated evening add removes the old
    // request and appends the new one, so morning has moved to the front. Both names are
    // references, so their checks stay above the cancel that empties the list.
    const NotificationRequest &morning = center.pending().at(0);
    const NotificationRequest &evening = center.pending().at(1);
    EXPECT_EQ(evening.identifier, u"com.quorvel.evening-checkin"_s);
    EXPECT_EQ(evening.content.title, u"Wrap up your day 🌙"_s);
    EXPECT_EQ(evening.content.body, u"Let's review your tasks and prepare for tomorrow"_s);
    EXPECT_TRUE(evening.content.playsSound);
    EXPECT_EQ(evening.content.categoryIdentifier, u"TASK_CARRYOVER"_s);
    // The value is the type's raw name, the same text parseCarryoverType() turns back into a type.
    EXPECT_EQ(evening.content.userInfo, (QVariantMap{{u"carryoverType"_s, u"evening"_s}}));
    EXPECT_EQ(evening.trigger, NotificationTrigger::daily(20, 0));
    EXPECT_EQ(morning.identifier, u"com.quorvel.morning-checkin"_s);
    EXPECT_EQ(morning.content.title, u"Fresh start 🌅"_s);
    EXPECT_EQ(morning.content.body, u"Good morning! Ready to tackle your tasks?"_s);
    EXPECT_EQ(morning.content.userInfo, (QVariantMap{{u"carryoverType"_s, u"morning"_s}}));
    EXPECT_EQ(morning.trigger, NotificationTrigger::daily(8, 0));

    const NotificationAnalytics::NotificationStats stats = analytics.loadStats();
    // Evening stands at 2 although only one evening request is pending, because replacing a
    // request does not take back the earlier count.
    EXPECT_EQ(stats.scheduledByType, (QMap<QString, qint64>{{u"task_carryover_evening"_s, 2}, {u"task_carryover_morning"_s, 1}}));
    EXPECT_TRUE(logs.contains(u"⏰ [TaskCarryover] Notification permission granted, scheduling check-ins"_s));
    EXPECT_TRUE(logs.contains(u"⏰ [TaskCarryover] Evening check-in scheduled for 8:00 PM daily"_s));
    EXPECT_TRUE(logs.contains(u"⏰ [TaskCarryover] Morning check-in scheduled for 8:00 AM daily"_s));

    service.cancelAllCheckIns();
    EXPECT_TRUE(center.pending().isEmpty());
    // Cancelling with nothing pending is allowed and leaves the last recorded removal naming both
    // identifiers, evening first.
    service.cancelAllCheckIns();
    EXPECT_EQ(center.removedPending.constLast(),
              (QStringList{u"com.quorvel.evening-checkin"_s, u"com.quorvel.morning-checkin"_s}));
    EXPECT_TRUE(logs.contains(u"⏰ [TaskCarryover] All check-in notifications canceled"_s));
}

// The clock starts on Saturday at 21:00, after both check-in times, so both next dates fall on
// Sunday. Saturday's 08:00 was 07:00 UTC and Sunday's is 06:00 UTC; a trigger that merely added 24
// hours would come an hour late by the wall clock.
TEST_F(TaskCarryoverServiceTest, CheckInsFollowTheWallClockAcrossTheChangeToSummerTime)
{
    test::runTask(service.requestAuthorizationAndSchedule());
    // Sunday 29 March: 08:00 is already summer time (UTC+2), 20:00 too.
    EXPECT_EQ(nextDate(service.morningCheckInIdentifier()), berlinTime(3, 29, 8));
    EXPECT_EQ(nextDate(service.eveningCheckInIdentifier()), berlinTime(3, 29, 20));
    // Pins the helper to a date written directly in UTC, so the expectations above cannot share a
    // wrong offset with the code under test.
    EXPECT_EQ(berlinTime(3, 29, 8), QDateTime(QDate(2026, 3, 29), QTime(6, 0), Qt::UTC));

    // Moves exactly to the due time: a request counts as due at that instant, not only after it.
    // The evening one is still twelve hours away.
    clock.advanceTo(berlinTime(3, 29, 8));
    center.deliverDue();
    ASSERT_EQ(center.delivered.size(), 1);
    EXPECT_EQ(center.delivered.constFirst().identifier, service.morningCheckInIdentifier());
    EXPECT_EQ(nextDate(service.morningCheckInIdentifier()), berlinTime(3, 30, 8)) << "stays for the next day";

    clock.advanceTo(berlinTime(3, 29, 20));
    center.deliverDue();
    // The list of delivered notifications accumulates, so this is the morning one plus the evening
    // one.
    EXPECT_EQ(center.delivered.size(), 2);
    EXPECT_EQ(nextDate(service.eveningCheckInIdentifier()), berlinTime(3, 30, 20));
    // A daily request stays pending after delivery, with its next date moved on by a day.
    EXPECT_EQ(center.pending().size(), 2);
}

TEST_F(TaskCarryoverServiceTest, TheTestNotificationComesFiveSecondsLaterAndReplacesAnEarlierOne)
{
    test::LogCapture logs;
    test::runTask(service.scheduleTestNotification());
    // With the start as second 0, the first request is due at second 5 and its replacement, added
    // at second 3, at second 8.
    clock.advance(3s);
    test::runTask(service.scheduleTestNotification());
    ASSERT_EQ(center.pending().size(), 1);
    const NotificationRequest &request = center.pending().constFirst();
    EXPECT_EQ(request.identifier, u"test-notification"_s);
    EXPECT_EQ(request.content.title, u"Test Notification"_s);
    EXPECT_EQ(request.content.body, u"This is a test of the task carryover system"_s);
    EXPECT_EQ(request.content.categoryIdentifier, QString());
    EXPECT_TRUE(request.content.userInfo.isEmpty());
    EXPECT_EQ(request.trigger, NotificationTrigger::afterSeconds(5));
    EXPECT_EQ(nextDate(u"test-notification"_s), clock.now().addSecs(5));
    EXPECT_TRUE(analytics.loadStats().scheduledByType.isEmpty()) << "the test is not counted";
    EXPECT_TRUE(logs.contains(u"⏰ [TaskCarryover] Test notification scheduled for 5 seconds from now"_s));

    // Second 7 is past the first request's due time, so an empty list shows that the earlier
    // request is really gone and not just hidden behind the newer one.
    clock.advance(4s);
    center.deliverDue();
    EXPECT_TRUE(center.delivered.isEmpty());
    clock.advance(1s);
    center.deliverDue();
    EXPECT_EQ(center.delivered.size(), 1);
    // Unlike the daily check-ins, a request with a delay in seconds leaves the pending list once
    // delivered.
    EXPECT_TRUE(center.pending().isEmpty());
}

TEST_F(TaskCarryoverServiceTest, AFailedAddIsLoggedAndNotCountedAndTheOtherCheckInStillGoes)
{
    test::LogCapture logs;
    // The failure applies to one add only. Evening is added first and takes it; morning then goes
    // through.
    center.failNextAdd = UserNotificationError::notSaved();
    test::runTask(service.requestAuthorizationAndSchedule());
    ASSERT_EQ(center.pending().size(), 1);
    EXPECT_EQ(center.pending().constFirst().identifier, service.morningCheckInIdentifier());
    // The whole map is compared, so a failed evening add may not even leave an entry with a zero
    // count.
    EXPECT_EQ(analytics.loadStats().scheduledByType, (QMap<QString, qint64>{{u"task_carryover_morning"_s, 1}}));
    EXPECT_TRUE(logs.contains(u"⏰ [TaskCarryover] Error scheduling evening check-in: The notification schedule couldn't be saved."_s));

    center.failNextAdd = UserNotificationError::noServer();
    test::runTask(service.scheduleTestNotification());
    EXPECT_TRUE(logs.contains(u"⏰ [TaskCarryover] Error scheduling test notification: No notification service is running on this desktop."_s));
}

TEST_F(TaskCarryoverServiceTest, ConfiguresTheFourCategories)
{
    test::LogCapture logs;
    // Empties the centre first, so the categories compared below can only come from
    // configureCategories().
    center.setCategories({});
    service.configureCategories();
    EXPECT_EQ(center.categories(), NotificationCategoryRegistry::categories());
    EXPECT_TRUE(logs.contains(u"⏰ [TaskCarryover] Notification categories configured"_s));
}

// Run under TZ=Europe/Berlin (ctest carryover_days_in_Europe_Berlin): the day is the system zone's.
TEST_F(TaskCarryoverServiceTest, CarryoverDaysAreTheLocalCalendarDays)
{
    // In another zone the same instants can fall on other days: 00:10 in Berlin on 29 March is
    // 23:10 UTC on the 28th, so the expected lists would not hold.
    if (QTimeZone::systemTimeZoneId() != "Europe/Berlin")
        GTEST_SKIP() << "runs under TZ=Europe/Berlin";
    // Writes the number as the last two digits of the id, 7 becoming "07", which keeps the id at
    // its full length and lets the loop below read the number back.
    const auto task = [](int number, QDateTime scheduled, bool completed = false) {
        JournalTask made;
        made.id = QUuid::fromString(u"00000000-0000-4000-8000-0000000000%1"_s.arg(number, 2, 10, QChar(u'0')));
        made.title = u"Task %1"_s.arg(number);
        made.scheduledDate = scheduled;
        made.isCompleted = completed;
        return made;
    };
    const QList<JournalTask> tasks = {
        task(1, berlinTime(3, 28, 23, 30)), // the day before
        task(2, berlinTime(3, 29, 0, 10)),
        task(3, berlinTime(3, 29, 23, 59)),
        task(4, berlinTime(3, 29, 12), true), // done
        task(5, berlinTime(3, 30, 0, 0)),     // the day after
        task(6, berlinTime(3, 29, 3, 0)),     // just after the clock jumped
        task(7, QDateTime()),
    };
    struct Case
    {
        QDateTime date;
        QList<int> carried;
    };
    // A task is carried when it is unfinished and its local day equals that of the given date,
    // whatever the hour. Task 4 drops out as completed and task 7 because it has no valid date.
    // Lists are compared in order, so the result must keep the order of the input.
    const QList<Case> cases = {
        {berlinTime(3, 29, 0, 10), {2, 3, 6}},
        {berlinTime(3, 29, 23, 59), {2, 3, 6}},
        {berlinTime(3, 28, 23, 59), {1}},
        // 23:30 UTC on Sunday is already Monday in Berlin.
        {QDateTime(QDate(2026, 3, 29), QTime(23, 30), Qt::UTC), {5}},
    };
    for (const Case &c : cases) {
        QList<int> carried;
        for (const JournalTask &kept : service.tasksToCarry(tasks, c.date))
            carried.append(kept.id.toString(QUuid::WithoutBraces).right(2).toInt());
        EXPECT_EQ(carried, c.carried) << c.date.toString(Qt::ISODate).toStdString();
        // The count has to follow the same rule as the list, so both are checked against one
        // expectation.
        EXPECT_EQ(service.countOfTasksToCarry(tasks, c.date), c.carried.size());
    }
    EXPECT_TRUE(service.tasksToCarry({}, clock.now()).isEmpty());
    EXPECT_EQ(service.countOfTasksToCarry({}, clock.now()), 0);
}
