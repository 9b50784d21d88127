// The desktop notification centre against a stand-in org.freedesktop.Notifications on a private D-Bus
// daemon, in virtual time.
#include "NotificationsStandIn.h"

#include "EventWait.h"
#include "FileSizeLimit.h"
#include "HeldWorkers.h"
#include "ManualClock.h"
#include "PrivateSessionBus.h"
#include "TaskErrors.h"
#include "TaskRunner.h"
#include "TempFolderTest.h"

#include "notifications/FreedesktopNotificationCenter.h"
#include "notifications/NotificationSchedule.h"
#include "support/StoredFile.h"

#include <QtCore/QFile>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Keeps every call it gets, so a test can count both the questions and the answers that reached
// it. A test sets answer before an add to choose what the next willPresent returns.
class RecordingPresentationDelegate final : public UserNotificationCenterDelegate
{
public:
    NotificationPresentationOptions answer = NotificationPresentation::banner | NotificationPresentation::list
                                             | NotificationPresentation::sound;
    QList<NotificationRequest> asked;
    QList<NotificationResponse> responses;

    NotificationPresentationOptions willPresent(const NotificationRequest &request) override
    {
        asked.append(request);
        return answer;
    }

    // Takes the response by value, so it lives in the coroutine's frame; co_return alone makes
    // this a coroutine, and it finishes without suspending.
    QCoro::Task<> didReceive(NotificationResponse response) override
    {
        responses.append(std::move(response));
        co_return;
    }
};

class FreedesktopNotificationCenterTest : public test::TempFolderTest
{
protected:
    // Opens three connections to one private bus, so the service, the client and an unrelated
    // program are different senders to the daemon. A skip or a failed assertion here keeps the
    // test body from running.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon could start";
        service = bus.connect(u"notifications-stand-in"_s);
        client = bus.connect(u"notifications-client"_s);
        stranger = bus.connect(u"stranger"_s);
        ASSERT_TRUE(service->isConnected() && client->isConnected() && stranger->isConnected());
    }

    void startServer()
    {
        ASSERT_TRUE(service->registerObject(FreedesktopNotificationCenter::objectPath, &standIn,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service->registerService(FreedesktopNotificationCenter::serviceName));
    }

    // Builds a centre on the same schedule path each time, so destroying one and making another
    // plays a restart of the app. The two lambdas read zone and applicationIsActive when called,
    // so a test can change either under a living centre.
    std::unique_ptr<FreedesktopNotificationCenter> makeCenter()
    {
        auto center = std::make_unique<FreedesktopNotificationCenter>(FreedesktopNotificationCenter::Options{
            clock, *client, pathTo(u"scheduled-notifications.json"_s), [this] { return zone; },
            [this] { return applicationIsActive; }});
        center->setCategories({{u"TASK_REMINDER"_s,
                                {{u"TASK_REMINDER_DONE"_s, u"Done"_s, false},
                                 {u"TASK_REMINDER_SNOOZE"_s, u"Snooze 1 hour"_s, false}}}});
        center->setDelegate(&delegate);
        return center;
    }

    // Everything the centre sent before this has reached the stand-in: the bus keeps one sender's order.
    static void barrier(FreedesktopNotificationCenter &center) { test::runTask(center.authorizationStatus()); }

    // The clock is virtual but the bus is not, so this waits in real time for messages to arrive.
    // It accepts more than count; a test that must rule out extra ones compares the size
    // afterwards.
    bool waitForNotifies(qsizetype count)
    {
        return test::waitUntil([&] { return standIn.notifies.size() >= count; }, 5000);
    }

    // Without a time the request has no trigger and is shown as soon as it is added. With one, the
    // moment is turned into wall-clock parts in the zone set at the time of the call, so the same
    // moment gives other parts after a test changes zone.
    NotificationRequest reminder(const QString &identifier, std::optional<QDateTime> at,
                                 const QString &title = u"Call the bank"_s)
    {
        NotificationRequest request;
        request.identifier = identifier;
        request.content.title = title;
        request.content.playsSound = true;
        request.content.categoryIdentifier = u"TASK_REMINDER"_s;
        request.content.threadIdentifier = u"task-reminders"_s;
        request.content.userInfo = {{u"type"_s, u"task_reminder"_s}, {u"task_id"_s, identifier}};
        if (at)
            request.trigger = LocalDateTimeComponents::of(*at, zone);
        return request;
    }

    // Only queues the signal, which has no reply to wait for. The daemon stamps it with the
    // connection's own unique name, which is how a receiver can tell the service from the
    // stranger.
    static void sendSignal(QDBusConnection &from, const QString &name, const QVariantList &arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(FreedesktopNotificationCenter::objectPath,
                                                         FreedesktopNotificationCenter::interfaceName, name);
        signal.setArguments(arguments);
        from.send(signal);
    }

    // The daemon has routed what this connection sent before.
    static void roundTrip(QDBusConnection &connection)
    {
        // The answer is thrown away; what counts is that the call blocks until the daemon replies,
        // and the daemon handles one connection's messages in order.
        connection.interface()->isServiceRegistered(FreedesktopNotificationCenter::serviceName);
    }

    // Declared first, so it is destroyed last: the connections below close while their daemon
    // still runs. Centres are locals of the test bodies and are gone before any of these members.
    test::PrivateSessionBus bus;
    test::NotificationsStandIn standIn;
    std::unique_ptr<QDBusConnection> service;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<QDBusConnection> stranger;
    test::ManualClock clock;
    // One hour ahead of UTC in January, the month the dated tests use.
    QTimeZone zone{QByteArrayLiteral("Europe/Berlin")};
    bool applicationIsActive = false;
    RecordingPresentationDelegate delegate;
};

} // namespace

TEST_F(FreedesktopNotificationCenterTest, AReminderIsShownOnceAtItsTimeWithItsActionsAndHints)
{
    startServer();
    auto center = makeCenter();
    // Ends once the request is accepted, not when it is shown: the trigger lies 90 seconds ahead
    // and the clock stands still.
    test::runTask(center->add(reminder(u"task-reminder-1"_s, clock.now().addSecs(90))));

    const QList<PendingNotificationRequest> pending = test::runTask(center->pendingRequests());
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending.constFirst().nextTriggerDate, clock.now().addSecs(90));

    // One second short of the trigger. Without the barrier the empty list would prove little,
    // since a Notify sent too early could still be on its way.
    clock.advance(89s);
    barrier(*center);
    EXPECT_TRUE(standIn.notifies.isEmpty());

    clock.advance(1s);
    ASSERT_TRUE(waitForNotifies(1));
    const test::NotificationsStandIn::NotifyCall &call = standIn.notifies.constFirst();
    EXPECT_EQ(call.appName, u"Tuvo Cortivane"_s);
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.summary, u"Call the bank"_s);
    EXPECT_EQ(call.body, QString());
    // The list is flat, each identifier followed by its label: the category's two actions give
    // four strings, and the centre adds the default pair last.
    EXPECT_EQ(call.actions, (QStringList{u"TASK_REMINDER_DONE"_s, u"Done"_s, u"TASK_REMINDER_SNOOZE"_s,
                                         u"Snooze 1 hour"_s, u"default"_s, u"Open"_s}));
    // The whole map is compared, so an extra hint, such as an urgency for this ordinary request,
    // fails as much as a missing one.
    EXPECT_EQ(call.hints, (QVariantMap{{u"desktop-entry"_s, u"tuvo-cortivane"_s},
                                       {u"sound-name"_s, u"message-new-instant"_s}}));
    // In the notification specification -1 leaves the time on screen to the service.
    EXPECT_EQ(call.expireTimeout, -1);

    // Long after the trigger there is still one call and nothing pending, so a one-time request is
    // dropped once shown.
    clock.advance(2h);
    barrier(*center);
    EXPECT_EQ(standIn.notifies.size(), 1);
    EXPECT_TRUE(test::runTask(center->pendingRequests()).isEmpty());
    EXPECT_EQ(center->serverId(u"task-reminder-1"_s), 41u);
}

TEST_F(FreedesktopNotificationCenterTest, AddingTheSameIdentifierAgainReplacesThePendingAndTheShownOne)
{
    startServer();
    auto center = makeCenter();
    test::runTask(center->add(reminder(u"task-reminder-1"_s, clock.now().addSecs(90))));
    // Same identifier, later time and new title: the one pending entry must carry the 300 seconds,
    // not the 90.
    test::runTask(center->add(reminder(u"task-reminder-1"_s, clock.now().addSecs(300), u"Call the bank at 3"_s)));
    const QList<PendingNotificationRequest> pending = test::runTask(center->pendingRequests());
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending.constFirst().nextTriggerDate, clock.now().addSecs(300));

    // The moment of the replaced request; a timer left over from it would show the old reminder
    // here.
    clock.advance(90s);
    barrier(*center);
    EXPECT_TRUE(standIn.notifies.isEmpty());
    // 90 + 210 = 300 seconds since both adds, the moment of the request that replaced the first.
    clock.advance(210s);
    ASSERT_TRUE(waitForNotifies(1));
    EXPECT_EQ(standIn.notifies.constFirst().summary, u"Call the bank at 3"_s);
    barrier(*center); // the service's answer with the id has come back

    // Shown again at once: the service is asked to replace the one it shows.
    test::runTask(center->add(reminder(u"task-reminder-1"_s, std::nullopt, u"Call the bank now"_s)));
    // No wait is needed: an add without a trigger ends after the service has answered, so the call
    // is already recorded.
    ASSERT_EQ(standIn.notifies.size(), 2);
    EXPECT_EQ(standIn.notifies.at(1).replacesId, 41u);
    EXPECT_EQ(center->serverId(u"task-reminder-1"_s), 41u);
}

TEST_F(FreedesktopNotificationCenterTest, RemovingClosesAShownNotificationAndDropsAPendingOne)
{
    startServer();
    auto center = makeCenter();
    test::runTask(center->add(reminder(u"task-reminder-1"_s, std::nullopt)));
    test::runTask(center->add(reminder(u"task-reminder-2"_s, clock.now().addSecs(60))));

    // Of the three identifiers only the first has been shown and has a server id. The pending one
    // and the unknown one must cause no CloseNotification, hence the single 41 below.
    center->removeDeliveredNotifications({u"task-reminder-1"_s, u"task-reminder-2"_s, u"never-shown"_s});
    // Removing delivered notifications leaves the pending list alone, so the second reminder needs
    // its own removal.
    center->removePendingRequests({u"task-reminder-2"_s});
    EXPECT_TRUE(test::waitUntil([this] { return !standIn.closed.isEmpty(); }, 5000));
    EXPECT_EQ(standIn.closed, QList<uint>{41u});
    EXPECT_FALSE(center->serverId(u"task-reminder-1"_s));

    // Well past the 60 seconds of the removed reminder; the one call left is the first reminder's.
    clock.advance(10min);
    barrier(*center);
    EXPECT_EQ(standIn.notifies.size(), 1);
    EXPECT_TRUE(test::runTask(center->pendingRequests()).isEmpty());
}

TEST_F(FreedesktopNotificationCenterTest, AnswersCountOnlyFromTheServiceForItsOwnNotificationsAndCarryOurRequest)
{
    startServer();
    auto center = makeCenter();
    NotificationRequest shown = reminder(u"task-reminder-1"_s, std::nullopt);
    test::runTask(center->add(shown));
    // The add has ended, so the id is known and the optional can be dereferenced.
    const uint ours = *center->serverId(u"task-reminder-1"_s);
    roundTrip(*client); // the signal match rules have reached the daemon

    // Right id and right action, wrong sender. Had the close below been believed, the id would be
    // forgotten and the service's own answer further down would be lost.
    sendSignal(*stranger, u"ActionInvoked"_s, {ours, u"TASK_REMINDER_DONE"_s});
    sendSignal(*stranger, u"NotificationClosed"_s, {ours, 2u});
    // Gets the stranger's signals routed before the service sends its own; the bus promises no
    // order between two senders.
    roundTrip(*stranger);
    // An id the centre was not given, then an action the notification does not offer, then a valid
    // one. One sender's signals stay in order, so when the valid one arrives the other two have
    // been dealt with, and a count of one proves both were dropped.
    sendSignal(*service, u"ActionInvoked"_s, {ours + 100, u"TASK_REMINDER_DONE"_s});
    sendSignal(*service, u"ActionInvoked"_s, {ours, u"not-offered"_s});
    sendSignal(*service, u"ActionInvoked"_s, {ours, u"default"_s});
    ASSERT_TRUE(test::waitUntil([this] { return !delegate.responses.isEmpty(); }, 5000));
    ASSERT_EQ(delegate.responses.size(), 1);
    // The action key on the bus, "default", reaches the delegate as the centre's own constant for
    // a plain click.
    EXPECT_EQ(delegate.responses.constFirst().actionIdentifier, NotificationResponse::defaultActionIdentifier);
    EXPECT_EQ(delegate.responses.constFirst().request, shown);

    // Closed by the service: a later answer for that id is not ours any more.
    sendSignal(*service, u"NotificationClosed"_s, {ours, 2u});
    sendSignal(*service, u"ActionInvoked"_s, {ours, u"TASK_REMINDER_DONE"_s});
    roundTrip(*service);
    test::runTask(center->add(reminder(u"task-reminder-2"_s, std::nullopt)));
    // The second reminder's answer marks the end: it is sent after the late one for the closed id,
    // so a total of two shows that the late one was dropped.
    const uint second = *center->serverId(u"task-reminder-2"_s);
    sendSignal(*service, u"ActionInvoked"_s, {second, u"TASK_REMINDER_SNOOZE"_s});
    ASSERT_TRUE(test::waitUntil([this] { return delegate.responses.size() >= 2; }, 5000));
    ASSERT_EQ(delegate.responses.size(), 2);
    EXPECT_EQ(delegate.responses.at(1).request.identifier, u"task-reminder-2"_s);
    EXPECT_EQ(delegate.responses.at(1).actionIdentifier, u"TASK_REMINDER_SNOOZE"_s);
    EXPECT_FALSE(center->serverId(u"task-reminder-1"_s));
}

TEST_F(FreedesktopNotificationCenterTest, AnOverdueReminderIsShownOnceAfterARestart)
{
    startServer();
    {
        // The inner block destroys the first centre before its trigger, leaving only the schedule
        // file to remember the reminder.
        auto first = makeCenter();
        test::runTask(first->add(reminder(u"task-reminder-1"_s, clock.now().addSecs(90))));
    }
    // Qt's form of mode 0600 for a file the running user owns. The comparison is exact, so any
    // group or other permission fails.
    EXPECT_EQ(QFile::permissions(pathTo(u"scheduled-notifications.json"_s)),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // The reminder was due at 90 seconds, so the next centre finds it 510 seconds late.
    clock.advance(10min);
    {
        auto second = makeCenter();
        ASSERT_TRUE(waitForNotifies(1));
        // Lets the service's answer come back before this centre goes, so the schedule knows the
        // reminder was shown and the third centre stays quiet.
        barrier(*second);
    }
    auto third = makeCenter();
    barrier(*third);
    EXPECT_EQ(standIn.notifies.size(), 1);
    EXPECT_EQ(standIn.notifies.constFirst().summary, u"Call the bank"_s);
}

TEST_F(FreedesktopNotificationCenterTest, WithoutAServiceNothingIsAuthorisedAndDueRemindersWaitForOne)
{
    // No server is started yet, so the service name has no owner on the bus.
    auto center = makeCenter();
    EXPECT_EQ(test::runTask(center->authorizationStatus()), NotificationAuthorizationStatus::denied);
    EXPECT_FALSE(test::runTask(center->requestAuthorization()));
    // runTask passes on the exception thrown in the task. Reaching the line after it means the add
    // claimed success, which fails the test.
    try {
        test::runTask(center->add(reminder(u"task-reminder-1"_s, std::nullopt)));
        ADD_FAILURE() << "a notification without a service was reported as shown";
    } catch (const UserNotificationError &error) {
        EXPECT_EQ(error.kind(), UserNotificationErrorKind::noServer);
    }

    // A request for later is accepted without a service, unlike one to be shown at once. A minute
    // past its time it is still pending, and the refused first request is not, which gives the
    // count of one.
    test::runTask(center->add(reminder(u"task-reminder-2"_s, clock.now().addSecs(60))));
    clock.advance(2min);
    barrier(*center);
    EXPECT_EQ(test::runTask(center->pendingRequests()).size(), 1);

    // The clock does not move here: the service name appearing on the bus is what sends the
    // waiting reminder.
    startServer();
    ASSERT_TRUE(waitForNotifies(1));
    EXPECT_EQ(standIn.notifies.constFirst().summary, u"Call the bank"_s);
    EXPECT_TRUE(test::runTask(center->requestAuthorization()));
    // Polled, because the request leaves the pending list only after the service's answer has come
    // back, which is later than the Notify that waitForNotifies sees.
    EXPECT_TRUE(test::waitUntil([&] { return test::runTask(center->pendingRequests()).isEmpty(); }, 5000));
}

TEST_F(FreedesktopNotificationCenterTest, AfterAZoneChangeTheReminderKeepsItsWallClockTime)
{
    startServer();
    auto center = makeCenter();
    // 10:00 in Berlin is 04:00 in New York.
    const QDateTime tenInBerlin(clock.now().toTimeZone(zone).date().addDays(1), QTime(10, 0), zone);
    test::runTask(center->add(reminder(u"task-reminder-1"_s, tenInBerlin)));

    // Changing the zone is not enough: the centre works out its next moment again when
    // timeZoneChanged tells it to.
    zone = QTimeZone(QByteArrayLiteral("America/New_York"));
    center->timeZoneChanged();
    // Ten in Berlin is still the same date in New York, so the new moment is ten o'clock there,
    // 16:00 in Berlin and six hours later than before.
    const QDateTime tenInNewYork(tenInBerlin.toTimeZone(zone).date(), QTime(10, 0), zone);
    const QList<PendingNotificationRequest> pending = test::runTask(center->pendingRequests());
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending.constFirst().nextTriggerDate, tenInNewYork.toUTC());

    // A minute past the old Berlin moment, where a wait that was not moved would have shown it.
    clock.advanceTo(tenInBerlin.addSecs(60));
    barrier(*center);
    EXPECT_TRUE(standIn.notifies.isEmpty());
    clock.advanceTo(tenInNewYork);
    EXPECT_TRUE(waitForNotifies(1));
}

TEST_F(FreedesktopNotificationCenterTest, WhileTheAppIsInFrontTheDelegateDecidesWhatShows)
{
    startServer();
    auto center = makeCenter();
    applicationIsActive = true;

    // An empty answer suppresses the notification: the delegate is asked, no Notify is sent and no
    // server id is kept, yet the add still ends without an error.
    delegate.answer = {};
    test::runTask(center->add(reminder(u"meeting-limit"_s, std::nullopt)));
    delegate.answer = NotificationPresentation::banner | NotificationPresentation::list;
    test::runTask(center->add(reminder(u"task-reminder-1"_s, std::nullopt)));

    ASSERT_EQ(delegate.asked.size(), 2);
    ASSERT_EQ(standIn.notifies.size(), 1);
    // The request asks for a sound, but the delegate's second answer leaves it out, so the
    // sound-name hint is missing.
    EXPECT_EQ(standIn.notifies.constFirst().hints, (QVariantMap{{u"desktop-entry"_s, u"tuvo-cortivane"_s}}));
    EXPECT_FALSE(center->serverId(u"meeting-limit"_s));

    applicationIsActive = false;
    test::runTask(center->add(reminder(u"task-reminder-2"_s, std::nullopt)));
    // With the app in the background the delegate is not asked, so its count stays at two while
    // the notification goes out.
    EXPECT_EQ(delegate.asked.size(), 2);
    EXPECT_EQ(standIn.notifies.size(), 2);
}

TEST_F(FreedesktopNotificationCenterTest, ABodyIsSentAsTextWhereTheServiceReadsMarkup)
{
    // Set before the service starts, so the centre cannot have seen the shorter list. The other
    // tests run without this capability.
    standIn.capabilities.append(u"body-markup"_s);
    startServer();
    auto center = makeCenter();
    NotificationRequest request = reminder(u"meeting-limit"_s, std::nullopt);
    request.content.body = u"Stops in 2 minutes <b>&</b>"_s;
    test::runTask(center->add(request));
    ASSERT_EQ(standIn.notifies.size(), 1);
    // Each <, > and & becomes its entity, so the user sees the tags as typed instead of bold text.
    EXPECT_EQ(standIn.notifies.constFirst().body, u"Stops in 2 minutes &lt;b&gt;&amp;&lt;/b&gt;"_s);
}

// The schedule file: what a restart reads back, and a damaged file put aside.
TEST_F(FreedesktopNotificationCenterTest, TheScheduleFileKeepsRequestsWhole)
{
    const QString path = pathTo(u"schedule.json"_s);
    NotificationRequest request = reminder(u"task-reminder-1"_s, clock.now().addSecs(90));
    request.content.body = u"Body"_s;
    // A number and a flag beside the strings check that userInfo values keep their kind in the
    // file. The number is compared through toLongLong because the integer type read back may
    // differ from the int put in.
    request.content.userInfo.insert(u"count"_s, 3);
    request.content.userInfo.insert(u"flag"_s, true);
    {
        NotificationSchedule schedule(path, &clock);
        test::runTask(schedule.put(request));
        test::runTask(schedule.put(reminder(u"task-reminder-2"_s, clock.now().addSecs(30))));
        // The repeated put keeps its first place in the list; appending it would make the second
        // reminder come first in the reread.
        test::runTask(schedule.put(request)); // replaced in place
    }
    NotificationSchedule reread(path);
    ASSERT_EQ(reread.requests().size(), 2);
    EXPECT_EQ(reread.requests().constFirst().identifier, u"task-reminder-1"_s);
    EXPECT_EQ(reread.requests().constFirst().content.title, request.content.title);
    EXPECT_EQ(reread.requests().constFirst().content.userInfo.value(u"count"_s).toLongLong(), 3);
    EXPECT_EQ(reread.requests().constFirst().content.userInfo.value(u"flag"_s), QVariant(true));
    EXPECT_EQ(reread.requests().constFirst().trigger, request.trigger);
    // The list keeps the order of adding, so the earliest moment, 30 seconds, belongs to its
    // second entry. At 60 seconds that one is due and the one at 90 is not.
    EXPECT_EQ(reread.earliestAfter(clock.now(), zone), clock.now().addSecs(30));
    EXPECT_EQ(reread.due(clock.now().addSecs(60), zone).size(), 1);

    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // JSON cut off in the middle. The schedule starts empty and moves the file to a name ending in
    // .damaged, so its content is not lost to the next write.
    damaged.write("{\"requests\": [");
    damaged.close();
    NotificationSchedule afterDamage(path);
    EXPECT_TRUE(afterDamage.requests().isEmpty());
    EXPECT_TRUE(QFile::exists(path + u".damaged"_s));
}

TEST_F(FreedesktopNotificationCenterTest, AZoneChangeEastShowsAReminderOnceAtItsMoment)
{
    startServer();
    auto center = makeCenter();
    // 10:00 in Berlin, a reminder for 15:00 there; Tokyo's clock shows 15:00 long before that moment.
    const QDateTime threeInBerlin(QDate(2026, 1, 5), QTime(15, 0), zone);
    // Stored as 15:00 on the wall clock. In Tokyo that is 07:00 in Berlin, already past, so
    // following the new clock would show it at once.
    test::runTask(center->add(reminder(u"task-reminder-1"_s, threeInBerlin)));

    zone = QTimeZone(QByteArrayLiteral("Asia/Tokyo"));
    center->timeZoneChanged();
    barrier(*center);
    EXPECT_TRUE(standIn.notifies.isEmpty()) << "shown hours early";
    // A move east keeps the original moment, while the move west in the test above follows the new
    // wall clock to a later one.
    EXPECT_EQ(test::runTask(center->pendingRequests()).constFirst().nextTriggerDate, threeInBerlin.toUTC());

    // The scheduler adds the same reminder again, now as Tokyo's wall-clock time of that moment.
    test::runTask(center->add(reminder(u"task-reminder-1"_s, threeInBerlin)));
    // This add stored 23:00 in Tokyo, the same moment as 15:00 in Berlin. The pair of steps around
    // that moment shows that both forms lead to one notification.
    clock.advanceTo(threeInBerlin.addSecs(-1));
    barrier(*center);
    EXPECT_TRUE(standIn.notifies.isEmpty());
    clock.advanceTo(threeInBerlin);
    ASSERT_TRUE(waitForNotifies(1));
    barrier(*center);

    // Added again for the moment it was shown for: nothing more, now or later.
    test::runTask(center->add(reminder(u"task-reminder-1"_s, threeInBerlin)));
    // A request whose moment has passed would normally be shown at once; the record of what was
    // delivered, and for when, holds this one back.
    clock.advance(1h);
    barrier(*center);
    EXPECT_EQ(standIn.notifies.size(), 1);
    EXPECT_TRUE(test::runTask(center->pendingRequests()).isEmpty());

    // A snooze is another moment: shown again.
    test::runTask(center->add(reminder(u"task-reminder-1"_s, clock.now().addSecs(60))));
    clock.advance(1min);
    EXPECT_TRUE(waitForNotifies(2));
}

TEST_F(FreedesktopNotificationCenterTest, RemindersDueAtLaunchWaitForTheCategoriesAndKeepTheirButtonsAcrossRestarts)
{
    startServer();
    {
        auto first = makeCenter();
        test::runTask(first->add(reminder(u"task-reminder-1"_s, clock.now().addSecs(90))));
    }
    clock.advance(10min);

    // Launch: the centre exists before the categories are registered.
    auto second = std::make_unique<FreedesktopNotificationCenter>(FreedesktopNotificationCenter::Options{
        clock, *client, pathTo(u"scheduled-notifications.json"_s), [this] { return zone; }, [] { return false; }});
    // The delegate alone does not release the overdue reminder: sent now, it would go out without
    // its buttons.
    second->setDelegate(&delegate);
    barrier(*second);
    EXPECT_TRUE(standIn.notifies.isEmpty());
    // Registering the categories is what lets the overdue reminder go, now with its two actions.
    second->setCategories({{u"TASK_REMINDER"_s,
                            {{u"TASK_REMINDER_DONE"_s, u"Done"_s, false},
                             {u"TASK_REMINDER_SNOOZE"_s, u"Snooze 1 hour"_s, false}}}});
    ASSERT_TRUE(waitForNotifies(1));
    EXPECT_EQ(standIn.notifies.constFirst().actions,
              (QStringList{u"TASK_REMINDER_DONE"_s, u"Done"_s, u"TASK_REMINDER_SNOOZE"_s, u"Snooze 1 hour"_s, u"default"_s,
                           u"Open"_s}));
    // The Notify has arrived, but its answer may not have; the id is read only after that.
    barrier(*second);
    const uint id = *second->serverId(u"task-reminder-1"_s);
    second.reset();

    // After another restart the shown notification's buttons still answer, and closing it reaches the service.
    auto third = makeCenter();
    // Known before any new Notify, so the id comes from the schedule file.
    EXPECT_EQ(third->serverId(u"task-reminder-1"_s), id);
    // Makes sure the new centre's signal subscriptions are in place; a signal sent earlier would
    // be lost.
    roundTrip(*client);
    sendSignal(*service, u"ActionInvoked"_s, {id, u"TASK_REMINDER_DONE"_s});
    ASSERT_TRUE(test::waitUntil([this] { return !delegate.responses.isEmpty(); }, 5000));
    EXPECT_EQ(delegate.responses.constFirst().request.identifier, u"task-reminder-1"_s);
    EXPECT_EQ(delegate.responses.constFirst().actionIdentifier, u"TASK_REMINDER_DONE"_s);
    third->removeDeliveredNotifications({u"task-reminder-1"_s});
    EXPECT_TRUE(test::waitUntil([this] { return !standIn.closed.isEmpty(); }, 5000));
    EXPECT_EQ(standIn.closed, QList<uint>{id});
    EXPECT_EQ(standIn.notifies.size(), 1);
}

TEST_F(FreedesktopNotificationCenterTest, ADailyRequestIsShownEveryDayAtItsTimeAndDaysMissedGiveOne)
{
    startServer();
    NotificationRequest checkIn = reminder(u"com.quorvel.evening-checkin"_s, std::nullopt, u"Wrap up your day 🌙"_s);
    checkIn.content.categoryIdentifier = u"TASK_CARRYOVER"_s;
    checkIn.content.userInfo = {{u"carryoverType"_s, u"evening"_s}};
    checkIn.trigger = NotificationTrigger::daily(20, 0);
    // Eight in the evening in Berlin, as UTC; in January that is 19:00 UTC.
    const auto eveningOf = [this](int day) { return QDateTime(QDate(2026, 1, day), QTime(20, 0), zone).toUTC(); };
    {
        auto center = makeCenter();
        test::runTask(center->add(checkIn));
        EXPECT_EQ(test::runTask(center->pendingRequests()).constFirst().nextTriggerDate, eveningOf(5));

        clock.advanceTo(eveningOf(5).addSecs(-1));
        // One second early nothing may be out, then the same request fires on the exact second.
        barrier(*center);
        EXPECT_TRUE(standIn.notifies.isEmpty());
        clock.advanceTo(eveningOf(5));
        ASSERT_TRUE(waitForNotifies(1));
        EXPECT_EQ(standIn.notifies.constFirst().summary, u"Wrap up your day 🌙"_s);
        barrier(*center);
        const QList<PendingNotificationRequest> pending = test::runTask(center->pendingRequests());
        ASSERT_EQ(pending.size(), 1) << "a daily request stays";
        // Showing it moves the request on by one day instead of dropping it.
        EXPECT_EQ(pending.constFirst().nextTriggerDate, eveningOf(6));

        // The hour-long waits carry it through the night to the next evening.
        clock.advanceTo(eveningOf(6));
        ASSERT_TRUE(waitForNotifies(2));
        barrier(*center);
    }
    // Three evenings pass with the application closed: one notification at the next start, then the
    // next evening's.
    clock.advanceTo(eveningOf(9).addSecs(3600));
    auto center = makeCenter();
    ASSERT_TRUE(waitForNotifies(3));
    barrier(*center);
    clock.advance(10min);
    barrier(*center);
    // The evenings of the 7th, 8th and 9th were missed, but one call makes up for all three: two
    // before the close plus one is three, and ten more minutes bring no further one.
    EXPECT_EQ(standIn.notifies.size(), 3);
    EXPECT_EQ(test::runTask(center->pendingRequests()).constFirst().nextTriggerDate, eveningOf(10));
    clock.advanceTo(eveningOf(10));
    EXPECT_TRUE(waitForNotifies(4));
}

TEST_F(FreedesktopNotificationCenterTest, AnIntervalRequestCountsFromItsAddingAndATimeSensitiveOneIsUrgent)
{
    startServer();
    NotificationRequest followUp = reminder(u"task-reminder-local-1"_s, std::nullopt);
    followUp.trigger = NotificationTrigger::afterSeconds(900);
    followUp.content.interruptionLevel = NotificationInterruptionLevel::timeSensitive;
    // Taken before the add with the clock standing still, so it is the moment the 900 seconds must
    // lead to.
    const QDateTime due = clock.now().addSecs(900);
    {
        auto center = makeCenter();
        test::runTask(center->add(followUp));
        EXPECT_EQ(test::runTask(center->pendingRequests()).constFirst().nextTriggerDate, due);
    }
    // Read back after a restart, and elapsed time is not wall-clock time: a new zone does not move it.
    zone = QTimeZone(QByteArrayLiteral("America/New_York"));
    auto center = makeCenter();
    ASSERT_EQ(test::runTask(center->pendingRequests()).size(), 1);
    // The full request survives the file, with its interval and its interruption level.
    EXPECT_EQ(test::runTask(center->pendingRequests()).constFirst().request, followUp);
    EXPECT_EQ(test::runTask(center->pendingRequests()).constFirst().nextTriggerDate, due);
    clock.advanceTo(due.addSecs(-1));
    barrier(*center);
    EXPECT_TRUE(standIn.notifies.isEmpty());
    clock.advanceTo(due);
    ASSERT_TRUE(waitForNotifies(1));
    const QVariant urgency = standIn.notifies.constFirst().hints.value(u"urgency"_s);
    // The specification wants urgency as a single byte, and QtDBus sends a UChar as one; an int
    // would go out with another signature. The value 2 is the specification's critical level.
    EXPECT_EQ(urgency.typeId(), QMetaType::UChar);
    EXPECT_EQ(urgency.toInt(), 2);
    barrier(*center);
    EXPECT_TRUE(test::runTask(center->pendingRequests()).isEmpty());
}

namespace {

// Tests the schedule without a centre or a bus, so these run where no D-Bus daemon can start.
class NotificationScheduleFileTest : public test::TempFolderTest
{
protected:
    // In a folder not made yet, as on a first run.
    QString schedulePath() const { return pathTo(u"data/Quorvel/scheduled-notifications.json"_s); }

    NotificationRequest reminder(const QString &identifier, const QString &title = u"Call the bank"_s)
    {
        NotificationRequest request;
        request.identifier = identifier;
        request.content.title = title;
        request.trigger = LocalDateTimeComponents::of(clock.now().addSecs(600), zone);
        return request;
    }

    // Keeps the order of the requests, so comparing the lists checks their order as well.
    static QStringList identifiersOf(const QList<NotificationRequest> &requests)
    {
        QStringList identifiers;
        for (const NotificationRequest &request : requests)
            identifiers.append(request.identifier);
        return identifiers;
    }

    test::ManualClock clock;
    QTimeZone zone{QByteArrayLiteral("Europe/Berlin")};
};

} // namespace

// The folder and the file are the disk's, which may stall: every change is the schedule's at once and reaches
// the file on a worker, never on the calling thread.
TEST_F(NotificationScheduleFileTest, ChangesAreTheSchedulesAtOnceAndWrittenOffTheCallingThread)
{
    NotificationSchedule schedule(schedulePath(), &clock);
    // Declared outside the block, so the unfinished put can still be awaited after the workers are
    // let go.
    std::optional<QCoro::Task<>> putting;
    {
        // While this lives the writer's workers are held, so whatever the checks below see was
        // done without them.
        test::HeldWorkers held(LatestFileWriter::workers());
        putting.emplace(schedule.put(reminder(u"task-reminder-1"_s)));
        schedule.markDelivered(u"task-reminder-0"_s, clock.now());
        EXPECT_EQ(identifiersOf(schedule.requests()), QStringList{u"task-reminder-1"_s});
        EXPECT_TRUE(schedule.deliveredFor(u"task-reminder-0"_s));
        EXPECT_FALSE(QFile::exists(schedulePath())) << "the schedule was written on the calling thread";
        // Gives the put a chance to end too early; without turning the event loop, isReady could
        // be false merely because nothing had run.
        test::settleEvents();
        EXPECT_FALSE(putting->isReady()) << "the put ended before the file held it";
    }
    test::runTask(std::move(*putting));
    EXPECT_EQ(QFile::permissions(schedulePath()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // The delivery was marked after the put began, yet the reread finds both.
    const NotificationSchedule reread(schedulePath());
    EXPECT_EQ(identifiersOf(reread.requests()), QStringList{u"task-reminder-1"_s});
    EXPECT_TRUE(reread.deliveredFor(u"task-reminder-0"_s));
}

// A put the disk refuses says so and undoes only itself; the file keeps what it held, and the schedule as it
// stands now is written once there is room.
TEST_F(NotificationScheduleFileTest, APutTheDiskRefusesIsUndoneAloneAndTheFileStaysWhole)
{
    NotificationSchedule schedule(schedulePath(), &clock);
    test::runTask(schedule.put(reminder(u"task-reminder-1"_s, u"Call the bank"_s)));
    QFile before(schedulePath());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray kept = before.readAll();
    before.close();
    {
        // Room for the old content and 16 bytes more, so either 400-character title makes the file
        // too large to write.
        test::FileSizeLimit full(kept.size() + 16);
        ASSERT_TRUE(full.active());
        // A replaced request and a new one: each goes back to what it was.
        auto replacing = schedule.put(reminder(u"task-reminder-1"_s, QString(400, u'r')));
        // Started before the first put is awaited, so both changes are in the schedule when the
        // write fails and each must be undone without disturbing the other.
        auto adding = schedule.put(reminder(u"task-reminder-2"_s, QString(400, u'a')));
        for (auto *refused : {&replacing, &adding}) {
            const std::optional<UserNotificationError> error = test::errorOf<UserNotificationError>(std::move(*refused));
            // A put that ended without an error gives nullopt here and fails the comparison.
            EXPECT_EQ(error ? std::optional(error->kind()) : std::nullopt, UserNotificationErrorKind::notSaved);
        }
        EXPECT_EQ(identifiersOf(schedule.requests()), QStringList{u"task-reminder-1"_s});
        EXPECT_EQ(schedule.requests().constFirst().content.title, u"Call the bank"_s);
        QFile after(schedulePath());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), kept);
    }
    // The limit ended with the block above. Nothing waits for this removal itself; the put after
    // it writes the schedule as it then stands, so the file must hold the third reminder alone.
    schedule.remove({u"task-reminder-1"_s});
    test::runTask(schedule.put(reminder(u"task-reminder-3"_s)));
    EXPECT_EQ(identifiersOf(NotificationSchedule(schedulePath()).requests()), QStringList{u"task-reminder-3"_s});
}
