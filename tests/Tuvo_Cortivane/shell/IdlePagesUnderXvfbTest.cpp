// The app as a user runs it, on a private Xvfb under openbox, signed in to an account with notes, tasks, projects
// and a dodor: each page of the main window, the map moving and paused, left alone with the pointer still and
// once it has settled, takes under 1 % of a core, read from the process's own counters in /proc. So does each
// failure and empty state: the pages of an account with nothing in it, of a backend that answers every read with
// a server error and of one that refuses connections, a note whose transcription failed, and a call that failed
// on the island. So do the Dashboard and the Notes page while the newest note is a voice note whose transcription
// never finishes: while it may still finish, only the Notes page's spinners move, once every three seconds while the
// app is left alone (the Dashboard's lies below the fold and stands still); long past that its rows rest still. In the suite it measures the ci build's app; TUVO_APP_UNDER_TEST=<the optimized build's
// tuvo-cortivane> measures the app a user runs: `cmake --preset app && cmake --build build/app`, then
// `TUVO_APP_UNDER_TEST=$PWD/build/app/Tuvo_Cortivane/tuvo-cortivane build/ci/tests/Tuvo_Cortivane/TuvoCortivaneTests
// --gtest_filter=Idle*UnderXvfbTest.*`.
#include "SignedInAppOnScreen.h"
#include "StoredSession.h"
#include "DodorAccountBackend.h"
#include "NoteRowFixtures.h"
#include "ProcessCpu.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <initializer_list>
#include <functional>

// Named, not anonymous: the test program is built in unity batches.
namespace idle_pages_run {

using namespace Qt::StringLiterals;
using namespace signed_in_app;
using Json = nlohmann::ordered_json;

const char *const userId = "4f1c2d3e-0000-4000-8000-00000000d1e1";
// The share of one core a page at rest may take.
constexpr double idleShare = 0.01;
// A page whose spinner steps (once every three seconds while the app is left alone): each step draws the whole
// window, some 13 ms of Mesa's software renderer in the optimized build, which is held to the same 1 %, and about
// twice that in the suite's debug build.
double busyShare()
{
    return qEnvironmentVariableIsSet("TUVO_APP_UNDER_TEST") ? idleShare : 0.025;
}
// How long the process's time is read over, once a page holds still.
constexpr int observedMs = 4000;

// The account as the backend keeps it: notes (the second a voice note whose transcription failed), tasks on the
// list, two projects, and the dodor of the map. `processingSince`: the first note is instead a voice note the
// backend has been transcribing since then, with no transcript yet.
void serveIdleAccount(BackendDouble &backend, std::optional<QDateTime> processingSince = std::nullopt)
{
    serveAccount(backend, userId, {"journal_entries", "journal_tasks", "projects"});
    Json notes = Json::array();
    for (int i = 0; i < 30; ++i) {
        Json row = quorvel::test::journalEntryRow(i);
        row["user_id"] = userId;
        row["title"] = u"Planning note %1"_s.arg(i + 1).toStdString();
        // A summary of one line whatever the font: the failed note's row then starts where the test clicks.
        if (i == 0)
            row["ai_summary"] = "Agreed.";
        if (i == 1) {
            row["processing_status"] = "failed";
            row["source_type"] = "voice";
        }
        if (i == 0 && processingSince) {
            const std::string since = processingSince->toString(Qt::ISODate).toStdString();
            row["title"] = nullptr;
            row["ai_summary"] = nullptr;
            row["raw_content"] = "\U0001F3A4 Processing voice note...";
            row["processing_status"] = "processing";
            row["processing_step"] = "transcribing";
            row["source_type"] = "voice";
            row["audio_url"] = std::string(userId) + "/recordings/processing.m4a";
            row["timestamp"] = since;
            row["updated_at"] = since;
        }
        notes.push_back(row);
    }
    // A list reads its notes in progress again by id every few seconds: as the backend does, those get only the
    // rows they name.
    backend.on("GET", "/rest/v1/journal_entries", [notes](const RecordedRequest &request) {
        const QStringList asked = request.idsNamed();
        if (asked.isEmpty())
            return ScriptedReply::json(200, notes);
        Json named = Json::array();
        for (const Json &note : notes)
            if (asked.contains(QString::fromStdString(note["id"].get<std::string>()).toLower()))
                named.push_back(note);
        return ScriptedReply::json(200, named);
    });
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

// What the account's backend does in a run.
enum class Backend {
    kept,
    // The kept account whose newest note is still being transcribed, since a moment ago.
    processing,
    // The same note, begun long ago: far past processing's usual minute.
    stalled,
    // Signed in to an account with nothing in it.
    empty,
    // Every read of the account answers a server error; the session itself holds.
    failing,
    // Nothing listens where the backend was.
    unreachable,
};

// The account of the idle run, with each of its reads answered by a server error.
void serveFailingAccount(BackendDouble &backend)
{
    serveIdleAccount(backend);
    for (const QByteArray &route : backend.routes()) {
        if (route == "GET /auth/v1/user")
            continue;
        const qsizetype space = route.indexOf(' ');
        backend.replace(route.left(space), route.mid(space + 1), [](const RecordedRequest &) {
            return ScriptedReply::json(500, Json{{"code", "XX000"}, {"message", "internal server error"}});
        });
    }
}

// An address on this computer where nothing listens: every request to it is refused.
QUrl refusingAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(u"http://127.0.0.1:%1"_s.arg(port));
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
// On the notes page (its filter chips show over an account with voice notes), the second row: the note whose
// transcription failed.
const QPoint failedNoteRow(359, 290);
// The toolbar's phone: with no voice agent behind the backend the call fails on the island.
const QPoint callButton(908, 50);

// One run: the account behind it, whether the map's motion is off, and how its pages are named.
struct RunKind
{
    Backend backend;
    bool mapPaused;
    const char *suffix;
};

// One run of the app on its own display, the pointer parked outside its window.
struct IdleRun
{
    IdleRun(Backend kind, bool mapPaused)
        : launch(AppLaunch::Display::WindowManaged, u"1440x900x24"_s)
    {
        switch (kind) {
        case Backend::kept:
            serveIdleAccount(backend);
            break;
        case Backend::processing:
            serveIdleAccount(backend, QDateTime::currentDateTimeUtc());
            break;
        case Backend::stalled:
            serveIdleAccount(backend, QDateTime::currentDateTimeUtc().addSecs(-3600));
            break;
        case Backend::empty:
            serveAccount(backend, userId, {});
            quorvel::test::dodor_account::serveLarge(backend, 0, 0, 0, 0);
            break;
        case Backend::failing:
            serveFailingAccount(backend);
            break;
        case Backend::unreachable:
            break;
        }
        launch.useBackend(kind == Backend::unreachable ? refusingAddress() : backend.url(), quorvel::test::storedSession(userId));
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
    // `picture` is what is watched: the window, or the whole screen for what shows outside it (the island). A
    // null `click` is the page the window opened on: nothing is clicked, its rest is waited for.
    // `tolerated`: changes of at most that many pixels count as holding still (a page's spinners stepping).
    bool showAndSettle(Session &app, QPoint click, const std::function<QImage()> &picture, qsizetype tolerated = 0)
    {
        const QImage before = picture();
        const QByteArray titleBefore = app.user.screen.windowTitle(app.window);
        bool changed = click.isNull();
        for (int attempt = 0; attempt < 3 && !changed; ++attempt) {
            if (!app.waitForDrawn(click))
                return false;
            // As a hand does: onto the row first (the row shows it is under the pointer), then the click.
            const QRect spot(click - QPoint(40, 8), QSize(80, 16));
            const QImage resting = app.area(spot);
            app.user.pointer.moveTo(app.frame.topLeft() + click);
            waitUntil([&] { return app.area(spot) != resting; }, 2000);
            app.user.pointer.press();
            // Released well inside a tap: a press held longer is a long press to a list row's tap handler.
            const QImage hovered = app.area(spot);
            waitUntil([&] { return app.area(spot) != hovered; }, 400);
            app.user.pointer.release();
            // Parked on the window manager's title bar: off the app, where nothing of it hovers.
            app.user.pointer.moveTo(app.frame.topLeft() + QPoint(app.frame.width() / 2, -8));
            // An empty page looks much like the empty page before it: its title tells them apart.
            changed = waitUntil(
                [&] {
                    return User::changedPixels(before, picture()) > 20000
                        || app.user.screen.windowTitle(app.window) != titleBefore;
                },
                60000);
        }
        if (!changed)
            return false;
        QImage last = picture();
        QElapsedTimer still;
        still.start();
        int changes = 0;
        QRect changedArea;
        const bool settled = waitUntil(
            [&] {
                const QImage now = picture();
                if (now != last && User::changedPixels(last, now) > tolerated) {
                    ++changes;
                    changedArea |= differingArea(last, now);
                    last = now;
                    still.restart();
                }
                return still.elapsed() >= 1000;
            },
            120000);
        // What kept it from holding still, for the failure message.
        unsettled = settled ? QString()
                            : u"%1 changes within %2,%3 %4x%5"_s.arg(changes)
                                  .arg(changedArea.x())
                                  .arg(changedArea.y())
                                  .arg(changedArea.width())
                                  .arg(changedArea.height());
        return settled;
    }

    // The smallest rectangle holding every pixel that differs between two pictures of one size.
    static QRect differingArea(const QImage &one, const QImage &other)
    {
        if (one.size() != other.size())
            return one.rect() | other.rect();
        const QImage a = one.convertToFormat(QImage::Format_RGB32);
        const QImage b = other.convertToFormat(QImage::Format_RGB32);
        int left = a.width(), top = a.height(), right = -1, bottom = -1;
        for (int y = 0; y < a.height(); ++y) {
            const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x)
                if (rowA[x] != rowB[x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }

    QString unsettled;

    // How often the picture of a page that holds still but for its busy signs changes over `observedMs`, and the
    // largest change: changes of up to `smallChange` pixels are its spinners stepping.
    struct BusyPicture
    {
        double changesPerSecond = 0;
        qsizetype largestChange = 0;
    };
    static constexpr qsizetype smallChange = 2 * 24 * 24;
    BusyPicture sampleBusy(const std::function<QImage()> &picture)
    {
        QImage last = picture();
        BusyPicture result;
        int changes = 0;
        QElapsedTimer over;
        over.start();
        waitUntil(
            [&] {
                const QImage now = picture();
                const qsizetype changed = User::changedPixels(last, now);
                if (changed > 0)
                    ++changes;
                result.largestChange = std::max(result.largestChange, changed);
                last = now;
                return over.elapsed() >= observedMs;
            },
            observedMs + 5000);
        result.changesPerSecond = changes / (double(over.elapsed()) / 1000.0);
        return result;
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

// Shows what `click` leads to, waits for it to hold still and checks the share of a core the app takes at rest.
void expectAtRest(IdleRun &run, Session &app, const std::string &what, QPoint click, const std::function<QImage()> &picture,
                  double ceiling = idleShare)
{
    const bool settled = run.showAndSettle(app, click, picture);
    const QString shot = app.user.look(u"idle-"_s + QString::fromStdString(what).replace(u' ', u'-'));
    EXPECT_TRUE(settled) << what << " never held still (" << run.unsettled.toStdString() << "): " << shot.toStdString();
    const double share = run.idleShareNow();
    std::printf("%s at rest: %.2f %% of one core\n", what.c_str(), share * 100);
    ASSERT_GE(share, 0) << "the process's time could not be read";
    EXPECT_LT(share, ceiling) << what << " at rest: " << share * 100 << " % of a core; " << shot.toStdString();
}

// The page `click` leads to shows a note still processing: the share of a core the app takes while only its
// spinners step, and how often the window's picture changes (each change is a frame the app drew).
void expectBusyAtRest(IdleRun &run, Session &app, const std::string &what, QPoint click, const std::function<QImage()> &picture)
{
    const bool settled = run.showAndSettle(app, click, picture, IdleRun::smallChange);
    EXPECT_TRUE(settled) << what << " never held still but for its spinners (" << run.unsettled.toStdString() << ")";
    const IdleRun::BusyPicture busy = run.sampleBusy(picture);
    const double share = run.idleShareNow();
    const QString shot = app.user.look(u"idle-"_s + QString::fromStdString(what).replace(u' ', u'-'));
    std::printf("%s at rest: %.2f %% of one core, %.1f changes of its picture a second (largest %lld pixels)\n",
                what.c_str(), share * 100, busy.changesPerSecond, qlonglong(busy.largestChange));
    ASSERT_GE(share, 0) << "the process's time could not be read";
    EXPECT_GT(busy.changesPerSecond, 0) << what << ": its spinners stood still; " << shot.toStdString();
    // Left alone, a spinner steps once every three seconds (each whole-window frame costs the software renderer
    // some 13 ms).
    EXPECT_LE(busy.changesPerSecond, 1.0) << what << ": " << shot.toStdString();
    EXPECT_LE(busy.largestChange, IdleRun::smallChange) << what << ": more than its spinners moved; " << shot.toStdString();
    EXPECT_LT(share, busyShare()) << what << " at rest: " << share * 100 << " % of a core; " << shot.toStdString();
}

// Each page of one run, shown and left at rest. Each kind of account runs in a ctest entry of its own.
void expectEveryPageAtRest(std::initializer_list<RunKind> kinds)
{
    for (const RunKind &kind : kinds) {
        IdleRun run(kind.backend, kind.mapPaused);
        // scripts/setup installs Xvfb and openbox: a machine without them fails here rather than passing unseen.
        ASSERT_FALSE(run.launch.missingTool()) << run.launch.problem().toStdString();
        ASSERT_TRUE(run.launch.start({})) << run.launch.problem().toStdString();
        Session app(run.launch);
        ASSERT_TRUE(app.waitForWindow("Dashboard")) << run.launch.output().toStdString();
        const auto window = [&app] { return app.whole(); };
        // A note in processing: the Dashboard it opened on, then the Notes page; nothing else differs. At this
        // window's size the Dashboard's Recent card lies below the fold: its spinner, scrolled away, costs nothing.
        if (kind.backend == Backend::processing) {
            // Its spinner lies below the fold; the note is read again every few seconds while it may finish.
            expectAtRest(run, app, std::string("dashboard") + kind.suffix, QPoint(), window, busyShare());
            expectBusyAtRest(run, app, std::string("notes") + kind.suffix, sidebar::notes, window);
        } else if (kind.backend == Backend::stalled) {
            expectAtRest(run, app, std::string("dashboard") + kind.suffix, QPoint(), window);
            expectAtRest(run, app, std::string("notes") + kind.suffix, sidebar::notes, window);
        }
        for (const auto &page : pages) {
            if (kind.backend == Backend::processing || kind.backend == Backend::stalled)
                break;
            // The paused run looks at the map alone; an account without projects has no whole dodor to step back to.
            if (kind.mapPaused && page.click != mapRow && page.click != wholeDodor)
                continue;
            if (kind.backend != Backend::kept && page.click == wholeDodor)
                continue;
            // The window opens on the dashboard: clicking its row changes nothing once its content is in, which on
            // a busy machine it was before the click (the run then waited for a change that never came).
            const bool openedOn = page.click == sidebar::dashboard && &page == &pages[0];
            expectAtRest(run, app, page.name + std::string(kind.suffix), openedOn ? QPoint() : page.click, window);
        }
        if (kind.backend == Backend::kept && !kind.mapPaused) {
            expectAtRest(run, app, "notes", sidebar::notes, window);
            expectAtRest(run, app, "failed transcription", failedNoteRow, window);
            expectAtRest(run, app, "failed call", callButton, [&app] { return app.user.screen.pixels(); });
        }
        EXPECT_EQ(run.launch.app().state(), QProcess::Running) << run.launch.output().toStdString();
        if (::testing::Test::HasFailure())
            std::printf("%s\n", qPrintable(run.launch.output()));
        run.launch.stop();
    }
}

TEST(IdlePagesUnderXvfbTest, EveryPageAtRestTakesUnderOnePercentOfACore)
{
    expectEveryPageAtRest({{Backend::kept, false, ""}});
}

TEST(IdleMapPausedUnderXvfbTest, TheMapAtRestTakesUnderOnePercentOfACore)
{
    expectEveryPageAtRest({{Backend::kept, true, " (paused)"}});
}

TEST(IdleProcessingNoteUnderXvfbTest, PagesWithANoteInProcessingTakeUnderOnePercentOfACore)
{
    expectEveryPageAtRest({{Backend::processing, false, " (note processing)"}, {Backend::stalled, false, " (note stalled)"}});
}

TEST(IdleEmptyAccountUnderXvfbTest, EveryPageAtRestTakesUnderOnePercentOfACore)
{
    expectEveryPageAtRest({{Backend::empty, false, " (empty account)"}});
}

TEST(IdleFailingBackendUnderXvfbTest, EveryPageAtRestTakesUnderOnePercentOfACore)
{
    expectEveryPageAtRest({{Backend::failing, false, " (server error)"}});
}

TEST(IdleUnreachableBackendUnderXvfbTest, EveryPageAtRestTakesUnderOnePercentOfACore)
{
    expectEveryPageAtRest({{Backend::unreachable, false, " (unreachable)"}});
}

} // namespace idle_pages_run
