// The app as a user runs it, on a private Xvfb under openbox, signed in to an account of 20,000 open tasks on a
// backend that answers at most 1,000 rows a request, as a hosted one does: the Actions page opens with its rows
// drawn after every task was read, and the Dashboard is back on screen within 2 s of its click.
#include "SignedInAppOnScreen.h"
#include "ResidentMemory.h"
#include "NoteRowFixtures.h"
#include "StoredSession.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

#include <cstdio>

// Named, not anonymous: the test program is built in unity batches.
namespace heavy_account_run {

using namespace Qt::StringLiterals;
using signed_in_app::AppLaunch;
using signed_in_app::BackendDouble;
using signed_in_app::RecordedRequest;
using signed_in_app::ScriptedReply;
using signed_in_app::Session;
using signed_in_app::User;
using signed_in_app::answeredTheFirstRunQuestions;
using signed_in_app::askedPaths;
using signed_in_app::waitUntil;
namespace sidebar = signed_in_app::sidebar;
using quorvel::test::residentMegabytes;

using Json = nlohmann::ordered_json;

const char *const userId = "4f1c2d3e-0000-4000-8000-0000000b16a1";
constexpr int taskCount = 20000;
// What a hosted backend answers at most, whatever a request asks.
constexpr int serverCap = 1000;

// The tasks table of the account: open tasks with titles of their own, all on the list the Actions page shows.
class TasksBackend
{
public:
    TasksBackend()
    {
        backend.maxRows = serverCap;
        signed_in_app::serveAccount(backend, userId, {"journal_tasks"});
        Json rows = Json::array();
        for (int i = 0; i < taskCount; ++i) {
            const std::string id = QStringLiteral("%1-0000-4000-8000-0000000000c1").arg(i, 8, 16, QLatin1Char('0')).toStdString();
            rows.push_back(Json{{"id", id},
                                {"user_id", userId},
                                {"title", QStringLiteral("Call supplier %1 about order %2").arg(i + 1).arg(70000 + i).toStdString()},
                                {"priority", "medium"},
                                {"order", i},
                                {"is_completed", false},
                                {"added_to_todo_list", true},
                                {"created_at", "2026-12-01T10:00:00+00:00"},
                                {"journal_entries", nullptr}});
        }
        // Made once: the double cuts each answer to the page asked for.
        const ScriptedReply all = ScriptedReply::json(200, rows);
        backend.on("GET", "/rest/v1/journal_tasks", [all](const RecordedRequest &request) {
            if (isListRead(request))
                return all;
            return ScriptedReply::json(200, Json::array());
        });
    }

    // A read of the list (every task is on it), not of one task by its id.
    static bool isListRead(const RecordedRequest &request)
    {
        return !QUrlQuery(QString::fromUtf8(request.rawQuery)).hasQueryItem(u"id"_s);
    }

    QList<int> pagesAsked() const
    {
        QList<int> offsets;
        for (const RecordedRequest &request : backend.requestsTo("GET", "/rest/v1/journal_tasks")) {
            if (!isListRead(request))
                continue;
            const QUrlQuery query(QString::fromUtf8(request.rawQuery));
            offsets.append(query.queryItemValue(u"offset"_s).toInt());
        }
        return offsets;
    }

    // Every page of the table was answered, and every read that started has had its last page.
    bool everyTaskRead() const
    {
        const QList<int> offsets = pagesAsked();
        const QSet<int> asked(offsets.cbegin(), offsets.cend());
        for (int from = 0; from < taskCount; from += serverCap)
            if (!asked.contains(from))
                return false;
        return offsets.count(0) == offsets.count(taskCount - serverCap);
    }

    BackendDouble backend;
};

// Lines of text drawn in `picture`'s band [top, bottom) between `left` and `right`: runs of pixel rows where
// colours change often along the row (a word does; a fill, a border or a card's edge does not).
int textLines(const QImage &picture, int left, int right, int top, int bottom)
{
    int lines = 0;
    bool inLine = false;
    for (int y = top; y < bottom && y < picture.height(); ++y) {
        int changes = 0;
        for (int x = left + 1; x < right && x < picture.width(); ++x)
            changes += picture.pixel(x, y) != picture.pixel(x - 1, y);
        const bool ink = changes >= 6;
        lines += ink && !inLine;
        inLine = ink;
    }
    return lines;
}

// Where the Actions page lists its rows, under its header and the field that adds a task.
const QRect actionsRows(300, 250, 760, 450);

TEST(HeavyAccountUnderXvfbTest, TheActionsPageOfTwentyThousandTasksOpensAndTheDashboardIsBackWithinTwoSeconds)
{
    TasksBackend tasks;
    AppLaunch launch(AppLaunch::Display::WindowManaged);
    // scripts/setup installs Xvfb and openbox: a machine without them fails here rather than passing unseen.
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    launch.useBackend(tasks.backend.url(), quorvel::test::storedSession(userId));
    answeredTheFirstRunQuestions(launch);
    QElapsedTimer sinceStart;
    sinceStart.start();
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    Session app(launch);
    ASSERT_TRUE(app.waitForWindow("Dashboard")) << launch.output().toStdString();
    app.user.look(u"heavy-account-1-dashboard"_s);

    ASSERT_TRUE(app.clickDrawn(sidebar::actions)) << "no Actions entry: " << app.user.look(u"heavy-account-1-no-entry"_s).toStdString();
    QElapsedTimer sinceActions;
    sinceActions.start();
    // The Actions page has no title of its own: the window's is the app's.
    ASSERT_TRUE(waitUntil([&] { return app.titled("Tuvo Cortivane"); }, 30000))
        << "still " << app.user.screen.windowTitle(app.window).toStdString();
    const qint64 actionsTitled = sinceActions.elapsed();
    ASSERT_TRUE(waitUntil([&] { return tasks.everyTaskRead(); }, 120000))
        << tasks.pagesAsked().size() << " pages asked\n" << askedPaths(tasks.backend);
    const qint64 everyTaskRead = sinceActions.elapsed();
    const qint64 everyTaskReadSinceStart = sinceStart.elapsed();
    // The rows are drawn, in a frame the app has finished.
    QImage last = app.whole();
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage now = app.whole();
            const bool still = User::changedPixels(last, now) <= 400;
            last = now;
            return still && textLines(now, actionsRows.left(), actionsRows.right(), actionsRows.top(), actionsRows.bottom()) >= 6;
        },
        60000))
        << "no rows: " << app.user.look(u"heavy-account-2-no-rows"_s).toStdString();
    const qint64 actionsDrawn = sinceActions.elapsed();
    const QString picture = app.user.look(u"heavy-account-2-actions"_s);
    const QImage actions = app.whole();
    ASSERT_TRUE(app.titled("Tuvo Cortivane"));

    // Back to the Dashboard: its title, and a frame of it drawn (another picture, the same twice).
    ASSERT_TRUE(app.clickDrawn(sidebar::dashboard));
    QElapsedTimer sinceDashboard;
    sinceDashboard.start();
    ASSERT_TRUE(waitUntil([&] { return app.titled("Dashboard"); }, 30000)) << "the Dashboard's title never came";
    const qint64 dashboardTitled = sinceDashboard.elapsed();
    qint64 dashboardDrawn = -1;
    QImage previous = app.whole();
    qint64 previousAt = sinceDashboard.elapsed();
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage now = app.whole();
            const qint64 at = sinceDashboard.elapsed();
            const bool drawn = User::changedPixels(actions, previous) > 20000 && User::changedPixels(previous, now) <= 400;
            if (drawn)
                dashboardDrawn = previousAt;
            previous = now;
            previousAt = at;
            return drawn;
        },
        30000))
        << "the Dashboard was not drawn: " << app.user.look(u"heavy-account-3-no-dashboard"_s).toStdString();
    app.user.look(u"heavy-account-3-dashboard"_s);

    std::printf("20,000 tasks in pages of %d: Actions titled %lld ms and drawn %lld ms after its click; every task read "
                "%lld ms after the Actions click (%lld ms after the start, %lld pages); Dashboard titled %lld ms and "
                "drawn %lld ms after its click\npicture: %s\n",
                serverCap, qlonglong(actionsTitled), qlonglong(actionsDrawn), qlonglong(everyTaskRead),
                qlonglong(everyTaskReadSinceStart), qlonglong(tasks.pagesAsked().size()), qlonglong(dashboardTitled),
                qlonglong(dashboardDrawn), qPrintable(picture));
    ::testing::Test::RecordProperty("actionsDrawnAfterMs", int(actionsDrawn));
    ::testing::Test::RecordProperty("everyTaskReadAfterMs", int(everyTaskRead));
    ::testing::Test::RecordProperty("dashboardDrawnAfterMs", int(dashboardDrawn));
    EXPECT_LE(dashboardTitled, 2000);
    EXPECT_LE(dashboardDrawn, 2000);
    launch.stop();
}

// The way users brought the app down: the first read ends, Actions is refreshed, and the user goes Dashboard <->
// Actions while the new read's pages come in. The app stays up, reads the list once more, and draws its rows.
TEST(HeavyAccountUnderXvfbTest, ARefreshFollowedBySwitchesWhileThePagesComeInKeepsTheAppUp)
{
    TasksBackend tasks;
    AppLaunch launch(AppLaunch::Display::WindowManaged);
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    launch.useBackend(tasks.backend.url(), quorvel::test::storedSession(userId));
    answeredTheFirstRunQuestions(launch);
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    Session app(launch);
    ASSERT_TRUE(app.waitForWindow("Dashboard")) << launch.output().toStdString();
    ASSERT_TRUE(app.clickDrawn(sidebar::actions));
    ASSERT_TRUE(waitUntil([&] { return app.titled("Tuvo Cortivane"); }, 30000));
    ASSERT_TRUE(waitUntil([&] { return tasks.everyTaskRead(); }, 120000)) << askedPaths(tasks.backend);
    const qsizetype pagesBefore = tasks.pagesAsked().size();

    // The page's Refresh button, right of New Task in its header; it does nothing while the first read's last
    // page is still being taken in, so it is pressed until a read starts.
    bool refreshed = false;
    for (int press = 0; press < 10 && !refreshed; ++press) {
        ASSERT_TRUE(app.clickDrawn(QPoint(1036, 143)));
        refreshed = waitUntil([&] { return tasks.pagesAsked().size() > pagesBefore; }, 5000);
    }
    ASSERT_TRUE(refreshed) << "the refresh asked nothing: " << app.user.look(u"heavy-account-refresh-asked-nothing"_s).toStdString();
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(app.clickDrawn(sidebar::dashboard));
        ASSERT_TRUE(waitUntil([&] { return app.titled("Dashboard"); }, 30000)) << "round " << round;
        ASSERT_TRUE(app.clickDrawn(sidebar::actions));
        ASSERT_TRUE(waitUntil([&] { return app.titled("Tuvo Cortivane"); }, 30000)) << "round " << round;
    }
    ASSERT_TRUE(waitUntil([&] { return tasks.everyTaskRead(); }, 120000)) << askedPaths(tasks.backend);
    EXPECT_LE(tasks.pagesAsked().size(), pagesBefore + 2 * (taskCount / serverCap))
        << "visits while the refresh is out join it rather than read the list again";
    QImage last = app.whole();
    EXPECT_TRUE(waitUntil(
        [&] {
            const QImage now = app.whole();
            const bool still = User::changedPixels(last, now) <= 400;
            last = now;
            return still && textLines(now, actionsRows.left(), actionsRows.right(), actionsRows.top(), actionsRows.bottom()) >= 6;
        },
        60000))
        << "no rows: " << app.user.look(u"heavy-account-refresh-no-rows"_s).toStdString();
    EXPECT_EQ(launch.app().state(), QProcess::Running) << launch.output().toStdString();
    launch.stop();
}

// A benchmark, run on request (--gtest_also_run_disabled_tests; TUVO_APP_UNDER_TEST=<the optimized build's
// tuvo-cortivane> measures the app a user runs): 1,000 switches between the Dashboard, the notes list and the
// Actions page of an account of 20,000 tasks and 5,000 notes, each switch waited for until the page is drawn.
// Reports the process's growth after the first round of switches (budget 30 MB).
TEST(HeavyAccountUnderXvfbTest, DISABLED_AThousandPageSwitchesKeepTheProcessItsSize)
{
    // TUVO_PAGE_SWITCHES asks for another count (a shorter look while looking for what grows).
    const int switches = qEnvironmentVariableIntValue("TUVO_PAGE_SWITCHES") > 40 ? qEnvironmentVariableIntValue("TUVO_PAGE_SWITCHES") : 1000;
    constexpr int firstRound = 40;
    constexpr int noteCount = 5000;
    TasksBackend tasks;
    Json notes = Json::array();
    for (int i = 0; i < noteCount; ++i) {
        Json row = quorvel::test::journalEntryRow(i);
        row["user_id"] = userId;
        row["title"] = QStringLiteral("Bulk note %1").arg(i).toStdString();
        notes.push_back(row);
    }
    tasks.backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, notes));
    AppLaunch launch(AppLaunch::Display::WindowManaged);
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    launch.useBackend(tasks.backend.url(), quorvel::test::storedSession(userId));
    answeredTheFirstRunQuestions(launch);
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    Session app(launch);
    ASSERT_TRUE(app.waitForWindow("Dashboard")) << launch.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return tasks.everyTaskRead(); }, 180000));

    // Dashboard, notes, Dashboard, Actions, ...: every other switch back to the Dashboard, each waited for until
    // its title shows and its picture has changed and holds still.
    QImage shown = app.whole();
    const auto switchTo = [&](QPoint entry, const QByteArray &title) {
        if (!app.clickDrawn(entry))
            return false;
        if (!waitUntil([&] { return app.titled(title); }, 60000))
            return false;
        QImage last = app.whole();
        const bool drawn = waitUntil(
            [&] {
                const QImage now = app.whole();
                const bool still = User::changedPixels(shown, now) > 20000 && User::changedPixels(last, now) <= 400;
                last = now;
                return still;
            },
            60000);
        shown = last;
        return drawn;
    };
    double afterFirstRound = -1;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int n = 0; n < switches; ++n) {
        const bool toDashboard = n % 2 == 1;
        const bool ok = toDashboard ? switchTo(sidebar::dashboard, "Dashboard")
                                    : switchTo(n % 4 == 0 ? sidebar::notes : sidebar::actions, "Tuvo Cortivane");
        ASSERT_TRUE(ok) << "switch " << n << ": " << app.user.look(u"page-switches-stuck"_s).toStdString();
        if (n + 1 == firstRound)
            afterFirstRound = residentMegabytes(launch.pid());
        if ((n + 1) % 100 == 0)
            std::printf("  after %d switches: %.0f MB\n", n + 1, residentMegabytes(launch.pid())), std::fflush(stdout);
    }
    const double atEnd = residentMegabytes(launch.pid());
    const double growth = atEnd - afterFirstRound;
    std::printf("%d page switches (Dashboard, notes, Actions) over 20,000 tasks and %d notes in %.0f s: %.0f MB after "
                "the first %d, %.0f MB after the last; %+.1f MB (%.3f MB a switch; budget 30 MB)\n",
                switches, noteCount, double(elapsed.elapsed()) / 1000.0, afterFirstRound, firstRound, atEnd, growth,
                growth / (switches - firstRound));
    ::testing::Test::RecordProperty("growthAfterFirstRoundKb", int(growth * 1024));
    EXPECT_LE(growth, 30);
    launch.stop();
}

} // namespace heavy_account_run
