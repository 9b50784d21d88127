/*
 * Runs DashboardViewModel against a scripted backend and a clock that tests move by hand, checking
 * both what the model sends and what it then shows. A test queues replies by method and path,
 * builds a model from the fixture's collaborators, awaits `refresh()` and reads the model's values
 * or the recorded requests. Replies have to be queued before the refresh or clock step that asks
 * for them. Polling tests advance the clock and then wait on the real event loop, because the
 * answer still arrives through it. The year grid and the grouping of meetings are called directly,
 * with no backend.
 */
#include "DashboardViewModel.h"

#include "LogCapture.h"
#include "SignedInGatewayFixture.h"

#include "sharing/CollaborationService.h"
#include "support/UuidSource.h"
#include "tasks/SupabaseDataStores.h"
#include "tasks/TaskStore.h"
#include "support/UuidText.h"
#include "EventWait.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QByteArray dashboardEntriesPath = "/rest/v1/journal_entries";
const QByteArray activityPath = "/rest/v1/rpc/get_composite_activity_stats";
const QByteArray captureStatsPath = "/rest/v1/rpc/get_capture_stats";
const QByteArray eventsPath = "/functions/v1/fetch-calendar-events";
const QByteArray tasksPath = "/rest/v1/journal_tasks";

// The number fills the first eight hex digits, zero-padded: 7 gives
// 00000007-1111-4111-8111-111111111111. A test can rebuild the same id from the number when it
// compares.
QUuid recentId(int n)
{
    return QUuid::fromString(QStringLiteral("%1-1111-4111-8111-111111111111").arg(n, 8, 16, QLatin1Char('0')));
}

// Rows share one set of times, so they differ in id, title and status alone. They were last
// updated at 08:00, an hour before the 09:00 the fixture's clock shows, so a "processing" row
// counts as stalled unless a test gives it a later `updated_at`.
Json recentRow(int n, const char *status = "completed")
{
    return {{"id", lowerText(recentId(n)).toStdString()},
            {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
            {"title", "Recent " + std::to_string(n)},
            {"timestamp", "2026-01-05T08:00:00Z"},
            {"raw_content", "words"},
            {"processing_status", status},
            {"source_type", "voice"},
            {"created_at", "2026-01-05T08:00:00Z"},
            {"updated_at", "2026-01-05T08:00:00Z"}};
}

Json statsRow(int totalWords)
{
    // The brace levels matter to nlohmann::json: the outer pair lists the array's elements, the
    // middle one is the row object, the inner ones its key and value pairs. With one level less,
    // the result would be an array of two-element arrays.
    return Json::array({{{"total_words", totalWords}, {"spoken_words", 10}, {"spoken_seconds", 60},
                         {"words_per_minute", 120}, {"current_streak", 2}, {"active_days", 3}}});
}

// The id doubles as `dedupe_key`, so events with different ids never share a key. `start` is
// passed on unchecked, which lets a test send text that is no date.
Json calendarEvent(const char *id, const char *start)
{
    return {{"id", id}, {"title", std::string("Meeting ") + id}, {"start", start},
            {"meeting_url", "https://meet.example.com/x"}, {"platform", "zoom"}, {"dedupe_key", id}};
}

CalendarMeetingPreview eventPreview(const char *id, const char *start)
{
    return CalendarMeetingPreview::fromJson(calendarEvent(id, start));
}

class DashboardViewModelTest : public SignedInGatewayTest
{
protected:
    // Signing in here gives each test body a session from its first line; the signed-out case has
    // to end it explicitly.
    DashboardViewModelTest() { signIn(); }

    // Scripts every route but `except` (the double queues replies: a route is scripted once before use).
    void scriptAll(const QByteArray &except = {})
    {
        // A route named in `except` gets nothing here, because a default reply queued first would
        // be served ahead of the one the test scripts afterwards.
        if (except != activityPath)
            backend.on("POST", activityPath,
                   ScriptedReply::json(200, Json::array({{{"activity_date", "2026-01-02"}, {"focus_minutes", 30},
                                                          {"agent_minutes", 0}, {"journal_entries", 2},
                                                          {"completed_tasks", 1}, {"dictations", 0},
                                                          {"composite_score", 42}}})));
        if (except != captureStatsPath)
            backend.on("POST", captureStatsPath, ScriptedReply::json(200, statsRow(1000)));
        if (except != dashboardEntriesPath)
            backend.on("GET", dashboardEntriesPath, ScriptedReply::json(200, Json::array({recentRow(0), recentRow(1)})));
        if (except != eventsPath)
            backend.on("POST", eventsPath, ScriptedReply::json(200, Json::array({calendarEvent("m1", "2026-01-05T15:00:00Z")})));
    }

    // The model works on the fixture's own notifications, clock and id source through plain
    // pointers, so it has to be gone before the fixture is. Handing it out as a unique_ptr lets a
    // test destroy it in the middle of a refresh.
    std::unique_ptr<DashboardViewModel> makeModel()
    {
        DashboardViewModel::Collaborators collaborators{service};
        collaborators.reloadTasks = [this] { return countTaskReload(); };
        collaborators.notifications = &notifications;
        collaborators.clock = &clock;
        collaborators.uuids = &uuids;
        // A fixed zone keeps day boundaries and the meetings window the same on every machine.
        collaborators.zone = QTimeZone::utc();
        return std::make_unique<DashboardViewModel>(std::move(collaborators));
    }

    // Replaces the task load with a counter. QCoro tasks start at once, so the count rises as soon
    // as the model makes the call, and `co_return` is what makes this a coroutine with a finished
    // task to hand back.
    QCoro::Task<> countTaskReload()
    {
        ++taskReloads;
        co_return;
    }

    qsizetype requestsTo(const QByteArray &method, const QByteArray &path) const
    {
        return backend.requestsTo(method, path).size();
    }

    SequentialUuidSource uuids;
    // The task reload sends no request in this fixture, so this count is its one trace.
    int taskReloads = 0;
};

TEST_F(DashboardViewModelTest, eachOfTheFiveLoadsFailsOnItsOwn)
{
    // A refresh in which everything answers sets the values that the failing rounds below are
    // measured against.
    scriptAll();
    auto model = makeModel();
    runTask(model->refresh());
    ASSERT_EQ(model->activityWindow().size(), 1);
    ASSERT_EQ(model->captureStats()->totalWords, 1000);
    ASSERT_EQ(model->recentEntries().size(), 2);
    ASSERT_EQ(model->upcomingDays().size(), 1);
    EXPECT_EQ(taskReloads, 1);
    // Five notes, newest first. The id breaks ties between equal timestamps, which these rows do
    // have.
    EXPECT_EQ(QUrlQuery(QString::fromLatin1(backend.requestsTo("GET", dashboardEntriesPath).first().rawQuery))
                  .toString(QUrl::FullyDecoded),
              u"select=*&order=timestamp.desc,id.asc&offset=0&limit=5"_s);
    // The window opens at the current time, 09:00 on 5 January, and closes at the midnight that
    // ends 7 January: the rest of today and two whole days.
    EXPECT_EQ(backend.requestsTo("POST", eventsPath).first().body,
              R"({"timeMin":"2026-01-05T09:00:00Z","timeMax":"2026-01-08T00:00:00Z"})");

    // One entry for each load that goes over HTTP. The task reload is missing because the counter
    // cannot fail.
    const struct
    {
        const char *what;
        QByteArray method;
        QByteArray path;
        const char *logged;
    } cases[] = {
        {"activity", "POST", activityPath, "[DashboardVM] activity fetch failed: "},
        {"capture statistics", "POST", captureStatsPath, "[DashboardVM] capture stats fetch failed: "},
        {"recent notes", "GET", dashboardEntriesPath, "[DashboardVM] recent entries fetch failed: "},
        {"meetings", "POST", eventsPath, "[DashboardVM] upcoming meetings fetch skipped: "},
    };
    for (const auto &c : cases) {
        // A good round comes first: it restores what the previous case may have emptied and uses
        // up the queued replies, so the 500 is the next answer on its route.
        scriptAll();
        runTask(model->refresh());
        // The other routes get no new reply and are counted on to repeat their last one. The
        // meetings would show it if they did not, since a failed fetch leaves them empty.
        backend.on(c.method, c.path, ScriptedReply::json(500, Json{{"message", "down"}}));
        // Opened after the good round and before the failing one, so it holds the messages of the
        // failing refresh.
        LogCapture log;
        runTask(model->refresh());
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << c.what;
        // One failed part goes to the log; it neither leaves the model loading nor puts up an
        // error message.
        EXPECT_FALSE(model->isLoading()) << c.what;
        EXPECT_FALSE(model->errorMessage()) << c.what;
        // The failing part keeps its last value (the meetings empty), the others are filled.
        EXPECT_EQ(model->activityWindow().size(), 1) << c.what;
        EXPECT_EQ(model->captureStats()->totalWords, 1000) << c.what;
        EXPECT_EQ(model->recentEntries().size(), 2) << c.what;
        EXPECT_EQ(model->upcomingDays().size(), c.path == eventsPath ? 0 : 1) << c.what;
    }
}

TEST_F(DashboardViewModelTest, theFiveLoadsAskForTheSignedInUsersData)
{
    scriptAll();
    backend.on("GET", tasksPath, ScriptedReply::json(200, Json::array()));
    // Each object refers to the ones above it, so this order also makes the model go first when
    // the test ends.
    CollaborationService collaboration{service};
    SupabaseTaskDataStore taskData{service, collaboration, &uuids};
    TaskStore tasks{TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone::utc()}};
    DashboardViewModel::Collaborators collaborators{service};
    collaborators.reloadTasks = [&tasks] { return tasks.load(false); };
    collaborators.notifications = &notifications;
    collaborators.clock = &clock;
    collaborators.uuids = &uuids;
    collaborators.zone = QTimeZone::utc();
    DashboardViewModel model(std::move(collaborators));
    runTask(model.refresh());

    // Records a failure unless exactly one request was sent, and then returns an empty request so
    // that the comparisons below fail instead of reading the first item of an empty list. EXPECT
    // is needed because gtest's ASSERT macros do not compile in a lambda that returns a value.
    const auto only = [&](const QByteArray &method, const QByteArray &path) {
        const QList<RecordedRequest> sent = backend.requestsTo(method, path);
        EXPECT_EQ(sent.size(), 1) << path.constData();
        return sent.isEmpty() ? RecordedRequest{} : sent.first();
    };
    const auto query = [](const RecordedRequest &request) {
        return QUrl::fromPercentEncoding(request.rawQuery);
    };
    // The statistics calls carry the machine's zone even though the model was given UTC. Building
    // the expected text from the same Qt call lets the test pass wherever it runs.
    const std::string zone = QString::fromUtf8(QTimeZone::systemTimeZoneId()).toStdString();
    const RecordedRequest activity = only("POST", activityPath);
    const RecordedRequest stats = only("POST", captureStatsPath);
    const RecordedRequest recent = only("GET", dashboardEntriesPath);
    const RecordedRequest taskRows = only("GET", tasksPath);
    const RecordedRequest events = only("POST", eventsPath);
    // Compared as raw text, so the order of the keys counts as well. On a machine in Berlin the
    // body reads {"year_param":2026,"tz":"Europe/Berlin"}, the year being the one on the test
    // clock.
    EXPECT_EQ(activity.body.toStdString(), R"({"year_param":2026,"tz":")" + zone + R"("})");
    EXPECT_EQ(stats.body.toStdString(), R"({"tz":")" + zone + R"("})");
    // The newest notes the user can read, shared ones included: the backend's row rules decide.
    EXPECT_EQ(query(recent), u"select=*&order=timestamp.desc,id.asc&offset=0&limit=5"_s);
    // Tasks the user owns and tasks assigned to the user, each with its note's id, title, tags and
    // project. Undated tasks come last, and the id keeps the order definite among equal dates.
    EXPECT_EQ(query(taskRows), u"select=*,journal_entries(id,title,tags,project_id)"
                               u"&or=(user_id.eq.2b5a1c9e-0000-4000-8000-0000000000ab,"
                               u"assigned_to_user_id.eq.2b5a1c9e-0000-4000-8000-0000000000ab)"
                               u"&order=scheduled_date.asc.nullslast,id.asc&offset=0&limit=1000"_s);
    EXPECT_EQ(events.body, R"({"timeMin":"2026-01-05T09:00:00Z","timeMax":"2026-01-08T00:00:00Z"})");
    // Every one goes as the signed-in user.
    for (const RecordedRequest &request : {activity, stats, recent, taskRows, events})
        EXPECT_EQ(request.header("Authorization"), "Bearer access-secret-1") << request.path.constData();

    // Signed out, nothing of the user's is asked for.
    service.publishSignedOut();
    // Cleared after the sign-out and before the refresh, so the empty lists below speak of this
    // refresh alone.
    backend.clearRequests();
    runTask(model.refresh());
    EXPECT_TRUE(backend.requestsTo("GET", dashboardEntriesPath).isEmpty());
    EXPECT_TRUE(backend.requestsTo("GET", tasksPath).isEmpty());
    EXPECT_TRUE(backend.requestsTo("POST", eventsPath).isEmpty());
    EXPECT_TRUE(backend.requestsTo("POST", activityPath).isEmpty());
    EXPECT_TRUE(backend.requestsTo("POST", captureStatsPath).isEmpty());
}

TEST_F(DashboardViewModelTest, captureStatisticsAreReloadedOnceWhenTheLastRecentNoteFinishes)
{
    scriptAll(dashboardEntriesPath);
    // Sent a minute ago: well within the stall bound, so it is read again every few seconds.
    Json processing = recentRow(0, "processing");
    // With the clock at 09:00:00 this gives 08:59:00Z; the row's default of 08:00 would put the
    // note on the slow, stalled schedule.
    processing["updated_at"] = clock.now().addSecs(-60).toString(Qt::ISODate).toStdString();
    backend.on("GET", dashboardEntriesPath, ScriptedReply::json(200, Json::array({processing, recentRow(1)})));
    auto model = makeModel();
    runTask(model->refresh());
    ASSERT_TRUE(model->isPolling());
    backend.clearRequests();
    // Attached after the first refresh, so that refresh's own signal is not counted and the first
    // tick brings the count to 1.
    QSignalSpy reread(model.get(), &DashboardViewModel::recentEntriesChanged);

    // Still processing at the first tick, a step on (a tick that reads it as it was changes nothing, so shows
    // nothing to wait for): no new statistics.
    processing["live_summary"] = "So far: the venue.";
    backend.on("GET", dashboardEntriesPath, ScriptedReply::json(200, Json::array({processing, recentRow(1)})));
    clock.advance(3s);
    ASSERT_TRUE(test::waitUntil([&] { return reread.size() == 1; }, 10000));
    EXPECT_EQ(requestsTo("GET", dashboardEntriesPath), 1);
    // A poll asks for the unfinished note by id and leaves out the finished one, which has nothing
    // new to tell.
    EXPECT_EQ(QUrlQuery(QString::fromLatin1(backend.requestsTo("GET", dashboardEntriesPath).first().rawQuery))
                  .queryItemValue(u"id"_s, QUrl::FullyDecoded),
              u"in.("_s + lowerText(recentId(0)) + u")"_s);
    EXPECT_EQ(requestsTo("POST", captureStatsPath), 0);

    // This answer holds just the polled note, as the request did. Both replies must be queued
    // before the clock moves, since the finished note sets off the statistics request by itself.
    backend.on("GET", dashboardEntriesPath, ScriptedReply::json(200, Json::array({recentRow(0, "completed")})));
    backend.on("POST", captureStatsPath, ScriptedReply::json(200, statsRow(1500)));
    clock.advance(3s);
    // 1500 differs from the 1000 loaded at first, so seeing it proves a new answer and not the old
    // value.
    ASSERT_TRUE(test::waitUntil([&] { return model->captureStats() && model->captureStats()->totalWords == 1500; }, 10000));
    EXPECT_EQ(requestsTo("POST", captureStatsPath), 1);
    EXPECT_EQ(model->recentEntries().first().processingStatus, ProcessingStatus::completed);

    clock.advance(3s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->isPolling());
    // Thirty seconds would hold ten more ticks. The counts stay at two note reads, one for each
    // tick above, and one statistics read.
    clock.advance(30s);
    EXPECT_EQ(requestsTo("GET", dashboardEntriesPath), 2);
    EXPECT_EQ(requestsTo("POST", captureStatsPath), 1);
}

// A recent note long past the stall bound is read again once a minute, not every three seconds.
TEST_F(DashboardViewModelTest, aStalledRecentNoteIsReadAgainOnceAMinute)
{
    scriptAll(dashboardEntriesPath);
    backend.on("GET", dashboardEntriesPath, ScriptedReply::json(200, Json::array({recentRow(0, "processing"), recentRow(1)})));
    auto model = makeModel();
    runTask(model->refresh());
    ASSERT_TRUE(model->isPolling());
    backend.clearRequests();
    // Five short intervals pass without a read, which a note on the fast schedule would not allow.
    clock.advance(DashboardViewModel::pollInterval * 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo("GET", dashboardEntriesPath), 0) << "a stalled note is not read every three seconds";
    // Adds what is left of the long interval, so the total since the refresh is exactly
    // `stalledPollInterval`: 15 s and then 45 s of the minute.
    clock.advance(DashboardViewModel::stalledPollInterval - DashboardViewModel::pollInterval * 5);
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("GET", dashboardEntriesPath) == 1; }, 10000));
}

TEST_F(DashboardViewModelTest, anOlderRefreshNeverOverwritesANewerOne)
{
    scriptAll(dashboardEntriesPath);
    auto model = makeModel();
    // The older refresh gets a single note, number 7, in a reply that stays back until the test
    // releases it.
    backend.on("GET", dashboardEntriesPath, [](const RecordedRequest &) {
        ScriptedReply reply = ScriptedReply::json(200, Json::array({recentRow(7)}));
        reply.hold = true;
        return reply;
    });
    auto older = std::make_shared<TaskOutcome>();
    auto olderRefresh = trackOutcome(model->refresh(), older);
    // The older request must really be waiting before the next reply is queued, or the two
    // refreshes could take each other's answers.
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 1; }, 10000));

    backend.on("GET", dashboardEntriesPath, ScriptedReply::json(200, Json::array({recentRow(0), recentRow(1)})));
    runTask(model->refresh());
    EXPECT_EQ(model->recentEntries().size(), 2);
    // The newer refresh alone decides the loading state; the older one is still waiting at this
    // point.
    EXPECT_FALSE(model->isLoading());

    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return older->done; }, 10000));
    // Had the late answer been taken over, there would be one note here, with id 7. The size is
    // asserted first because `first()` needs a list that is not empty.
    ASSERT_EQ(model->recentEntries().size(), 2);
    EXPECT_EQ(model->recentEntries().first().id, recentId(0));
    EXPECT_FALSE(model->isLoading());
}

TEST_F(DashboardViewModelTest, aModelReleasedWhileItsLoadsAreHeldIsNeverTouchedWhenTheyAnswer)
{
    // Every answer kept back: the page goes (another page, a sign-out) while all four are on their way.
    const auto held = [](Json body) { return ScriptedReply::heldUntilReleased(ScriptedReply::json(200, std::move(body))); };
    backend.on("POST", activityPath, held(Json::array({{{"activity_date", "2026-01-02"}, {"focus_minutes", 30},
                                                        {"agent_minutes", 0}, {"journal_entries", 2},
                                                        {"completed_tasks", 1}, {"dictations", 0},
                                                        {"composite_score", 42}}})));
    backend.on("POST", captureStatsPath, held(statsRow(1000)));
    // A processing note would start the re-read poll of a model that lived on.
    backend.on("GET", dashboardEntriesPath, held(Json::array({recentRow(0, "processing")})));
    backend.on("POST", eventsPath, held(Json::array({calendarEvent("m1", "2026-01-05T15:00:00Z")})));
    auto model = makeModel();
    QSignalSpy activity(model.get(), &DashboardViewModel::activityWindowChanged);
    auto outcome = std::make_shared<TaskOutcome>();
    auto refreshing = trackOutcome(model->refresh(), outcome);
    // Activity, statistics, notes and meetings. The task callback sends no request, so waiting for
    // a fifth would time out.
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 4; }, 10000));

    model.reset();
    // Drops the four loads from the record, so whatever is found at the end was sent after the
    // model had gone.
    backend.clearRequests();
    backend.releaseHeldReplies();
    // The coroutine outlives its model and still has to run to its end, without an error and
    // without emitting the model's signal.
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 10000));
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(activity.count(), 0);
    clock.advance(30s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(DashboardViewModelTest, theYearGridRunsMondayToSundayWithFillersOutsideTheYear)
{
    const QTimeZone utc = QTimeZone::utc();
    const auto dayStart = [&](int y, int m, int d) { return QDate(y, m, d).startOfDay(utc); };
    SequentialUuidSource ids;
    DashboardViewModel::ActivityWindow activity;
    activity.insert(dayStart(2023, 1, 3), DailyActivityData::make(dayStart(2023, 1, 3), 30, 0, 1, 1, 42, 0, ids));
    // Leading fillers are the days from Monday to 1 January. For 2023 that is 6 + 365 = 371 cells,
    // exactly 53 weeks; 2024 has 0 + 366 and needs 5 fillers at the end; 2022 has 5 + 365 and
    // needs 1.
    const struct
    {
        const char *why;
        QDateTime now;
        int leadingFillers;
        QDate firstCell;
        qsizetype weeks;
    } cases[] = {
        {"1 January 2023 is a Sunday", dayStart(2023, 6, 1), 6, QDate(2022, 12, 26), 53},
        {"1 January 2024 is a Monday", dayStart(2024, 6, 1), 0, QDate(2024, 1, 1), 53},
        {"1 January 2022 is a Saturday", dayStart(2022, 3, 1), 5, QDate(2021, 12, 27), 53},
    };
    for (const auto &c : cases) {
        const auto grid = DashboardViewModel::yearGrid(activity, c.now, utc, ids);
        ASSERT_EQ(grid.size(), c.weeks) << c.why;
        EXPECT_EQ(grid.first().first().date, c.firstCell.startOfDay(utc)) << c.why;
        for (const auto &week : grid)
            ASSERT_EQ(week.size(), 7) << c.why;
        // A score of -1 marks a filler outside the year and 0 a day inside it without activity. In
        // 2023 cells 0 to 5 are fillers and 1 January is cell 6.
        for (int at = 0; at < 7; ++at)
            EXPECT_EQ(grid.first().at(at).compositeScore, at < c.leadingFillers ? -1 : 0) << c.why << " day " << at;
        EXPECT_EQ(grid.first().at(0).date.date().dayOfWeek(), 1) << c.why;
        const QDate lastDay = grid.last().last().date.date();
        EXPECT_GE(lastDay, QDate(c.now.date().year(), 12, 31)) << c.why;
        // The 2023 grid ends on 31 December itself, so its last cell is an ordinary day although
        // it lies after `now`. The 2024 grid ends on 5 January 2025, a filler.
        EXPECT_EQ(grid.last().last().compositeScore, lastDay.year() == c.now.date().year() ? 0 : -1) << c.why;
    }
    const auto grid2023 = DashboardViewModel::yearGrid(activity, dayStart(2023, 6, 1), utc, ids);
    // The first week ends on Sunday 1 January, so the second starts on Monday the 2nd and Tuesday
    // the 3rd is its cell 1.
    EXPECT_EQ(grid2023.at(1).at(1).compositeScore, 42) << "3 January carries its row";
    EXPECT_EQ(grid2023.at(1).at(1).focusMinutes, 30);
    EXPECT_EQ(grid2023.at(1).at(2).compositeScore, 0) << "a day without a row is empty, not a filler";
}

TEST_F(DashboardViewModelTest, sumsCountTheYearsScoreAndItsActiveDays)
{
    scriptAll(activityPath);
    backend.on("POST", activityPath,
               ScriptedReply::json(200, Json::array({{{"activity_date", "2026-01-02"}, {"focus_minutes", 30}, {"agent_minutes", 0},
                                                      {"journal_entries", 2}, {"completed_tasks", 1}, {"composite_score", 42}},
                                                     {{"activity_date", "2026-01-03"}, {"focus_minutes", 0}, {"agent_minutes", 0},
                                                      {"journal_entries", 0}, {"completed_tasks", 0}, {"composite_score", 0}},
                                                     {{"activity_date", "2026-01-04"}, {"focus_minutes", 5}, {"agent_minutes", 1},
                                                      {"journal_entries", 0}, {"completed_tasks", 0}, {"composite_score", 8}}})));
    auto model = makeModel();
    runTask(model->refresh());
    // 42 + 0 + 8. The row for 3 January scores 0 and does not make that day an active one, which
    // leaves two.
    EXPECT_EQ(model->totalActivityScore(), 50);
    EXPECT_EQ(model->activeDayCount(), 2);
}

TEST_F(DashboardViewModelTest, meetingsAreGroupedByDayInStartOrder)
{
    const QTimeZone utc = QTimeZone::utc();
    // Given out of order on purpose. "started" carries an offset, 07:00+01:00, which is 06:00 UTC;
    // "fraction" has milliseconds; "broken" has a start that is no date.
    const QList<CalendarMeetingPreview> meetings{
        eventPreview("late", "2026-01-06T16:00:00Z"),   eventPreview("fraction", "2026-01-05T09:30:00.250Z"),
        eventPreview("broken", "next tuesday"),         eventPreview("early", "2026-01-06T08:00:00Z"),
        eventPreview("plain", "2026-01-05T09:00:00Z"),  eventPreview("started", "2026-01-05T07:00:00+01:00"),
    };
    const QList<DashboardViewModel::UpcomingDay> days = DashboardViewModel::groupMeetingsByDay(meetings, utc);
    // The unreadable start makes no day of its own and its meeting appears in neither group.
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].date, QDate(2026, 1, 5).startOfDay(utc));
    EXPECT_EQ(days[1].date, QDate(2026, 1, 6).startOfDay(utc));
    const auto names = [](const DashboardViewModel::UpcomingDay &day) {
        QStringList ids;
        for (const CalendarMeetingPreview &meeting : day.meetings)
            ids.append(meeting.id);
        return ids;
    };
    // In UTC these start at 06:00, 09:00 and 09:30:00.250. The grouping is given no current time,
    // so an early meeting is not dropped here.
    EXPECT_EQ(names(days[0]), (QStringList{u"started"_s, u"plain"_s, u"fraction"_s}));
    EXPECT_EQ(names(days[1]), (QStringList{u"early"_s, u"late"_s}));
}

} // namespace
} // namespace quorvel::test
