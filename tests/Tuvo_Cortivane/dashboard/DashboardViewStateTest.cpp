/*
 * Checks DashboardViewState twice over: as the values it offers to QML, and as the real page drawn
 * in a window. The fixture's `notes`, `meetings` and `totalWords` are the backend's content, read
 * anew for each request, so a test changes them and refreshes to see the page follow. The usual
 * order is scriptBackend, makeState, refresh, settle and, for the drawn page, load. One derived
 * fixture moves the system's time zone under an open page. The other hosts the QML, steps virtual
 * time to meet exact delays and saves pictures of the page.
 */
#include "DashboardViewState.h"

#include "ActivityHeatMapState.h"
#include "CaptureStatsBlockState.h"
#include "FocusBriefCardState.h"
#include "EventWait.h"
#include "IdleFrames.h"
#include "QmlHarness.h"
#include "SignedInGatewayFixture.h"
#include "TaskRunner.h"
#include "../capture/ScriptedIslandVoice.h"
#include "support/RecordingDiskNotice.h"
#include "../components/ListKeysCheck.h"
#include "ColumnWalkExpect.h"
#include "OpenedLinks.h"

#include "AppAppearance.h"
#include "accessibility/AccessibilityTrust.h"
#include "onboarding/ModeUsageTracker.h"
#include "onboarding/wizard/SetupPermissionsStatus.h"
#include "LiveCaptureMeter.h"
#include "LiveCaptureState.h"
#include "TaskViewServices.h"
#include "shell/MainWindowRequests.h"
#include "shell/EntryOpenRequest.h"
#include "sharing/CollaborationService.h"
#include "shortcuts/InMemoryShortcutRegistry.h"
#include "preferences/InMemoryPreferences.h"
#include "DeviceZoneOverride.h"
#include "meetings/MeetingStartTimeText.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "timezone/TimeZoneMonitor.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlContext>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QByteArray pageEntriesPath = "/rest/v1/journal_entries";
const QByteArray pageActivityPath = "/rest/v1/rpc/get_composite_activity_stats";
const QByteArray pageStatsPath = "/rest/v1/rpc/get_capture_stats";
const QByteArray pageEventsPath = "/functions/v1/fetch-calendar-events";

// `tail` keeps the kinds of object apart: note 1, task 1 and project 1 share their first eight
// digits but not the rest. The number is written in hex, so task 10 starts with 0000000a.
QUuid pageId(int n, const char *tail)
{
    return QUuid::fromString(QStringLiteral("%1-%2").arg(n, 8, 16, QLatin1Char('0')).arg(QLatin1String(tail)));
}

// A finished voice note, last updated at 08:00, four hours before the fixture's noon. A test that
// changes just the status therefore gets an old note and must set `updated_at` too if its age
// matters.
Json pageNoteRow(int n, const std::string &title, const std::string &content)
{
    return {{"id", lowerText(pageId(n, "1111-4111-8111-111111111111")).toStdString()},
            {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
            {"title", title},
            {"timestamp", "2026-12-18T08:00:00Z"},
            {"raw_content", content},
            {"processing_status", "completed"},
            {"source_type", "voice"},
            {"created_at", "2026-12-18T08:00:00Z"},
            {"updated_at", "2026-12-18T08:00:00Z"}};
}

// Holds what a DashboardViewState needs around it: backend content, task store, preferences,
// shortcuts and permissions. States are made by the tests and have to be gone before these members
// are.
class DashboardViewStateTest : public SignedInGatewayTest
{
protected:
    DashboardViewStateTest()
    {
        // Moved first, so that signing in already happens at the page's time, Friday 18 December
        // 2026 at noon UTC.
        clock.advanceTo(QDateTime(QDate(2026, 12, 18), QTime(12, 0), QTimeZone::utc()));
        signIn();
        taskData.userId = QUuid::fromString(QString::fromLatin1(upperId));
    }

    // Every load answers, every time, with what the members hold now.
    void scriptBackend()
    {
        // The handler captures the fixture and not a copy of the rows, so `notes` may be changed
        // at any point before the next request.
        backend.on("GET", pageEntriesPath, [this](const RecordedRequest &) { return ScriptedReply::json(200, notes); });
        backend.on("POST", pageStatsPath, [this](const RecordedRequest &) {
            return ScriptedReply::json(200, Json::array({{{"total_words", totalWords}, {"spoken_words", 5400},
                                                          {"spoken_seconds", 2710}, {"words_per_minute", 120},
                                                          {"current_streak", 6}, {"active_days", 48}}}));
        });
        backend.on("POST", pageActivityPath, [](const RecordedRequest &) {
            Json days = Json::array();
            // A row for each third day from 1 January to 6 December, 114 in all. The score cycles
            // through values below 140: day 0 gives 0, day 3 gives 21, day 21 gives 147 % 140 = 7.
            for (int d = 0; d < 340; d += 3)
                days.push_back({{"activity_date", QDate(2026, 1, 1).addDays(d).toString(Qt::ISODate).toStdString()},
                                {"focus_minutes", d % 50}, {"agent_minutes", 0}, {"journal_entries", 1},
                                {"completed_tasks", 0}, {"dictations", 0}, {"composite_score", (d * 7) % 140}});
            return ScriptedReply::json(200, days);
        });
        backend.on("POST", pageEventsPath, [this](const RecordedRequest &) { return ScriptedReply::json(200, meetings); });
    }

    // `zone` none: the system's, as the app reads it.
    std::unique_ptr<DashboardViewState> makeState(std::optional<QTimeZone> zone = QTimeZone::utc(),
                                                  TimeZoneMonitor *timeZone = nullptr)
    {
        // The model loads its tasks through the fixture's real TaskStore, so `taskData` decides
        // what the actions card shows.
        DashboardViewModel::Collaborators model{service};
        model.reloadTasks = [this] { return store.load(false); };
        model.notifications = &notifications;
        model.clock = &clock;
        model.uuids = &uuids;
        model.zone = std::move(zone);
        auto scripted = std::make_unique<ScriptedIslandVoice>();
        // The raw pointer is taken before the unique_ptr is moved on, after which `scripted` is
        // empty. The state side owns the object, so `voice` is good while that state lives and
        // moves to the newest one with each call.
        voice = scripted.get();
        FourWaysCardViewState::Collaborators fourWays{usage, setup, shortcutPreferences, shortcuts,
                                                      [] {}, [] {}, [] {}, [] {}, [] {}};
        DashboardViewState::Services services{std::move(model), &store, &notifications, &shortcuts, std::move(scripted),
                                              std::move(fourWays)};
        // Null unless a test passes a monitor.
        services.timeZone = timeZone;
        return std::make_unique<DashboardViewState>(std::move(services));
    }

    // Until every load of the refresh has answered.
    void settle(DashboardViewState &state)
    {
        // A refresh has to be under way already: with nothing loading this returns after one round
        // of events. The assertion leaves just this helper when it fails, and the test body
        // carries on.
        ASSERT_TRUE(waitUntil([&] { return !state.model().isLoading(); }, 5000));
        QCoreApplication::processEvents();
    }

    // The same number gives the same id each time, so a test can call `task(1).id` later to look
    // the task up. Creation times rise by a second per number, which makes Task 1 the oldest.
    static JournalTask task(int n, bool onList = true, bool completed = false)
    {
        JournalTask made;
        made.id = pageId(n, "2222-4222-8222-222222222222");
        made.title = QStringLiteral("Task %1").arg(n);
        made.addedToTodoList = onList;
        made.isCompleted = completed;
        made.createdAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone::utc()).addSecs(n);
        return made;
    }

    // Counts since the backend's record was last cleared; the tests compare differences, not
    // totals.
    qsizetype loadsOfNotes() const { return backend.requestsTo("GET", pageEntriesPath).size(); }

    // The bold marks in the first note show whether markup is taken out of the row's detail. The
    // second note is Arabic, which puts right-to-left text on the drawn page too.
    Json notes = Json::array({pageNoteRow(1, "Quarterly planning", "We **agreed** on the roadmap"),
                              pageNoteRow(2, "خطة الأسبوع", "ملاحظات الاجتماع")});
    // One meeting later on the fixture's own Friday, one on the Monday after, so the page has a
    // "today" and a day that is not.
    Json meetings = Json::array({{{"id", "m1"}, {"title", "Design review"}, {"start", "2026-12-18T15:00:00Z"},
                                  {"meeting_url", "https://meet.example.com/x"}, {"platform", "google_meet"},
                                  {"dedupe_key", "m1"}},
                                 {{"id", "m2"}, {"title", "Weekly sync"}, {"start", "2026-12-21T09:30:00Z"},
                                  {"meeting_url", "https://zoom.example.com/y"}, {"platform", "zoom"},
                                  {"dedupe_key", "m2"}}});
    // Shown as 12.3K on the page.
    int totalWords = 12345;
    SequentialUuidSource uuids;
    // These members are built top to bottom and several keep references to those above them, so
    // their order cannot be changed freely. Shortcuts and usage tracker share one set of
    // preferences.
    InMemoryTaskDataStore taskData{clock};
    TaskStore store{TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone::utc()}};
    InMemoryPreferences shortcutPreferences;
    InMemoryShortcutRegistry shortcuts{shortcutPreferences};
    ModeUsageTracker usage{shortcutPreferences, false};
    InMemoryAccessibilityTrust typingTrust;
    // Permission checks answer from memory: the microphone probe finishes at once with
    // `available`, with no device involved.
    SetupPermissionsStatus setup{SetupPermissionsStatus::Collaborators{
        typingTrust, []() -> QCoro::Task<MicrophoneProbeResult> { co_return MicrophoneProbeResult::available; },
        false, [] {}, [] { return true; }, [] {}}};
    // The capture coordinator of the last state made, set by hand.
    ScriptedIslandVoice *voice = nullptr;
};

TEST_F(DashboardViewStateTest, SectionsFollowTheModelAndTheActionsList)
{
    QList<JournalTask> tasks;
    for (int n = 1; n <= 10; ++n)
        tasks << task(n);
    // Task 11 is on the list but done, task 12 is open but not on the list. Both must stay out of
    // the card and of its count.
    tasks << task(11, true, true) << task(12, false);
    taskData.tasks = tasks;
    scriptBackend();
    auto state = makeState();
    state->refresh();
    settle(*state);

    const QVariantList recent = state->recentEntries();
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent.at(0).toMap().value(u"headline"_s), u"Quarterly planning"_s);
    EXPECT_EQ(recent.at(0).toMap().value(u"detail"_s), u"We agreed on the roadmap"_s);

    // Friday the 18th and Monday the 21st. The weekend between them has no meetings and gets no
    // entry.
    const QVariantList days = state->upcomingDays();
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days.at(0).toMap().value(u"heading"_s), u"December · Fri"_s);
    EXPECT_TRUE(days.at(0).toMap().value(u"today"_s).toBool());
    EXPECT_FALSE(days.at(1).toMap().value(u"today"_s).toBool());

    EXPECT_EQ(state->statsBlock()->cellList().size(), 3);
    EXPECT_EQ(state->statsBlock()->cellList().at(0).toMap().value(u"figure"_s), u"12.3K"_s);
    // The year in the totals line is that of the test clock.
    EXPECT_TRUE(state->heatMap()->totalsLine().endsWith(u" · 2026"_s));

    // Ten open tasks on the list (one done, one off the list): eight shown, all ten counted.
    EXPECT_EQ(state->openTasks().size(), DashboardViewState::shownTaskLimit);
    EXPECT_EQ(state->openTaskCount(), 10);
    EXPECT_EQ(state->openTasks().first().toMap().value(u"title"_s), u"Task 1"_s);
}

TEST_F(DashboardViewStateTest, AFailedLoadKeepsWhatIsShown)
{
    scriptBackend();
    auto state = makeState();
    state->refresh();
    settle(*state);
    ASSERT_EQ(state->recentEntries().size(), 2);

    // Notes and statistics fail from here on, while activity and meetings go on answering.
    backend.on("GET", pageEntriesPath, ScriptedReply::json(500, Json::object({{"message", "down"}})));
    backend.on("POST", pageStatsPath, ScriptedReply::json(500, Json::object({{"message", "down"}})));
    state->refresh();
    settle(*state);
    // The refresh has ended with both loads failed, and the two notes and the earlier figure are
    // still there.
    EXPECT_EQ(state->recentEntries().size(), 2);
    EXPECT_EQ(state->statsBlock()->cellList().at(0).toMap().value(u"figure"_s), u"12.3K"_s);
}

TEST_F(DashboardViewStateTest, ActivationANewNoteAndTheRefreshKeyEachReload)
{
    scriptBackend();
    auto state = makeState();
    state->refresh();
    settle(*state);
    // Taken as the starting count, so each step below can demand exactly one load more.
    const qsizetype first = loadsOfNotes();

    // The signal is emitted by hand, since a test run cannot count on real window switches.
    // QGuiApplication's own state does not change with it.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    settle(*state);
    EXPECT_EQ(loadsOfNotes(), first + 1) << "switching back to the app";

    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    settle(*state);
    EXPECT_EQ(loadsOfNotes(), first + 1) << "going to the background loads nothing";

    // The row is added before the notification goes out, because the handler reads `notes` when
    // the reload's request arrives.
    notes.push_back(pageNoteRow(3, "Fresh upload", "just arrived"));
    notifications.post(u"JournalEntriesRefreshed"_s);
    settle(*state);
    EXPECT_EQ(loadsOfNotes(), first + 2);
    EXPECT_EQ(state->recentEntries().size(), 3);

    // The refresh key also loads the task list again although it is loaded.
    runTask(store.load(false));
    // Emptied after the list has been loaded, so a call found afterwards was caused by
    // `refreshAll()`.
    taskData.calls.clear();
    state->refreshAll();
    ASSERT_TRUE(waitUntil([&] { return !taskData.calls.isEmpty(); }, 5000));
    settle(*state);
    EXPECT_EQ(loadsOfNotes(), first + 3);
}

TEST_F(DashboardViewStateTest, WaysOutOfThePage)
{
    taskData.tasks = {task(1)};
    scriptBackend();
    auto state = makeState();
    state->refresh();
    settle(*state);

    // Route jumps and posted requests are written to one list, which makes their order to each
    // other visible.
    QStringList order;
    QList<Notification> posted;
    QObject::connect(state.get(), &DashboardViewState::jumpTo, state.get(), [&](const QString &route) { order << route; });
    for (const QString &name : {MainWindowRequests::openEntry, MainWindowRequests::openProject})
        notifications.addObserver(name, state.get(), [&](const Notification &note) {
            order << note.name;
            posted << note;
        });

    const QString entry = state->recentEntries().first().toMap().value(u"id"_s).toString();
    state->openRecentEntry(entry);
    // The jump to the notes page has to come before the request to open an entry there.
    ASSERT_EQ(order, (QStringList{u"chats"_s, MainWindowRequests::openEntry}));
    const auto request = EntryOpenRequest::from(posted.last());
    ASSERT_TRUE(request);
    // Row ids are upper-case text, while the request carries a QUuid, so the id is turned back
    // into text to compare.
    EXPECT_EQ(upperText(request->entryId), entry);
    // Opened from the recent notes there is no task to point at; `openTaskEntry` below sends the
    // note and the task together.
    EXPECT_FALSE(request->taskId);

    const QUuid project = pageId(9, "3333-4333-8333-333333333333");
    state->openProject(upperText(project));
    EXPECT_EQ(MainWindowRequests::payload(posted.last()).value<QUuid>(), project);

    state->openTaskEntry(entry, upperText(task(1).id));
    EXPECT_EQ(EntryOpenRequest::from(posted.last())->taskId, task(1).id);

    order.clear();
    state->openAllNotes();
    state->seeAllTasks();
    EXPECT_EQ(order, (QStringList{u"chats"_s, u"actions"_s}));

    // Ticking a task off leaves the card at once.
    state->completeTask(upperText(task(1).id));
    // Checked before any waiting: the count falls as soon as the task is ticked, while the write
    // is still on its way.
    EXPECT_EQ(state->openTaskCount(), 0);
    // The stored task may be read once its id has left the writes in flight; before that the data
    // store can still hold the old value.
    ASSERT_TRUE(waitUntil([&] { return !store.writesInFlight().contains(task(1).id); }, 5000));
    EXPECT_TRUE(taskData.tasks.first().isCompleted);
}

// The system's zone moves while the page is open (travel, a change in the system's settings).
class DashboardZoneChangeTest : public DashboardViewStateTest
{
protected:
    // What the page shows, as values to compare.
    static QVariantMap shown(DashboardViewState &state)
    {
        return {{u"days"_s, state.upcomingDays()},
                {u"squares"_s, state.heatMap()->weekList()},
                {u"totals"_s, state.heatMap()->totalsLine()},
                {u"recent"_s, state.recentEntries()}};
    }

    // Looks through the weeks for the square marked as today. If there is none, the empty map
    // yields empty texts, and the comparison in the test fails instead of crashing.
    static QVariantMap todaySquare(DashboardViewState &state)
    {
        for (const QVariant &week : state.heatMap()->weekList()) {
            for (const QVariant &day : week.toList()) {
                if (day.toMap().value(u"today"_s).toBool())
                    return day.toMap();
            }
        }
        return {};
    }

    // In place before the test body makes a state, which therefore starts out reading New York as
    // the system's zone.
    DeviceZoneOverride zone{"America/New_York"};
};

TEST_F(DashboardZoneChangeTest, AfterAZoneChangeTheOpenPageShowsWhatAFreshPageShows)
{
    // 20:00 UTC: Friday afternoon in New York, already Saturday morning in Tokyo.
    clock.advanceTo(QDateTime(QDate(2026, 12, 18), QTime(20, 0), QTimeZone::utc()));
    // Both starts fall on different days in the two zones. 03:00 UTC on the 19th is Friday 22:00
    // in New York and Saturday 12:00 in Tokyo; 01:30 UTC on the 22nd is Monday 20:30 and Tuesday
    // 10:30.
    meetings = Json::array({{{"id", "m1"}, {"title", "Late call"}, {"start", "2026-12-19T03:00:00Z"},
                             {"meeting_url", "https://meet.example.com/x"}, {"platform", "google_meet"}, {"dedupe_key", "m1"}},
                            {{"id", "m2"}, {"title", "Planning"}, {"start", "2026-12-22T01:30:00Z"},
                             {"meeting_url", "https://zoom.example.com/y"}, {"platform", "zoom"}, {"dedupe_key", "m2"}}});
    scriptBackend();
    // No connection is open under this name, so nothing reaches the monitor over D-Bus and the
    // test has to tell it of the change with `reread()`.
    TimeZoneMonitor monitor(TimeZoneSources{QDBusConnection(u"no-bus"_s), QString(), true});
    auto open = makeState(std::nullopt, &monitor);
    open->refresh();
    settle(*open);
    QVariantList days = open->upcomingDays();
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days.at(0).toMap().value(u"heading"_s), u"December · Fri"_s);
    EXPECT_TRUE(days.at(0).toMap().value(u"today"_s).toBool());
    EXPECT_EQ(days.at(1).toMap().value(u"heading"_s), u"December · Mon"_s);
    EXPECT_TRUE(todaySquare(*open).value(u"tooltip"_s).toString().startsWith(u"Today · Fri, 18 Dec 2026"_s));

    // Moving the device's zone and telling the monitor are separate steps. The count of loads is
    // taken between them, so the reload is put down to the monitor's news.
    zone.moveTo("Asia/Tokyo");
    const qsizetype loads = loadsOfNotes();
    monitor.reread();
    ASSERT_EQ(monitor.zone().id(), "Asia/Tokyo");
    settle(*open);
    EXPECT_EQ(loadsOfNotes(), loads + 1) << "the new zone reloads the page";

    days = open->upcomingDays();
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days.at(0).toMap().value(u"heading"_s), u"December · Sat"_s);
    EXPECT_TRUE(days.at(0).toMap().value(u"today"_s).toBool());
    EXPECT_EQ(days.at(0).toMap().value(u"day"_s), 19);
    EXPECT_EQ(days.at(1).toMap().value(u"heading"_s), u"December · Tue"_s);
    // The expected time goes through `shortTimeText` as well, so the check holds whichever way
    // times are written on the machine.
    EXPECT_EQ(days.at(1).toMap().value(u"meetings"_s).toList().at(0).toMap().value(u"time"_s), shortTimeText(QTime(10, 30)));
    const QVariantMap today = todaySquare(*open);
    EXPECT_TRUE(today.value(u"tooltip"_s).toString().startsWith(u"Today · Sat, 19 Dec 2026"_s))
        << today.value(u"tooltip"_s).toString().toStdString();

    // Made after the move and from the same backend content, so it has seen nothing but Tokyo.
    // Comparing whole values finds anything the open page still keeps from New York.
    auto fresh = makeState(std::nullopt);
    fresh->refresh();
    settle(*fresh);
    EXPECT_EQ(shown(*open), shown(*fresh));
}

// Adds a window to the state fixture. Tests refresh and settle the state before calling `load`,
// and from then on look items up by object name.
class DashboardRenderTest : public DashboardViewStateTest
{
protected:
    // The task rows read their tasks and where each comes from through the app's task views.
    DashboardRenderTest() { setAppTaskViews(&views); }
    // The body runs before the members are destroyed, so the app-wide pointer is cleared while
    // `views` still exists. The forced appearance is shared by the whole process and would
    // otherwise carry over into the next test.
    ~DashboardRenderTest() override
    {
        setAppTaskViews(nullptr);
        AppAppearance::shared().setForced(m_appearanceBefore);
    }

    // Shown in the window now: a cleared loader's item has left it.
    bool shows(const QString &objectName) const
    {
        const QQuickItem *item = harness.findItem(objectName);
        return item && item->window() && item->isVisible();
    }
    QString textOf(const QString &objectName) const
    {
        // A missing item gives an empty text, so the comparison fails without a null access.
        const QObject *item = harness.find(objectName);
        return item ? item->property("text").toString() : QString();
    }
    // Lets virtual time pass and the page follow.
    void pass(std::chrono::milliseconds span)
    {
        // Advancing the clock fires the timers that are due, and the event round lets bindings
        // follow. Deferred deletes are sent explicitly because processEvents does not handle those
        // posted at its own loop level. A span of 0 ms just does the flushing.
        clock.advance(span);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Depth-first search through the visual children, leaving out `root` itself. With several
    // matches, as in a list's rows, the first one met is returned; null if there is none.
    static QQuickItem *findBelow(QQuickItem *root, const QString &objectName)
    {
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == objectName)
                return child;
            if (QQuickItem *found = findBelow(child, objectName))
                return found;
        }
        return nullptr;
    }

    QQuickWindow *load(DashboardViewState &state)
    {
        // Import path and context property have to be set before the QML is loaded: its imports
        // and the `viewState` binding are resolved then.
        harness.engine().addImportPath(u"qrc:/"_s);
        harness.engine().rootContext()->setContextProperty(u"testDashboard"_s, &state);
        QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Dashboard
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 1600; height: 1000; visible: true
    color: Palette.window
    DashboardPage { anchors.fill: parent; viewState: testDashboard }
}
)");
        // The window may appear only after `loadInline` has returned, so the root objects are
        // awaited for up to five seconds and the last one is adopted. Without any, null is
        // returned, which callers assert against.
        if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
            window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        return window;
    }

    CollaborationService collaboration{service};
    // The views name the same signed-in user as the fixture's task data and know of no shared
    // user, so the rows are drawn from that user's point of view.
    TaskViewServices views{store, collaboration, clock, notifications,
                           [] { return std::optional<QUuid>(QUuid::fromString(QString::fromLatin1(upperId))); },
                           [] { return std::optional<SharedUserInfo>(); }, QTimeZone::utc()};
    // Made before the window and so gone after it.
    std::unique_ptr<DashboardViewState> state;
    // Declared after the state and so destroyed before it: the QML holds a plain pointer to the
    // state and must not outlast it.
    QmlHarness harness;
    // Read when the fixture is built, before any test forces an appearance, so the destructor can
    // put back what was there.
    const std::optional<ColorAppearance> m_appearanceBefore = AppAppearance::shared().forced();
};

TEST_F(DashboardRenderTest, ThePageLightAndDarkAndWithoutMeetings)
{
    QList<JournalTask> tasks;
    // Nine tasks, one more than the card shows, which is what brings up the "See all" link.
    for (int n = 1; n <= 9; ++n)
        tasks << task(n);
    taskData.tasks = tasks;
    scriptBackend();
    backend.on("GET", "/rest/v1/focus_briefs", ScriptedReply::json(200, Json::array({Json::parse(R"({
        "id":"5e55a0b1-0000-4000-8000-0000000000a7","kind":"daily","brief_date":"2026-12-18",
        "content":{"top_priorities":[{"id":"P-1","title":"Send the invoice","why":"Due today","venture":"Studio","rank":1},
                                     {"id":"P-2","title":"Plan the week","rank":2}],
                   "drift_flags":[{"message":"No note on the studio for nine days","severity":"high"}]}})")})));
    backend.on("GET", "/rest/v1/user_focus", ScriptedReply::json(200, Json::array()));
    usage.markUsed(FourWaysMode::call);
    state = makeState();
    state->refresh();
    settle(*state);
    QQuickWindow *window = load(*state);
    ASSERT_TRUE(window);
    QQuickItem *column = harness.findItem(u"dashboardColumn"_s);
    ASSERT_TRUE(column);
    EXPECT_EQ(column->x(), 40);
    // The window is 1600 px wide, the column stops at 1100 and keeps 40 at each side, leaving
    // 1020.
    EXPECT_EQ(column->width(), 1100 - 80) << "the column keeps to 1100 px at the leading edge";
    for (const char *place : {"setupBannerPlace", "fourWaysPlace", "focusBriefPlace", "comingUpSection"})
        EXPECT_TRUE(harness.findItem(QString::fromLatin1(place))) << place;
    EXPECT_TRUE(harness.findItem(u"comingUpSection"_s)->isVisible());
    QQuickItem *seeAll = harness.findItem(u"actionsSeeAll"_s);
    ASSERT_TRUE(seeAll);
    EXPECT_TRUE(seeAll->isVisible()) << "nine open tasks offer the whole list";
    EXPECT_EQ(seeAll->property("text").toString(), u"See all 9"_s);
    EXPECT_TRUE(harness.findItem(u"fourWaysCard"_s)->isVisible());
    // This card starts its load when it is drawn, so settling the model beforehand does not cover
    // it and it needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return harness.findItem(u"focusBriefPriorities"_s) && !state->focusBrief()->isLoading(); },
                          5000))
        << "the focus card loads when it is shown";
    QCoreApplication::processEvents();
    harness.saveGrab(u"dashboard-light"_s);

    AppAppearance::shared().setForced(ColorAppearance::dark);
    // The changed palette reaches the items through the event loop, and the picture must be taken
    // after that.
    QCoreApplication::processEvents();
    harness.saveGrab(u"dashboard-dark"_s);

    // Everything is emptied behind the page's back. The window stays open, so this also checks the
    // way from a full page to an empty one.
    meetings = Json::array();
    notes = Json::array();
    taskData.tasks.clear();
    state->refresh();
    settle(*state);
    // The tasks were taken out of the data store directly, so the TaskStore has to load again
    // before the card can be empty.
    runTask(store.load(true));
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.findItem(u"comingUpSection"_s)->isVisible()) << "no meetings, no \"Coming up\"";
    EXPECT_TRUE(harness.findItem(u"recentEmptyState"_s)->isVisible());
    EXPECT_TRUE(harness.findItem(u"actionsEmptyState"_s)->isVisible());
    // The item found earlier is still there but hidden, so the pointer can be asked again.
    EXPECT_FALSE(seeAll->isVisible());
    // A hidden capture-modes card takes no room.
    usage.dismissCard();
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.findItem(u"fourWaysPlace"_s)->isVisible());
    harness.saveGrab(u"dashboard-empty"_s);
}

TEST_F(DashboardRenderTest, ALoadedPageLeftAloneDrawsNoFrame)
{
    taskData.tasks = {task(1), task(2)};
    scriptBackend();
    state = makeState();
    state->refresh();
    settle(*state);
    QQuickWindow *window = load(*state);
    ASSERT_TRUE(window);
    window->requestActivate();
    // The focus card's load begins with the page and would itself cause drawing, so it has to end
    // before idle frames are counted.
    ASSERT_TRUE(waitUntil([&] { return harness.findItem(u"focusBriefPlace"_s) && !state->focusBrief()->isLoading(); }, 5000));
    const IdleFrames idle = framesWhileIdle(window);
    // Zero frames prove nothing unless the window has come to rest first. On failure the names in
    // `running` point to what kept it drawing.
    EXPECT_TRUE(idle.settled);
    EXPECT_EQ(idle.drawn, 0) << idle.running.join(u", ").toStdString();
}

TEST_F(DashboardRenderTest, TheLiveRowWhileRecordingSavingAndAfter)
{
    using Phase = CaptureIslandVoice::Phase;
    scriptBackend();
    state = makeState();
    state->refresh();
    settle(*state);
    ASSERT_TRUE(load(*state));
    EXPECT_FALSE(shows(u"liveCaptureSlot"_s));

    // 83 seconds in, which the meter has to show as 1:23.
    voice->publish(Phase::recording, 0.7f, 83);
    // 449 ms and then 1 ms: the pair fixes the delay at exactly 450 ms, too early on one side and
    // due on the other.
    pass(449ms);
    EXPECT_FALSE(shows(u"liveCaptureSlot"_s)) << "the row waits 0.45 s";
    pass(1ms);
    ASSERT_TRUE(shows(u"liveCaptureSlot"_s));
    EXPECT_EQ(harness.find(u"liveCaptureSymbol"_s)->property("name").toString(), u"mic.fill"_s);
    EXPECT_EQ(textOf(u"liveCaptureTitle"_s), u"Recording quick note"_s);
    EXPECT_EQ(textOf(u"liveCaptureSubtitle"_s), u"Press the shortcut again to stop"_s);
    EXPECT_TRUE(shows(u"liveCaptureDivider"_s)) << "notes follow the row";
    // Held through a QPointer because saving may destroy the meter, and a plain pointer would then
    // dangle in the checks further down.
    QPointer<LiveCaptureMeter> meter = qobject_cast<LiveCaptureMeter *>(harness.findItem(u"liveCaptureMeter"_s));
    ASSERT_TRUE(meter);
    EXPECT_TRUE(meter->ticking());
    ASSERT_TRUE(waitUntil([&] { return meter && meter->clockText() == u"1:23"_s; }, 10000));
    harness.saveGrab(u"dashboard-live-recording"_s);
    AppAppearance::shared().setForced(ColorAppearance::dark);
    QCoreApplication::processEvents();
    harness.saveGrab(u"dashboard-live-recording-dark"_s);
    // The pictures that follow are to be in the usual appearance again.
    AppAppearance::shared().setForced(m_appearanceBefore);

    // A full disk's sentence takes the subtitle's place and wraps under the title (a meeting records on
    // into memory).
    voice->meeting = true;
    voice->diskFull = RecordingDiskNotice::sentence(RecordingDiskNotice::Refusal::meetingHeld);
    voice->publish(Phase::recording, 0.7f, 83);
    pass(0ms);
    EXPECT_EQ(textOf(u"liveCaptureSubtitle"_s), voice->diskFull);
    harness.saveGrab(u"dashboard-live-recording-disk-full"_s);
    // Meeting flag and disk sentence are taken back and published before saving starts, so the
    // next texts are those of an ordinary quick note.
    voice->meeting = false;
    voice->diskFull.clear();
    voice->publish(Phase::recording, 0.7f, 83);
    pass(0ms);

    voice->publish(Phase::uploading);
    pass(0ms);
    // Either outcome will do, the meter gone or merely stopped, as long as it no longer ticks.
    EXPECT_TRUE(!meter || !meter->ticking()) << "saving drops the meter at once";
    EXPECT_FALSE(shows(u"liveCaptureMeter"_s));
    EXPECT_EQ(textOf(u"liveCaptureTitle"_s), u"Saving quick note…"_s);
    EXPECT_EQ(textOf(u"liveCaptureSubtitle"_s), u"It will appear here in a moment, then the title and summary follow."_s);
    harness.saveGrab(u"dashboard-live-saving"_s);

    voice->publish(Phase::idle);
    pass(0ms);
    // The capture is over but the row leaves with the same delay it came with, and meanwhile falls
    // back to its plain title.
    EXPECT_EQ(textOf(u"liveCaptureTitle"_s), u"Capture"_s) << "the last 0.45 s of the row";
    pass(450ms);
    EXPECT_FALSE(shows(u"liveCaptureSlot"_s));
}

TEST_F(DashboardRenderTest, AMeetingOnAnEmptyCardTakesThePlaceOfTheEmptyState)
{
    using Phase = CaptureIslandVoice::Phase;
    // No notes at all, so the card starts with its empty state and the live row has to take that
    // place.
    notes = Json::array();
    scriptBackend();
    state = makeState();
    state->refresh();
    settle(*state);
    ASSERT_TRUE(load(*state));
    ASSERT_TRUE(shows(u"recentEmptyState"_s));

    // Set before `publish`, so the page learns of the phase and of the meeting together.
    voice->meeting = true;
    voice->publish(Phase::recording, 0.3f, 5);
    pass(0ms);
    EXPECT_FALSE(shows(u"recentEmptyState"_s)) << "the empty state goes at once";
    // For 450 ms the card shows neither the empty state nor the row: the one leaves at once, the
    // other waits out its delay.
    EXPECT_FALSE(shows(u"liveCaptureSlot"_s));
    pass(450ms);
    ASSERT_TRUE(shows(u"liveCaptureSlot"_s));
    EXPECT_EQ(harness.find(u"liveCaptureSymbol"_s)->property("name").toString(), u"record.circle"_s);
    EXPECT_EQ(textOf(u"liveCaptureTitle"_s), u"Recording meeting"_s);
    EXPECT_EQ(textOf(u"liveCaptureSubtitle"_s), u"Mic + system audio"_s);
    EXPECT_FALSE(shows(u"liveCaptureDivider"_s)) << "no notes, no divider";
    harness.saveGrab(u"dashboard-live-meeting-empty"_s);

    // A failed save brings the empty state back at once and takes the row away 0.45 s later.
    voice->publish(Phase::error);
    pass(0ms);
    EXPECT_TRUE(shows(u"recentEmptyState"_s));
    EXPECT_TRUE(shows(u"liveCaptureSlot"_s));
    pass(450ms);
    EXPECT_FALSE(shows(u"liveCaptureSlot"_s));
}

TEST_F(DashboardRenderTest, EachRecentRowForm)
{
    // Starts from a finished voice note and changes just status and source, the two fields the row
    // forms are told apart by besides the text.
    const auto note = [](int n, const std::string &title, const std::string &content, const char *status,
                         const char *source) {
        Json row = pageNoteRow(n, title, content);
        row["processing_status"] = status;
        row["source_type"] = source;
        return row;
    };
    // Notes 3 and 5 agree in status and source but not in content. The placeholder text gives
    // "Processing voice note", real words give "Transcribed, writing the summary…".
    notes = Json::array({note(1, "Voice memo", "HTTP 500 stack trace", "failed", "voice"),
                         note(2, "", "**Buy** milk and eggs\nand bread", "pending", "text"),
                         note(3, "", "\U0001F399\uFE0F Processing voice note...", "processing", "voice"),
                         note(4, "", "\U0001F3A4 Processing meeting recording", "processing", "meeting"),
                         note(5, "", "Call the plumber about the sink before Friday", "processing", "voice")});
    scriptBackend();
    state = makeState();
    state->refresh();
    settle(*state);
    QStringList forms;
    QStringList headlines;
    for (const QVariant &row : state->recentEntries()) {
        forms << row.toMap().value(u"form"_s).toString();
        headlines << row.toMap().value(u"headline"_s).toString();
    }
    EXPECT_EQ(forms, (QStringList{u"failed"_s, u"reading"_s, u"processing"_s, u"processing"_s, u"processing"_s}));
    // The failed row is left out here; its form is checked above, its headline is not.
    EXPECT_EQ(headlines.mid(1), (QStringList{u"Reading your note…"_s, u"Processing voice note"_s,
                                             u"Processing meeting"_s, u"Transcribed, writing the summary…"_s}));
    ASSERT_TRUE(load(*state));
    harness.saveGrab(u"dashboard-recent-forms"_s);
}

// A voice note the backend never finishes: its row's spinner turns while "usually under a minute" may still hold,
// and at ten minutes, in virtual time and without any input, a still symbol stands in its place and the second
// line says so and what to do; the card then draws nothing.
TEST_F(DashboardRenderTest, ARecentNoteStuckInProcessingTurnsStillAtTheBound)
{
    Json stuck = pageNoteRow(1, "", "\U0001F3A4 Processing voice note...");
    // The clock stands at 12:00:00, so the note dates from 11:51:00 and has one minute left to the
    // ten-minute bound.
    const std::string began = clock.now().addSecs(-9 * 60).toString(Qt::ISODate).toStdString();
    stuck["processing_status"] = "processing";
    stuck["audio_url"] = "2b5a1c9e-0000-4000-8000-0000000000ab/recordings/stuck.m4a";
    stuck["timestamp"] = began;
    stuck["updated_at"] = began;
    notes = Json::array({stuck});
    scriptBackend();
    state = makeState();
    state->refresh();
    settle(*state);
    QQuickWindow *window = load(*state);
    ASSERT_TRUE(window);
    // Read anew at each call, since the row changes with time. An empty list would give an empty
    // map and let the checks fail without a crash.
    const auto row = [&] { return state->recentEntries().value(0).toMap(); };
    const auto shownBelow = [&](const char *name) {
        const QQuickItem *item = findBelow(window->contentItem(), QString::fromLatin1(name));
        return item && item->isVisible();
    };
    ASSERT_TRUE(waitUntil([&] { return shownBelow("chatPreviewSpinner"); }, 5000));
    EXPECT_FALSE(shownBelow("chatPreviewStill"));
    EXPECT_EQ(row().value(u"detail"_s).toString(), u"Transcribing. Usually under a minute."_s);

    // At 12:00:59 the note is 9:59 old and still counts as running; one second later it is exactly
    // ten minutes old and counts as stalled. The backend goes on sending the same row, so nothing
    // but the clock brings the change.
    pass(std::chrono::seconds(59));
    EXPECT_FALSE(row().value(u"stalled"_s).toBool());
    pass(std::chrono::seconds(1));
    EXPECT_TRUE(row().value(u"stalled"_s).toBool());
    // Stalling is a flag beside the form: form and headline stay as they were, and the detail line
    // alone carries the news.
    EXPECT_EQ(row().value(u"form"_s).toString(), u"processing"_s);
    EXPECT_EQ(row().value(u"headline"_s).toString(), u"Processing voice note"_s);
    EXPECT_EQ(row().value(u"detail"_s).toString(),
              u"Still processing after 10 minutes. Choose Retry in its actions on the Notes page to send it again."_s);
    ASSERT_TRUE(waitUntil([&] { return shownBelow("chatPreviewStill"); }, 5000));
    EXPECT_FALSE(shownBelow("chatPreviewSpinner"));
    const QQuickItem *detail = findBelow(window->contentItem(), u"chatPreviewDetail"_s);
    ASSERT_TRUE(detail);
    // The drawn row must show the new line too, not just the state's value.
    EXPECT_EQ(detail->property("text").toString(), row().value(u"detail"_s).toString());
    const IdleFrames idle = framesWhileIdle(window, 1000, 300, 10000);
    EXPECT_EQ(idle.drawn, 0) << idle.running.join(u", "_s).toStdString();
    harness.saveGrab(u"dashboard-recent-stalled"_s);
}

// The Recent card's rows move by the list keys as every list does; Tab still stops at each row.
TEST_F(DashboardRenderTest, TheRecentRowsMoveByTheListKeys)
{
    notes = Json::array();
    // Five rows, as many as the dashboard's own request asks for.
    for (int n = 1; n <= 5; ++n)
        notes.push_back(pageNoteRow(n, "Note " + std::to_string(n), "Some words"));
    scriptBackend();
    state = makeState();
    state->refresh();
    settle(*state);
    QQuickWindow *window = load(*state);
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitUntil([&] { return shows(u"recentList"_s); }));
    expectListKeysMoveTheSelection(window, harness.findItem(u"recentList"_s), 4);
    harness.saveGrab(u"dashboard-recent-key-ring"_s);
}

TEST_F(DashboardRenderTest, ActionRowsShowWhereTheirTaskComesFrom)
{
    taskData.tasks = {task(1), task(2)};
    // Task 1 comes from a note and has no project, so its chip falls back to the note's title.
    // Task 2 has no context at all, so the chip found below can belong to the first row alone.
    taskData.contexts = {{task(1).id, TaskContext{std::nullopt, pageId(1, "1111-4111-8111-111111111111"),
                                                  u"Quarterly planning"_s}}};
    scriptBackend();
    state = makeState();
    state->refresh();
    settle(*state);
    ASSERT_TRUE(load(*state));
    QQuickItem *list = harness.findItem(u"actionsList"_s);
    ASSERT_TRUE(list);
    const QQuickItem *source = findBelow(list, u"projectChipFallback"_s);
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->isVisible());
    EXPECT_EQ(source->property("text").toString(), u"from · Quarterly planning"_s);
    harness.saveGrab(u"dashboard-actions-context"_s);
}

// The meetings coming up are one list the keys move through across their days, the current one ringed; Return
// opens its link. The section is hosted alone in a view that scrolls it, as the page's is: on the page the activity
// map's squares share that view.
TEST_F(DashboardRenderTest, TheKeysMoveThroughTheMeetingsComingUp)
{
    // A second meeting on Friday. The list then holds two rows for one day and one for the next,
    // which makes the keys cross from day to day.
    meetings.push_back({{"id", "m3"}, {"title", "Budget check"}, {"start", "2026-12-18T16:30:00Z"},
                        {"meeting_url", "https://meet.example.com/z"}, {"platform", "google_meet"}, {"dedupe_key", "m3"}});
    OpenedLinks links;
    scriptBackend();
    state = makeState();
    state->refresh();
    settle(*state);
    ASSERT_EQ(state->upcomingDays().size(), 2);
    harness.engine().addImportPath(u"qrc:/"_s);
    harness.engine().rootContext()->setContextProperty(u"testDashboard"_s, state.get());
    QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Dashboard
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 900; height: 420; visible: true
    color: Palette.window
    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ComingUpSection { x: 40; y: 32; width: parent.width - 80; days: testDashboard.upcomingDays }
    }
}
)");
    if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    ASSERT_TRUE(window);
    QQuickItem *days = harness.findItem(u"comingUpSection"_s);
    // The section must have its real height before the keys are tried, because rows without a
    // layout have no positions to move between.
    ASSERT_TRUE(waitUntil([&] { return days && days->isVisible() && days->height() > 100; }, 5000));
    expectTheColumnWalks(harness, days, u"dashboard-coming-up-keys"_s);

    // The walk above may already have opened links; cleared, the list holds what the Return below
    // opens.
    links.urls.clear();
    QList<walk::FoundList> lists = walk::listsIn(window);
    // Picks the list whose first row lies inside the section. Empty lists are skipped first, since
    // `constFirst` needs a row.
    const auto column = std::find_if(lists.begin(), lists.end(), [&](const walk::FoundList &found) {
        return !found.rows.isEmpty() && days->isAncestorOf(found.rows.constFirst());
    });
    ASSERT_NE(column, lists.end());
    // The last row is Monday's "Weekly sync", though "Budget check" was added last: rows follow
    // the days, not the order of the backend's answer.
    column->rows.constLast()->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(links.urls, QList<QUrl>{QUrl(u"https://zoom.example.com/y"_s)}) << "Return opens the last meeting's link";
}

} // namespace
} // namespace quorvel::test
