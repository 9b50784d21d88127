// Task reminders as notification requests, over the in-memory notification centre.
#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include "SystemReminderCenter.h"

#include "localnotifications/NotificationIdentifiers.h"
#include "notifications/InMemoryUserNotificationCenter.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Checks how SystemReminderCenter turns planned reminders into notification requests, reads them
// back, withdraws them and asks for permission. Calls go through the reminder centre into an
// in-memory notification centre, whose recorded calls and pending requests the tests then inspect.
// Both centres share the fixture's clock and zone, so expected dates are fixed values.
// Asynchronous calls are run through test::runTask before their effects are checked, while remove
// is a plain call.
const QUuid reminderTask = QUuid::fromString(u"A1B2C3D4-0000-4000-8000-00000000000A"_s);
const QUuid reminderNote = QUuid::fromString(u"B1B2C3D4-0000-4000-8000-00000000000B"_s);

// GoogleTest builds a new fixture for each test, so recorded calls and the memory of having asked
// for permission never carry over.
class SystemReminderCenterTest : public ::testing::Test
{
protected:
    ReminderSchedulePlan::Reminder reminder(std::optional<QUuid> entryId, qint64 inSeconds = 3600)
    {
        return {reminderTask, u"Send the invoice"_s, clock.now().addSecs(inSeconds), entryId};
    }

    // Declaration order matters: members are built top to bottom, and the notification centre
    // takes the clock and zone, while the reminder centre takes the notification centre.
    test::ManualClock clock;
    QTimeZone zone{QByteArrayLiteral("Europe/Berlin")};
    InMemoryUserNotificationCenter notifications{clock, zone};
    SystemReminderCenter center{notifications, [this] { return zone; }};
};

} // namespace

TEST_F(SystemReminderCenterTest, AReminderIsOneCalendarRequestPerTaskWithItsUserInfo)
{
    // Both reminders carry the same task id, so the second add replaces the first and one request
    // stays pending.
    test::runTask(center.add(reminder(reminderNote)));
    test::runTask(center.add(reminder(std::nullopt, 7200)));

    ASSERT_EQ(notifications.pending().size(), 1);
    const NotificationRequest &request = notifications.pending().constFirst();
    // The UUID constants are written in upper case, but QUuid prints lower case, and the
    // identifier has to match that form exactly.
    EXPECT_EQ(request.identifier, u"task-reminder-a1b2c3d4-0000-4000-8000-00000000000a"_s);
    EXPECT_TRUE(request.identifier.startsWith(NotificationIdentifiers::taskReminderPrefix));
    EXPECT_EQ(request.content.title, u"Send the invoice"_s);
    EXPECT_TRUE(request.content.body.isEmpty());
    EXPECT_TRUE(request.content.playsSound);
    EXPECT_EQ(request.content.categoryIdentifier, u"TASK_REMINDER"_s);
    EXPECT_EQ(request.content.threadIdentifier, u"task-reminders"_s);
    // The second reminder had no note: no "entry_id" key at all.
    EXPECT_EQ(request.content.userInfo, (QVariantMap{{u"type"_s, u"task_reminder"_s},
                                                     {u"task_id"_s, u"a1b2c3d4-0000-4000-8000-00000000000a"_s}}));
    // 09:00 UTC + 2 h is 12:00 on the Berlin clock.
    EXPECT_EQ(request.trigger, (LocalDateTimeComponents{2026, 1, 5, 12, 0, 0}));

    // The list of added requests still holds the replaced one, which is where the note's id can be
    // checked.
    EXPECT_EQ(notifications.added.constFirst().content.userInfo.value(u"entry_id"_s),
              u"b1b2c3d4-0000-4000-8000-00000000000b"_s);
}

TEST_F(SystemReminderCenterTest, PendingRemindersAreTheTaskRequestsWithTheirNextDate)
{
    test::runTask(center.add(reminder(reminderNote)));
    NotificationRequest other;
    // Begins with "task-reminder-" too, but a task's UUID does not follow directly, so the
    // expected result leaves it out.
    other.identifier = u"task-reminder-local-a1b2c3d4-0000-4000-8000-00000000000a"_s;
    other.trigger = LocalDateTimeComponents::of(clock.now().addSecs(60), zone);
    test::runTask(notifications.add(other));
    NotificationRequest now;
    // Well-formed identifier but no trigger set: without a next date it is not reported either.
    now.identifier = ReminderSchedulePlan::identifier(reminderNote);
    test::runTask(notifications.add(now));

    const QHash<QUuid, ReminderSchedulePlan::Scheduled> pending = test::runTask(center.pendingReminders());
    EXPECT_EQ(pending, (QHash<QUuid, ReminderSchedulePlan::Scheduled>{
                           {reminderTask, {clock.now().addSecs(3600), u"Send the invoice"_s}}}));

    // Another zone: the same wall-clock time (11:00), so another instant.
    notifications.setTimeZone(QTimeZone(QByteArrayLiteral("Asia/Tokyo")));
    // The fixture's zone stays Berlin, so the change comes from the notification centre alone:
    // 11:00 in Tokyo, nine hours ahead, is 02:00 UTC.
    EXPECT_EQ(test::runTask(center.pendingReminders()).value(reminderTask).fireAt,
              QDateTime(QDate(2026, 1, 5), QTime(2, 0), Qt::UTC));
}

TEST_F(SystemReminderCenterTest, RemovingWithdrawsPendingAndShownReminders)
{
    test::runTask(center.add(reminder(reminderNote)));
    center.remove({});
    // An empty list must not reach the notification centre, not even as a call with no
    // identifiers.
    EXPECT_TRUE(notifications.removedPending.isEmpty());

    center.remove({reminderTask, reminderNote});
    const QStringList identifiers{ReminderSchedulePlan::identifier(reminderTask), ReminderSchedulePlan::identifier(reminderNote)};
    // One inner list means one call for both ids, in the order given, although only the first had
    // a pending request.
    EXPECT_EQ(notifications.removedPending, QList<QStringList>{identifiers});
    EXPECT_EQ(notifications.removedDelivered, QList<QStringList>{identifiers});
    EXPECT_TRUE(notifications.pending().isEmpty());
}

TEST_F(SystemReminderCenterTest, AsksForPermissionAtMostOncePerRun)
{
    struct Case
    {
        NotificationAuthorizationStatus status;
        bool askIfNeeded;
        bool expected;
        int requests;
    };
    const Case cases[] = {
        {NotificationAuthorizationStatus::authorized, true, true, 0},
        {NotificationAuthorizationStatus::provisional, false, true, 0},
        {NotificationAuthorizationStatus::denied, true, false, 0},
        {NotificationAuthorizationStatus::ephemeral, true, false, 0},
        {NotificationAuthorizationStatus::notDetermined, false, false, 0},
        {NotificationAuthorizationStatus::notDetermined, true, true, 1},
    };
    for (const Case &item : cases) {
        // A new pair of centres per row, since a reminder centre that has asked once would spoil
        // the later rows.
        InMemoryUserNotificationCenter fresh(clock);
        fresh.status = item.status;
        SystemReminderCenter asking(fresh);
        EXPECT_EQ(test::runTask(asking.authorize(item.askIfNeeded)), item.expected) << int(item.status);
        EXPECT_EQ(fresh.authorizationRequests, item.requests) << int(item.status);
    }

    // Refused once, not asked again in this run.
    notifications.status = NotificationAuthorizationStatus::notDetermined;
    notifications.grants = false;
    EXPECT_FALSE(test::runTask(center.authorize(true)));
    // Put back to undetermined, so that the status alone would allow another request; the count
    // staying at 1 shows that the centre remembers asking.
    notifications.status = NotificationAuthorizationStatus::notDetermined;
    EXPECT_FALSE(test::runTask(center.authorize(true)));
    EXPECT_EQ(notifications.authorizationRequests, 1);
    EXPECT_TRUE(center.askedThisRun());
}

TEST_F(SystemReminderCenterTest, AFailedAddIsLoggedAndSwallowed)
{
    test::LogCapture log;
    notifications.failNextAdd = UserNotificationError::notSaved();
    EXPECT_NO_THROW(test::runTask(center.add(reminder(reminderNote))));
    EXPECT_TRUE(log.contains(u"⚠️ [MacReminderScheduler] couldn't schedule a reminder: The notification schedule couldn't be saved."_s))
        << log.lines().join(u'\n').toStdString();
    // The failed request leaves nothing behind as pending.
    EXPECT_TRUE(notifications.pending().isEmpty());
}
