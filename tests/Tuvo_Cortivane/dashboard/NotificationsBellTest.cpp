// The toolbar bell: carrying out a row's destination over stand-ins, the launch switch in virtual time,
// the inbox over the backend double with the real service, the list model, and offscreen renders.
#include "EventWait.h"
#include "LogCapture.h"
#include "QmlHarness.h"
#include "SignedInGatewayFixture.h"

#include "AppAppearance.h"
#include "FocusBriefCardState.h"
#include "NotificationListModel.h"
#include "NotificationsBellState.h"
#include "inbox/NotificationsService.h"
#include "shell/MainWindowRequests.h"
#include "shell/EntryOpenRequest.h"
#include "support/UuidText.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <chrono>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// Three different ids, so a note id passed where a task or project id belongs fails the
// comparison.
const QUuid bellNote = QUuid::fromString(u"11111111-aaaa-4000-8000-000000000001"_s);
const QUuid bellTask = QUuid::fromString(u"33333333-cccc-4000-8000-000000000003"_s);
const QUuid bellProject = QUuid::fromString(u"22222222-bbbb-4000-8000-000000000002"_s);

// Pads n to twelve digits for the last group, so bellRowId(3) ends in 000000000003 and different
// small numbers give different valid ids.
QString bellRowId(int n)
{
    return u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')).toUpper();
}

// One notification as the backend sends it, unread and without a target. A test adds what it needs
// through `extra`, such as an entry_id or a body.
Json bellRow(int n, const std::string &type, const std::string &title, const Json &extra = Json::object())
{
    Json json{{"id", bellRowId(n).toStdString()},
              {"recipient_id", "2B5A1C9E-0000-4000-8000-0000000000AB"},
              {"type", type},
              {"title", title},
              {"read_at", nullptr},
              {"created_at", "2025-03-01T09:30:00.123Z"}};
    // Runs after the defaults are set, so a key given in `extra` replaces the default of the same
    // name.
    for (const auto &[key, value] : extra.items())
        json[key] = value;
    return json;
}

// What the bell asked of the app, and the answers the stand-ins give.
struct BellStandIns
{
    enum class Answer { yes, no, fails };
    Answer entry = Answer::yes;
    bool taskListed = false;
    // Takes the place of taskListed once a reload has been counted, so a case can have a task turn
    // up only through the reload. The project pair works the same way.
    bool taskListedAfterReload = false;
    Answer taskOnBackend = Answer::yes; // yes: with a note; no: no task or no note
    bool projectListed = false;
    bool projectListedAfterReload = false;

    // The counters start at zero in each new BellStandIns, so assigning a fresh one also resets
    // them.
    int taskReloads = 0;
    int projectReloads = 0;
    int taskFetches = 0;
    int settingsOpened = 0;
    // The note that was opened, and the task it was opened for; a plain note has no task.
    QList<std::pair<QUuid, std::optional<QUuid>>> opened;
    // Whether the popup was still up when a destination was first checked.
    QList<bool> presentedAtCheck;
};

class NotificationsBellTest : public SignedInGatewayTest
{
protected:
    // The bell holds raw pointers to the inbox and the gateway, so it goes first. Events still
    // queued then run while the base fixture is alive.
    ~NotificationsBellTest() override
    {
        bell.reset();
        inbox.reset();
        QCoreApplication::processEvents();
    }

    NotificationsBellState &makeBell(QStringList arguments = {})
    {
        inbox = std::make_unique<NotificationsService>(NotificationsService::Collaborators{service, {}});
        NotificationsBellState::Services services;
        services.inbox = inbox.get();
        services.clock = &clock;
        services.center = &notifications;
        services.preferences = &standard;
        services.focusGateway = &service;
        // The popup's state is noted before the answer is given, so a check that fails leaves its
        // entry too. The exception travels through the task to whoever awaits it.
        services.entryExists = [this](QUuid) -> QCoro::Task<bool> {
            fake.presentedAtCheck.append(bell->isPresented());
            if (fake.entry == BellStandIns::Answer::fails)
                throw std::runtime_error("connection reset");
            co_return fake.entry == BellStandIns::Answer::yes;
        };
        // Answers at once, without a coroutine, and changes its answer after the first reload.
        services.taskInStore = [this](QUuid) {
            fake.presentedAtCheck.append(bell->isPresented());
            return fake.taskReloads > 0 ? fake.taskListedAfterReload : fake.taskListed;
        };
        services.reloadTasks = [this]() -> QCoro::Task<> {
            ++fake.taskReloads;
            co_return;
        };
        // An empty result stands both for a task that does not exist and for one without a note,
        // as the bell treats the two alike.
        services.fetchTaskEntryId = [this](QUuid) -> QCoro::Task<std::optional<QUuid>> {
            ++fake.taskFetches;
            if (fake.taskOnBackend == BellStandIns::Answer::fails)
                throw std::runtime_error("timed out");
            co_return fake.taskOnBackend == BellStandIns::Answer::yes ? std::optional<QUuid>(bellNote) : std::nullopt;
        };
        services.projectListed = [this](QUuid) {
            return fake.projectReloads > 0 ? fake.projectListedAfterReload : fake.projectListed;
        };
        services.reloadProjects = [this]() -> QCoro::Task<> {
            ++fake.projectReloads;
            co_return;
        };
        services.openEntry = [this](QUuid entry, std::optional<QUuid> task) -> QCoro::Task<> {
            fake.opened.append({entry, task});
            co_return;
        };
        services.openSettings = [this] { ++fake.settingsOpened; };
        // Handed in instead of being read from the process, so the test decides whether the launch
        // switch is present.
        services.arguments = std::move(arguments);
        bell = std::make_unique<NotificationsBellState>(std::move(services));
        return *bell;
    }

    // pushInsert addresses its messages here, so the format has to match the topic the service
    // joins.
    std::string topic() const { return "realtime:notifications:user:" + upperId.toStdString(); }
    void pushInsert(const Json &record)
    {
        // The row travels in `record`, and `old_record` stays empty for an insert. Wait until the
        // inbox is subscribed before calling this, or there is no channel to receive the message.
        backend.sendToSockets(Json{{"topic", topic()},
                                   {"event", "postgres_changes"},
                                   {"payload",
                                    {{"ids", {1}},
                                     {"data",
                                      {{"schema", "public"},
                                       {"table", "notifications"},
                                       {"commit_timestamp", "2025-03-01T09:30:01Z"},
                                       {"type", "INSERT"},
                                       {"record", record},
                                       {"old_record", Json::object()},
                                       {"errors", nullptr}}}}},
                                   {"ref", nullptr}});
    }

    BellStandIns fake;
    // Declared before the bell that points to it, in line with the order the destructor uses.
    std::unique_ptr<NotificationsService> inbox;
    std::unique_ptr<NotificationsBellState> bell;
};

TEST_F(NotificationsBellTest, OpenRouteChecksTheTargetFirst)
{
    using A = BellStandIns::Answer;
    QList<QVariant> projectsOpened;
    // Declared after the list that the observer fills, so it is destroyed before that list.
    QObject context;
    notifications.addObserver(MainWindowRequests::openProject, &context, [&](const Notification &n) {
        projectsOpened.append(MainWindowRequests::payload(n));
    });
    // The counts pin down how far each lookup goes. For "task only on the backend" the store says
    // no, one reload changes nothing, and one fetch yields bellNote, which opens together with
    // bellTask. A task already listed needs neither step, and a chat route opens nothing and
    // raises no alert.
    const struct
    {
        const char *name;
        NotificationRoute route;
        BellStandIns setup;
        QList<std::pair<QUuid, std::optional<QUuid>>> opened;
        bool alert;
        // The id of the task whose sheet is asked for, as upper-case text; empty when no sheet
        // should open.
        QString taskSheet;
        int taskReloads, taskFetches, projectReloads;
        bool projectPosted;
    } cases[] = {
        {"note present", NotificationRoute::entry(bellNote), {}, {{bellNote, std::nullopt}}, false, {}, 0, 0, 0, false},
        {"note gone", NotificationRoute::entry(bellNote), {.entry = A::no}, {}, true, {}, 0, 0, 0, false},
        {"note check fails", NotificationRoute::entry(bellNote), {.entry = A::fails}, {}, true, {}, 0, 0, 0, false},
        {"task listed", NotificationRoute::task(bellTask), {.taskListed = true}, {}, false, upperText(bellTask), 0, 0, 0, false},
        {"task listed after reload", NotificationRoute::task(bellTask), {.taskListedAfterReload = true}, {}, false,
         upperText(bellTask), 1, 0, 0, false},
        {"task only on the backend", NotificationRoute::task(bellTask), {}, {{bellNote, bellTask}}, false, {}, 1, 1, 0, false},
        {"task without a note", NotificationRoute::task(bellTask), {.taskOnBackend = A::no}, {}, true, {}, 1, 1, 0, false},
        {"task fetch fails", NotificationRoute::task(bellTask), {.taskOnBackend = A::fails}, {}, true, {}, 1, 1, 0, false},
        {"project listed", NotificationRoute::project(bellProject), {.projectListed = true}, {}, false, {}, 0, 0, 0, true},
        {"project after reload", NotificationRoute::project(bellProject), {.projectListedAfterReload = true}, {}, false, {},
         0, 0, 1, true},
        {"project gone", NotificationRoute::project(bellProject), {}, {}, true, {}, 0, 0, 1, false},
        {"chat", NotificationRoute::claudeChat(u"s"_s), {}, {}, false, {}, 0, 0, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new bell for each case, so an alert or a sheet request left by the previous case
        // cannot satisfy this one.
        makeBell();
        // Replaces the answers and sets the counters back to zero in one step.
        fake = c.setup;
        projectsOpened.clear();
        // Created inside the loop, so lines logged by an earlier case do not count here.
        LogCapture log;
        // Returns once the route is finished, so the checks below need no waiting.
        runTask(bell->openRoute(c.route));
        EXPECT_TRUE(log.contains(u"🔔 [NotificationsBell] opening "_s + c.route.toString()));
        EXPECT_EQ(fake.opened, c.opened);
        EXPECT_EQ(bell->showUnavailable(), c.alert);
        EXPECT_EQ(bell->taskRequest(), c.taskSheet);
        EXPECT_EQ(fake.taskReloads, c.taskReloads);
        EXPECT_EQ(fake.taskFetches, c.taskFetches);
        EXPECT_EQ(fake.projectReloads, c.projectReloads);
        // A project is announced through the notification center and not through a callback, so
        // the observer's list is what shows it.
        EXPECT_EQ(projectsOpened, c.projectPosted ? QList<QVariant>{QVariant::fromValue(bellProject)} : QList<QVariant>{});
        // Compares in both directions: the line must appear when the note check throws, and must
        // be absent in the other cases.
        EXPECT_EQ(log.contains(u"check failed: connection reset"_s), c.setup.entry == A::fails);
        EXPECT_FALSE(log.contains(u"timed out"_s)) << "a failed task read is not logged";
        EXPECT_FALSE(bell->showFocusBrief());
    }
}

TEST_F(NotificationsBellTest, PeopleAndFocusBriefAndTheTaskSheetsOwnOpen)
{
    makeBell();
    // The category is stored as a preference and the settings are opened once; both are needed to
    // land on the people page.
    runTask(bell->openRoute(NotificationRoute::collaborators()));
    EXPECT_EQ(standard.stringValue(u"settingsSelectedCategory"_s), u"people"_s);
    EXPECT_EQ(fake.settingsOpened, 1);

    runTask(bell->openRoute(NotificationRoute::focusBrief()));
    EXPECT_TRUE(bell->showFocusBrief());

    // The task sheet's open-note goes out at once, at the sheet's task.
    QList<EntryOpenRequest> requests;
    QObject context;
    notifications.addObserver(MainWindowRequests::openEntry, &context, [&](const Notification &n) {
        // A notification that does not parse as a request is skipped, and the comparison below
        // then fails on the missing entry.
        if (const std::optional<EntryOpenRequest> request = EntryOpenRequest::from(n))
            requests.append(*request);
    });
    // With the task listed, the route ends in the task sheet, which leaves bellTask as the current
    // request.
    fake.taskListed = true;
    runTask(bell->openRoute(NotificationRoute::task(bellTask)));
    // Only the note is passed; the task in the resulting request comes from the open sheet. The
    // request is posted before the call returns, so nothing is awaited here.
    bell->openTaskEntry(upperText(bellNote));
    EXPECT_EQ(requests, (QList<EntryOpenRequest>{{bellNote, bellTask}}));
    // Clearing the request is how the sheet closes.
    bell->setTaskRequest({});
    EXPECT_TRUE(bell->taskRequest().isEmpty());
}

TEST_F(NotificationsBellTest, LaunchSwitchValues)
{
    const QString id = upperText(bellNote);
    // The kind is case-sensitive but the id is not: "Entry:" is refused, while a lower-case id is
    // taken. Kinds that need no id ignore what follows the colon, as in "focusBrief:x". When the
    // switch is given twice, the first one counts.
    const struct
    {
        QStringList arguments;
        std::optional<NotificationRoute> route;
    } cases[] = {
        {{u"app"_s}, std::nullopt},
        {{u"app"_s, u"--open-notification-route"_s}, std::nullopt},
        {{u"app"_s, u"--open-notification-route"_s, u"entry"_s}, std::nullopt},
        {{u"app"_s, u"--open-notification-route"_s, u"entry:"_s}, std::nullopt},
        {{u"app"_s, u"--open-notification-route"_s, u"task:not-a-uuid"_s}, std::nullopt},
        {{u"app"_s, u"--open-notification-route"_s, u"Entry:"_s + id}, std::nullopt},
        {{u"app"_s, u"--open-notification-route"_s, u"chat:"_s + id}, std::nullopt},
        {{u"app"_s, u"--open-notification-route"_s, u""_s}, std::nullopt},
        {{u"app"_s, u"--open-notification-route"_s, u"entry:"_s + id}, NotificationRoute::entry(bellNote)},
        {{u"app"_s, u"--open-notification-route"_s, u"entry:"_s + id.toLower()}, NotificationRoute::entry(bellNote)},
        {{u"app"_s, u"--open-notification-route"_s, u"task:"_s + upperText(bellTask)}, NotificationRoute::task(bellTask)},
        {{u"app"_s, u"--open-notification-route"_s, u"project:"_s + upperText(bellProject)},
         NotificationRoute::project(bellProject)},
        {{u"app"_s, u"--open-notification-route"_s, u"focusBrief:x"_s}, NotificationRoute::focusBrief()},
        {{u"app"_s, u"--open-notification-route"_s, u"collaborators"_s}, NotificationRoute::collaborators()},
        {{u"app"_s, u"--open-notification-route"_s, u"collaborators"_s, u"--open-notification-route"_s, u"focusBrief"_s},
         NotificationRoute::collaborators()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(NotificationsBellState::launchSwitchRoute(c.arguments), c.route);
    }

    // The route opens 3 s after the bell appeared, without the popup and without reading any row.
    makeBell({u"app"_s, u"--open-notification-route"_s, u"collaborators"_s});
    // The three seconds run from here, not from when the bell was built.
    bell->appeared();
    clock.advance(2900ms);
    // Gives a route that started too early the chance to run, so the zero below means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.settingsOpened, 0);
    clock.advance(100ms);
    // The timer has fired by now, but the route it starts is a task that may need the event loop
    // to finish.
    ASSERT_TRUE(waitUntil([&] { return fake.settingsOpened == 1; }));
    EXPECT_EQ(standard.stringValue(u"settingsSelectedCategory"_s), u"people"_s);
    EXPECT_FALSE(bell->isPresented());
}

TEST_F(NotificationsBellTest, InboxOverTheBackendDouble)
{
    // The replies are set up before signing in, because the service starts to follow the user from
    // then on and may ask at once.
    backend.on("GET", "/rest/v1/notifications",
               ScriptedReply::json(200, Json::array({bellRow(1, "entry_shared", "Ada shared a note", {{"entry_id", upperText(bellNote).toStdString()}}),
                                                     bellRow(2, "share_ready", "Your shared link is ready")})));
    backend.on("PATCH", "/rest/v1/notifications", ScriptedReply::oneRowChanged());
    backend.on("POST", "/rest/v1/rpc/mark_all_notifications_read", ScriptedReply::json(200, nullptr));
    signIn();
    makeBell();
    bell->appeared();
    ASSERT_TRUE(waitUntil([&] { return inbox->subscribedForUserId().has_value(); }));
    ASSERT_FALSE(backend.requestsTo("GET", "/rest/v1/notifications").isEmpty());
    // indexOf gives -1 when the text is absent, so this requires the page limit in the query.
    EXPECT_NE(backend.requestsTo("GET", "/rest/v1/notifications").constLast().rawQuery.indexOf("limit=50"), -1);
    // The request is out once subscribed; its answer may still be on the way.
    ASSERT_TRUE(waitUntil([&] { return bell->unreadCount() == 2; })) << bell->unreadCount();
    EXPECT_EQ(bell->helpText(), u"2 unread"_s);

    // A live row goes to the front and counts as unread without another read of the list.
    pushInsert(bellRow(3, "task_assigned", "Linus assigned you a task", {{"task_id", upperText(bellTask).toStdString()}}));
    ASSERT_TRUE(waitUntil([&] { return bell->unreadCount() == 3; }));
    EXPECT_EQ(bell->rows()->data(bell->rows()->index(0), NotificationListModel::titleRole), u"Linus assigned you a task"_s);

    // A row without a destination is only read, and the popup stays.
    bell->setPresented(true);
    // After the insert the rows stand in the order 3, 1, 2, so index 2 is the shared link and
    // index 1 is Ada's note.
    const int connection = 2;
    EXPECT_FALSE(bell->rows()->data(bell->rows()->index(connection), NotificationListModel::opensDestinationRole).toBool());
    bell->tapRow(connection);
    EXPECT_TRUE(bell->isPresented());
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("PATCH", "/rest/v1/notifications").size() == 1; }));
    // The request names one row, so no other notification is marked as read.
    EXPECT_EQ(backend.requestsTo("PATCH", "/rest/v1/notifications").first().rawQuery, "id=eq." + bellRowId(2).toUtf8());

    // A note row: read on the backend, the popup closes, then the note is checked and opened.
    bell->tapRow(1);
    // The popup closes within the tap itself, while the note check follows later.
    EXPECT_FALSE(bell->isPresented());
    ASSERT_TRUE(waitUntil([&] { return fake.opened.size() == 1; }));
    EXPECT_EQ(fake.opened.first().first, bellNote);
    EXPECT_EQ(fake.presentedAtCheck, QList<bool>{false}) << "nothing runs while the popup is open";
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("PATCH", "/rest/v1/notifications").size() == 2; }));
    // Three were unread and two have been tapped.
    EXPECT_EQ(bell->unreadCount(), 1);
    EXPECT_EQ(bell->helpText(), u"1 unread"_s);

    // Closing the popup without a choice opens nothing.
    bell->setPresented(true);
    // The destination of the earlier tap must be used up by now, or this close would open the note
    // a second time.
    bell->setPresented(false);
    // Lets a wrongly queued opening run before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.opened.size(), 1);

    // One call marks the whole inbox, in place of one request for each row.
    bell->markAllRead();
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("POST", "/rest/v1/rpc/mark_all_notifications_read").size() == 1; }));
    EXPECT_EQ(bell->unreadCount(), 0);
    // With nothing unread the help text falls back to the plain name.
    EXPECT_EQ(bell->helpText(), u"Notifications"_s);
}

TEST_F(NotificationsBellTest, BackInFrontAfterAWhileAwayTheInboxIsReadAgain)
{
    backend.on("GET", "/rest/v1/notifications", ScriptedReply::json(200, Json::array({bellRow(1, "entry_shared", "Ada shared a note")})));
    signIn();
    makeBell();
    bell->appeared();
    // Waits for loading to end as well, so that no read still under way is counted after `before`
    // is taken.
    ASSERT_TRUE(waitUntil([&] { return inbox->subscribedForUserId().has_value() && !inbox->isLoading(); }));
    ASSERT_EQ(bell->unreadCount(), 1);
    // Counts again at each call, since the double keeps adding the requests it receives.
    const auto fetches = [&] { return backend.requestsTo("GET", "/rest/v1/notifications").size(); };
    const qsizetype before = fetches();

    // A glance at another window reads nothing.
    // Time away passes on the wall clock alone, as over a sleep: the channel's own timers are not run ahead
    // (advancing them 60 s at once could drop and rejoin the channel, which reads the rows too).
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // 30 seconds stay below the limit for a new read.
    clock.setWallTime(clock.now().addSecs(30));
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // Gives an unwanted read the chance to go out before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(fetches(), before);

    // A while away (a sleep, a meeting in another program): the rows written meanwhile show.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // Exactly the limit, so the boundary itself already causes a new read. The count is passed as
    // seconds, so the constant has to stay in that unit.
    clock.setWallTime(clock.now().addSecs(NotificationsBellState::rereadAfterAway.count()));
    // Replaces the earlier answer, so the second row can reach the bell only through a new read.
    backend.on("GET", "/rest/v1/notifications",
               ScriptedReply::json(200, Json::array({bellRow(2, "share_ready", "Your shared link is ready"),
                                                     bellRow(1, "entry_shared", "Ada shared a note")})));
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil([&] { return bell->unreadCount() == 2; })) << bell->unreadCount();
    // Exactly one more: coming back must not ask twice.
    EXPECT_EQ(fetches(), before + 1);
    EXPECT_EQ(bell->rows()->data(bell->rows()->index(0), NotificationListModel::titleRole), u"Your shared link is ready"_s);
}

TEST_F(NotificationsBellTest, ListModelRedrawsReadRowsAndMovesByIdentity)
{
    // Two hours after the created_at of bellRow, and fixed, so the relative times do not depend on
    // when the test runs.
    QDateTime now(QDate(2025, 3, 1), QTime(11, 30), Qt::UTC);
    NotificationListModel model([&] { return now; });
    // Checks the model's signals against its contents at every change and aborts on a mismatch, so
    // the setRows calls below also test the begin and end notices.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Builds the item through the real JSON reading, then sets the read time directly. Two calls
    // with the same n give the same identity with different read states.
    const auto make = [](int n, std::optional<QDateTime> readAt = std::nullopt) {
        AppNotification item = AppNotification::fromJson(bellRow(n, "entry_shared", "Row " + std::to_string(n)),
                                                          JsonOptions::withDates(NotificationsService::realtimeDates()));
        item.readAt = readAt;
        return item;
    };
    model.setRows({make(1), make(2)});
    // The spies start after the first fill, so the rows inserted there are not counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.setRows({make(1), make(2, now)});
    ASSERT_EQ(changed.size(), 1) << "a read row equals its older copy, and is still redrawn";
    // The first argument is the top-left index, so the redraw starts at the row that was read and
    // not at the head of the list.
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_FALSE(model.data(model.index(1), NotificationListModel::isUnreadRole).toBool());

    // A new row in front must arrive as one insertion. A reset would make a view rebuild its
    // delegates and lose its position.
    model.setRows({make(3), make(1), make(2, now)});
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(reset.size(), 0);
    // Drops row 1 and puts row 2 ahead of row 3 in a single call.
    model.setRows({make(2, now), make(3)});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0), NotificationListModel::notificationIdRole), bellRowId(2));

    // A row sent twice, then a change that removes, moves and drops the repeat at once: the rows are
    // exactly those sent.
    const auto ids = [&] {
        QStringList listed;
        for (int row = 0; row < model.rowCount(); ++row)
            listed.append(model.data(model.index(row), NotificationListModel::notificationIdRole).toString());
        return listed;
    };
    // Id 1 appears twice, so matching by identity alone could find the wrong copy or merge the
    // two.
    model.setRows({make(1), make(2), make(1), make(3)});
    EXPECT_EQ(ids(), (QStringList{bellRowId(1), bellRowId(2), bellRowId(1), bellRowId(3)}));
    // From 1, 2, 1, 3 this removes row 2 and one copy of row 1, and moves row 3 to the front.
    model.setRows({make(3), make(1)});
    EXPECT_EQ(ids(), (QStringList{bellRowId(3), bellRowId(1)}));

    const struct
    {
        QDateTime created;
        const char *text;
    } times[] = {{now.addSecs(-2 * 3600), "2 hours ago"}, {now.addDays(-1), "yesterday"}, {now.addDays(-7), "last week"}};
    // The text is worked out from the distance to the model's `now`, so only the creation time
    // changes between cases.
    for (const auto &t : times) {
        AppNotification item = make(9);
        item.createdAt = t.created;
        model.setRows({item});
        EXPECT_EQ(model.data(model.index(0), NotificationListModel::createdAtTextRole).toString(), QString::fromUtf8(t.text));
    }

    // Under LANG=C the words are English, and one of a unit is singular.
    const QLocale previous;
    // The default locale belongs to the whole process. The text is read while it is switched, and
    // the earlier locale is put back before the comparison.
    QLocale::setDefault(QLocale::c());
    AppNotification hourOld = make(9);
    hourOld.createdAt = now.addSecs(-3600);
    model.setRows({hourOld});
    const QString underC = model.data(model.index(0), NotificationListModel::createdAtTextRole).toString();
    QLocale::setDefault(previous);
    EXPECT_EQ(underC, u"1 hour ago"_s);
}


class NotificationsBellRenderTest : public NotificationsBellTest
{
protected:
    // The appearance is shared by the whole process, so the value found at construction is put
    // back for later tests.
    ~NotificationsBellRenderTest() override { AppAppearance::shared().setForced(m_appearanceBefore); }

    // Call makeBell first: the bell is handed to QML as a plain pointer, and the binding reads it
    // during the load.
    QQuickWindow *load()
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        harness.engine().rootContext()->setContextProperty(u"testBell"_s, bell.get());
        QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Dashboard
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 640; height: 560; visible: true
    color: Palette.window
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 44
        color: Palette.window
        NotificationsBell {
            anchors { right: parent.right; rightMargin: 40; verticalCenter: parent.verticalCenter }
            bellState: testBell
        }
    }
}
)");
        // When the load gives no window at once, this waits up to five seconds for the root object
        // and has the harness adopt it. If that fails too, the caller receives null and must
        // check.
        if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
            window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        return window;
    }

    const std::optional<ColorAppearance> m_appearanceBefore = AppAppearance::shared().forced();
    // A member of the derived fixture, so the QML scene is gone before the base destructor resets
    // the bell it is bound to.
    QmlHarness harness;
};

TEST_F(NotificationsBellRenderTest, BellInboxAlertAndFocusBrief)
{
    // Set before the window is loaded, so the pictures do not depend on the machine's theme.
    AppAppearance::shared().setForced(ColorAppearance::light);
    // Holding the answer keeps the inbox in its loading state for as long as the checks need it.
    backend.on("GET", "/rest/v1/notifications", ScriptedReply::heldUntilReleased(ScriptedReply::json(200, Json::array())));
    signIn();
    makeBell();
    QQuickWindow *window = load();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem *dot = harness.findItem(u"notificationsBellDot"_s);
    ASSERT_TRUE(dot);
    // Nothing has arrived yet, so nothing is unread.
    EXPECT_FALSE(dot->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"notifications-bell-no-dot"_s).isEmpty());

    // Loading: the first page is on its way and nothing is listed yet.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    bell->setPresented(true);
    QQuickItem *spinner = harness.findItem(u"notificationsLoading"_s);
    ASSERT_TRUE(spinner);
    // Being visible is not enough for a picture: the spinner must also have drawn something.
    ASSERT_TRUE(waitUntil([&] { return spinner->isVisible() && harness.showsInk(spinner); }));
    // With no rows listed there is nothing to mark.
    EXPECT_FALSE(harness.findItem(u"notificationsMarkAllRead"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"notifications-inbox-loading"_s).isEmpty());

    // The service's own follow of the user and the bell's load both ask; each answer is held.
    ASSERT_TRUE(waitUntil([&] {
        // Released on every pass, because a request that comes in after one release is held again
        // and would keep the inbox loading.
        backend.releaseHeldReplies();
        return !bell->isLoading() && inbox->subscribedForUserId().has_value();
    }));
    QQuickItem *empty = harness.findItem(u"notificationsEmpty"_s);
    ASSERT_TRUE(empty);
    ASSERT_TRUE(waitUntil([&] { return empty->isVisible(); }));
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"notifications-inbox-empty"_s).isEmpty());

    // Rows arrive live: unread, read, hovered, and an Arabic title; the dot shows on the bell.
    ASSERT_TRUE(waitUntil([&] { return inbox->subscribedForUserId().has_value(); }));
    // Taken from the fixture's clock, so the rows read as two hours old whatever the real time is.
    const QDateTime created = clock.now().addSecs(-2 * 3600);
    Json read = bellRow(1, "connection_accepted", "Grace accepted your invitation");
    // Arrives already read, so the list shows a read row without a tap and this row adds nothing
    // to the unread count.
    read["read_at"] = "2025-03-01T10:00:00Z";
    read["created_at"] = clock.now().addDays(-1).toUTC().toString(Qt::ISODate).toStdString();
    pushInsert(read);
    Json arabic = bellRow(2, "entry_shared", "شاركت ليلى ملاحظة معك", {{"entry_id", upperText(bellNote).toStdString()}});
    arabic["body"] = "ملاحظات اجتماع الفريق الأسبوعي";
    arabic["created_at"] = created.toUTC().toString(Qt::ISODate).toStdString();
    pushInsert(arabic);
    Json task = bellRow(3, "task_assigned", "Linus assigned you “Review the quarterly plan”",
                    {{"task_id", upperText(bellTask).toStdString()}, {"body", "Due Friday · Planning"}});
    task["created_at"] = created.toUTC().toString(Qt::ISODate).toStdString();
    pushInsert(task);
    ASSERT_TRUE(waitUntil([&] { return bell->rows()->rowCount() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return dot->isVisible(); }));
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(harness.findItem(u"notificationsMarkAllRead"_s)->isVisible());
    QQuickItem *list = harness.findItem(u"notificationsList"_s);
    ASSERT_TRUE(list);
    // The point is given in the list's own coordinates and mapped to the window, so the hover
    // still lands if the popup moves.
    QTest::mouseMove(window, list->mapToScene({200, 20}).toPoint());
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.saveGrab(u"notifications-inbox-rows"_s).isEmpty());

    bell->setPresented(false);
    // Looked up as a plain object, since a Qt Quick popup is not an item; its visibility is read
    // as a property for the same reason.
    QObject *popup = harness.find(u"notificationsInboxPopup"_s);
    ASSERT_TRUE(popup);
    // Waits until the popup is really gone, or the picture of the dot could still contain it.
    ASSERT_TRUE(waitUntil([&] { return !popup->property("visible").toBool(); }));
    EXPECT_FALSE(harness.saveGrab(u"notifications-bell-dot"_s).isEmpty());

    // Today's brief, read by the sheet's own card.
    const Json content = Json::parse(R"({"top_priorities":[
        {"id":"P-1","title":"Send the invoice","why":"The client pays on receipt","venture":"Studio","rank":1},
        {"id":"P-2","title":"Plan the week","rank":2}], "drift_flags":[]})");
    // The date is today's in local time. Near midnight the UTC date can be a different day, and
    // the brief would then not be today's. The second priority has no reason or venture, so the
    // card is also drawn with those left out.
    backend.on("GET", "/rest/v1/focus_briefs",
               ScriptedReply::json(200, Json::array({Json{{"id", "44444444-0000-4000-8000-000000000004"},
                                                          {"kind", "daily"},
                                                          {"brief_date", clock.now().toLocalTime().date().toString(Qt::ISODate).toStdString()},
                                                          {"content", content},
                                                          {"state", Json{{"dismissed_priority_ids", Json::array()}, {"order", Json::array()}}}}})));
    backend.on("GET", "/rest/v1/user_focus", ScriptedReply::json(200, Json::array()));
    // Both replies are in place before this, because showing the sheet creates the card state that
    // asks for them.
    bell->setShowFocusBrief(true);
    ASSERT_TRUE(bell->focusBrief());
    EXPECT_TRUE(bell->focusBrief()->expanded());
    // Waits for both the body and the end of loading, so the picture shows the settled card.
    ASSERT_TRUE(waitUntil([&] { return bell->focusBrief()->bodyName() == u"priorities"_s && !bell->focusBrief()->isLoading(); }));
    QQuickItem *done = nullptr;
    // Looked up on each pass, since the button may not exist until the sheet has been built.
    ASSERT_TRUE(waitUntil([&] { return (done = harness.findItem(u"notificationsFocusBriefDone"_s)) && done->isVisible(); }));
    EXPECT_FALSE(harness.saveGrab(u"notifications-focus-brief-sheet"_s).isEmpty());
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !bell->showFocusBrief(); })) << "Return is Done";
    bell->setShowFocusBrief(true);
    // The sheet was closed in between, so the button is looked up again instead of trusting the
    // earlier pointer.
    ASSERT_TRUE(waitUntil([&] { return (done = harness.findItem(u"notificationsFocusBriefDone"_s)) && done->isVisible(); }));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !bell->showFocusBrief(); })) << "Escape closes it";

    bell->setShowUnavailable(true);
    // The alert is a window of its own, unlike the sheet, so its key press further down goes to it
    // and not to the main window.
    QQuickWindow *alert = qobject_cast<QQuickWindow *>(harness.find(u"notificationsUnavailableAlert"_s));
    ASSERT_TRUE(alert);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    // A second harness takes the picture, which leaves the first one on the main window.
    QmlHarness alertShot;
    alertShot.adopt(alert);
    EXPECT_FALSE(alertShot.saveGrab(u"notifications-unavailable-alert"_s).isEmpty());
    QTest::keyClick(alert, Qt::Key_Escape);
    // Closing the alert has to clear the flag in the state as well, or the next unavailable target
    // would change nothing.
    ASSERT_TRUE(waitUntil([&] { return !bell->showUnavailable(); }));
}

// A sentence that starts with a name in a right-to-left script keeps the interface's direction: the name
// first at the row's left, then "assigned you a task", as People and Team show names.
TEST(NotificationRowTest, ARightToLeftNameKeepsTheSentenceInTheInterfacesDirection)
{
    QmlHarness harness;
    harness.engine().addImportPath(u"qrc:/"_s);
    // The row is loaded alone with fixed texts, so neither a bell nor a backend takes part.
    QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane
import TuvoCortivane.Dashboard
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 420; height: 90; visible: true
    NotificationRow {
        width: 420
        title: "ميرا حداد assigned you a task"
        body: "ميرا حداد · Planning"
        symbol: "checklist"
        isUnread: true
        createdAtText: "2 hours ago"
    }
}
)");
    if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem *title = harness.findItem(u"notificationRowTitle"_s);
    ASSERT_TRUE(title);
    // Qt judges direction by the first strongly directional character. The title as given starts
    // with an Arabic letter and would count as right to left, so the displayed text needs
    // something in front of it.
    EXPECT_FALSE(title->property("text").toString().isRightToLeft()) << "the sentence reads left to right";
    // The effective value is the one Text uses after it has taken the direction of the content
    // into account.
    EXPECT_EQ(title->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
    // Compares the end only, which leaves room for that leading mark while the sentence itself
    // must be unchanged.
    EXPECT_TRUE(title->property("text").toString().endsWith(u"ميرا حداد assigned you a task"_s));
    EXPECT_FALSE(harness.saveGrab(u"notification-row-right-to-left-name"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
