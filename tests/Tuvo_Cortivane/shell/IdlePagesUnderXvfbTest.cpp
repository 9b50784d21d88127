// The app as a user runs it, on a private Xvfb under openbox, signed in to an account with notes, tasks, projects
// and a dodor: each page of the main window, the map moving and paused, left alone with the pointer still and
// once it has settled, takes under 1 % of a core, read from the process's own counters in /proc. In the suite it
// measures the ci build's app; TUVO_APP_UNDER_TEST=<the optimized build's tuvo-cortivane> measures the app a user
// runs: `cmake --preset app && cmake --build build/app`, then
// `TUVO_APP_UNDER_TEST=$PWD/build/app/Tuvo_Cortivane/tuvo-cortivane build/ci/tests/Tuvo_Cortivane/TuvoCortivaneTests
// --gtest_filter=IdlePagesUnderXvfbTest.*`.
#include "SignedInAppOnScreen.h"
#include "StoredSession.h"
#include "DodorAccountBackend.h"
#include "NoteRowFixtures.h"
#include "ProcessCpu.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdio>

// Named, not anonymous: the test program is built in unity batches.
namespace idle_pages_run {

using namespace Qt::StringLiterals;
using namespace signed_in_app;
using Json = nlohmann::ordered_json;

const char *const userId = "4f1c2d3e-0000-4000-8000-00000000d1e1";
// The share of one core a page at rest may take.
constexpr double idleShare = 0.01;
// How long the process's time is read over, once a page holds still.
constexpr int observedMs = 4000;

// The account as the backend keeps it: notes, tasks on the list, two projects, and the dodor of the map.
void serveIdleAccount(BackendDouble &backend)
{
    serveAccount(backend, userId, {"journal_entries", "journal_tasks", "projects"});
    Json notes = Json::array();
    for (int i = 0; i < 30; ++i) {
        Json row = quorvel::test::journalEntryRow(i);
        row["user_id"] = userId;
        row["title"] = u"Planning note %1"_s.arg(i + 1).toStdString();
        notes.push_back(row);
    }
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, notes));
    Json tasks = Json::array();
    for (int i = 0; i < 30; ++i)
        tasks.push_back(Json{{"id", u"%1-0000-4000-8000-0000000000d1"_s.arg(i, 8, 16, QLatin1Char('0')).toStdString()},
                             {"user_id", userId},
                             {"title", u"Call supplier %1"_s.arg(i + 1).toStdString()},
                             {"priority", "medium"},
                             {"order", i},
                             {"is_completed", i % 5 == 0},
                             {"added_to_todo_list", true},
                             {"created_at", "2026-12-01T10:00:00+00:00"},
                             {"journal_entries", nullptr}});
    backend.on("GET", "/rest/v1/journal_tasks", ScriptedReply::json(200, tasks));
    backend.on("GET", "/rest/v1/projects",
               ScriptedReply::json(200, Json::array({{{"id", "11111111-1111-4111-8111-111111111111"},
                                                      {"user_id", userId},
                                                      {"name", "Atlas"},
                                                      {"emoji", "🗺️"},
                                                      {"created_at", "2026-03-02T09:15:27.481+00:00"},
                                                      {"updated_at", "2026-03-02T09:15:27.481+00:00"}}})));
    quorvel::test::dodor_account::serve(backend, quorvel::test::dodor_account::Tasks::kitchen);
}

// Where each page is reached, from the window's top-left corner: the sidebar's rows (31 px apart) and, on the
// map, its "Whole dodor" step back from the project it opens on (a centred project holds the drift anyway).
const QPoint mapRow(54, 248);
const QPoint wholeDodor(631, 165);
const struct
{
    const char *name;
    QPoint click;
} pages[] = {{"dashboard", sidebar::dashboard}, {"notes", sidebar::notes}, {"media", QPoint(54, 155)},
             {"actions", sidebar::actions},     {"ask", QPoint(54, 217)},  {"map", mapRow},
             {"whole map", wholeDodor},         {"dictation", QPoint(54, 279)}};

// One run of the app on its own display, the pointer parked outside its window.
struct IdleRun
{
    explicit IdleRun(bool mapPaused)
        : launch(AppLaunch::Display::WindowManaged, u"1440x900x24"_s)
    {
        serveIdleAccount(backend);
        launch.useBackend(backend.url(), quorvel::test::storedSession(userId));
        answeredTheFirstRunQuestions(launch);
        if (mapPaused) {
            QSettings preferences(launch.homeFile(u"xdg_config_home/Quorvel/preferences.conf"_s), QSettings::IniFormat);
            preferences.setValue(u"dodorMapMotionEnabled"_s, false);
            preferences.sync();
        }
    }

    // Shows the page (a click the window was not ready for is made again, until the picture changes) and
    // waits until its picture holds still for a second (what it loads is in, what moves has stopped); false
    // when it never does. The page's change and its rest are waited for with ceilings far beyond them: beside
    // other work a page takes long to draw (the hover and the press only pace the hand, and go on regardless).
    bool showAndSettle(Session &app, QPoint click)
    {
        const QImage before = app.whole();
        bool changed = false;
        for (int attempt = 0; attempt < 3 && !changed; ++attempt) {
            if (!app.waitForDrawn(click))
                return false;
            // As a hand does: onto the row first (the row shows it is under the pointer), then the click.
            const QRect spot(click - QPoint(40, 8), QSize(80, 16));
            const QImage resting = app.area(spot);
            app.user.pointer.moveTo(app.frame.topLeft() + click);
            waitUntil([&] { return app.area(spot) != resting; }, 2000);
            app.user.pointer.press();
            const QImage hovered = app.area(spot);
            waitUntil([&] { return app.area(spot) != hovered; }, 1000);
            app.user.pointer.release();
            // Parked on the window manager's title bar: off the app, where nothing of it hovers.
            app.user.pointer.moveTo(app.frame.topLeft() + QPoint(app.frame.width() / 2, -8));
            changed = waitUntil([&] { return User::changedPixels(before, app.whole()) > 20000; }, 60000);
        }
        if (!changed)
            return false;
        QImage last = app.whole();
        QElapsedTimer still;
        still.start();
        return waitUntil(
            [&] {
                const QImage now = app.whole();
                if (now != last) {
                    last = now;
                    still.restart();
                }
                return still.elapsed() >= 1000;
            },
            120000);
    }

    // The share of one core the process took over `observedMs`.
    double idleShareNow()
    {
        const double before = quorvel::test::processCpuSeconds(launch.pid());
        QElapsedTimer wall;
        wall.start();
        const QDeadlineTimer over(observedMs);
        waitUntil([&] { return over.hasExpired(); }, observedMs + 1000);
        const double after = quorvel::test::processCpuSeconds(launch.pid());
        if (before < 0 || after < 0)
            return -1;
        return (after - before) / (double(wall.elapsed()) / 1000.0);
    }

    BackendDouble backend;
    AppLaunch launch;
};

TEST(IdlePagesUnderXvfbTest, EveryPageAtRestTakesUnderOnePercentOfACore)
{
    for (const bool mapPaused : {false, true}) {
        IdleRun run(mapPaused);
        // scripts/setup installs Xvfb and openbox: a machine without them fails here rather than passing unseen.
        ASSERT_FALSE(run.launch.missingTool()) << run.launch.problem().toStdString();
        ASSERT_TRUE(run.launch.start({})) << run.launch.problem().toStdString();
        Session app(run.launch);
        ASSERT_TRUE(app.waitForWindow("Dashboard")) << run.launch.output().toStdString();
        for (const auto &page : pages) {
            // The paused run looks at the map alone.
            if (mapPaused && page.click != mapRow && page.click != wholeDodor)
                continue;
            const std::string what = std::string(page.name) + (mapPaused ? " (paused)" : "");
            const bool settled = run.showAndSettle(app, page.click);
            const QString picture = app.user.look(u"idle-"_s + QString::fromStdString(what).replace(u' ', u'-'));
            EXPECT_TRUE(settled) << what << " never held still: " << picture.toStdString();
            const double share = run.idleShareNow();
            std::printf("%s at rest: %.2f %% of one core\n", what.c_str(), share * 100);
            ASSERT_GE(share, 0) << "the process's time could not be read";
            EXPECT_LT(share, idleShare) << what << " at rest: " << share * 100 << " % of a core; " << picture.toStdString();
        }
        EXPECT_EQ(run.launch.app().state(), QProcess::Running) << run.launch.output().toStdString();
        if (::testing::Test::HasFailure())
            std::printf("%s\n", qPrintable(run.launch.output()));
        run.launch.stop();
    }
}

} // namespace idle_pages_run
