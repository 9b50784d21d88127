#pragma once

// An account of 20,000 open tasks on a backend that answers at most 1,000 rows a request, as a hosted one does,
// and the walk a user takes with it in the launched app: from the Dashboard to the Actions page, its rows drawn
// once every task was read, and back to the Dashboard. The test proves the walk comes to its end; the benchmark
// (bench/HeavyAccountBench) times it on the optimised build against its budget.
#include "SignedInAppOnScreen.h"
#include "StoredSession.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>
#include <QtCore/QUrlQuery>

namespace heavy_account {

using namespace Qt::StringLiterals;
using signed_in_app::AppLaunch;
using signed_in_app::BackendDouble;
using signed_in_app::RecordedRequest;
using signed_in_app::ScriptedReply;
using signed_in_app::Session;
using signed_in_app::User;
using signed_in_app::waitUntil;
namespace sidebar = signed_in_app::sidebar;

using Json = nlohmann::ordered_json;

inline const char *const userId = "4f1c2d3e-0000-4000-8000-0000000b16a1";
inline constexpr int taskCount = 20000;
// What a hosted backend answers at most, whatever a request asks.
inline constexpr int serverCap = 1000;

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
        // Each page after the first starts at the last row of the one before.
        int last = 0;
        for (int from = 0; from < taskCount - 1; from += serverCap - 1) {
            if (!asked.contains(from))
                return false;
            last = from;
        }
        return offsets.count(0) == offsets.count(last);
    }

    BackendDouble backend;
};

// Lines of text drawn in `picture`'s band [top, bottom) between `left` and `right`: runs of pixel rows where
// colours change often along the row (a word does; a fill, a border or a card's edge does not).
inline int textLines(const QImage &picture, int left, int right, int top, int bottom)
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
inline const QRect actionsRows(300, 250, 760, 450);

// Whether the Actions page shows its rows in a frame the app has finished (the same picture twice).
inline bool actionsRowsDrawn(const Session &app, int ceilingMs)
{
    QImage last = app.whole();
    return waitUntil(
        [&] {
            const QImage now = app.whole();
            const bool still = User::changedPixels(last, now) <= 400;
            last = now;
            return still && textLines(now, actionsRows.left(), actionsRows.right(), actionsRows.top(), actionsRows.bottom()) >= 6;
        },
        ceilingMs);
}

// One walk from the Dashboard to the Actions page and back, in milliseconds from each click. `failure` says
// where it stopped (with a picture of the screen), empty when every step came.
struct ActionsAndBack
{
    QString failure;
    qint64 actionsTitled = -1;
    qint64 everyTaskRead = -1;
    qint64 everyTaskReadSinceStart = -1;
    qint64 actionsDrawn = -1;
    qint64 dashboardTitled = -1;
    qint64 dashboardDrawn = -1;
    qsizetype pages = 0;
    QString picture;
};

// Starts `launch` signed in to the account and walks; its pictures are named "<name>-…". The ceilings only end a
// walk that hangs: each is far above what the step takes on a loaded machine.
inline ActionsAndBack walkToActionsAndBack(TasksBackend &tasks, AppLaunch &launch, const QString &name)
{
    ActionsAndBack walk;
    launch.useBackend(tasks.backend.url(), quorvel::test::storedSession(userId));
    signed_in_app::answeredTheFirstRunQuestions(launch);
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (!launch.start({})) {
        walk.failure = launch.problem();
        return walk;
    }
    Session app(launch);
    if (!app.waitForWindow("Dashboard")) {
        walk.failure = u"no Dashboard window:\n"_s + launch.output();
        return walk;
    }
    app.user.look(name + u"-1-dashboard"_s);

    if (!app.clickDrawn(sidebar::actions)) {
        walk.failure = u"no Actions entry: "_s + app.user.look(name + u"-1-no-entry"_s);
        return walk;
    }
    QElapsedTimer sinceActions;
    sinceActions.start();
    // The Actions page has no title of its own: the window's is the app's.
    if (!waitUntil([&] { return app.titled("Tuvo Cortivane"); }, 30000)) {
        walk.failure = u"the Actions page's title never came: still "_s + QString::fromUtf8(app.user.screen.windowTitle(app.window));
        return walk;
    }
    walk.actionsTitled = sinceActions.elapsed();
    if (!waitUntil([&] { return tasks.everyTaskRead(); }, 120000)) {
        walk.failure = QStringLiteral("%1 pages asked\n").arg(tasks.pagesAsked().size())
                       + QString::fromStdString(signed_in_app::askedPaths(tasks.backend));
        return walk;
    }
    walk.everyTaskRead = sinceActions.elapsed();
    walk.everyTaskReadSinceStart = sinceStart.elapsed();
    if (!actionsRowsDrawn(app, 60000)) {
        walk.failure = u"no rows: "_s + app.user.look(name + u"-2-no-rows"_s);
        return walk;
    }
    walk.actionsDrawn = sinceActions.elapsed();
    walk.picture = app.user.look(name + u"-2-actions"_s);
    const QImage actions = app.whole();
    if (!app.titled("Tuvo Cortivane")) {
        walk.failure = u"the Actions page lost its title"_s;
        return walk;
    }

    // Back to the Dashboard: its title, and a frame of it drawn (another picture, the same twice).
    if (!app.clickDrawn(sidebar::dashboard)) {
        walk.failure = u"no Dashboard entry: "_s + app.user.look(name + u"-3-no-entry"_s);
        return walk;
    }
    QElapsedTimer sinceDashboard;
    sinceDashboard.start();
    if (!waitUntil([&] { return app.titled("Dashboard"); }, 30000)) {
        walk.failure = u"the Dashboard's title never came"_s;
        return walk;
    }
    walk.dashboardTitled = sinceDashboard.elapsed();
    QImage previous = app.whole();
    qint64 previousAt = sinceDashboard.elapsed();
    const bool drawn = waitUntil(
        [&] {
            const QImage now = app.whole();
            const qint64 at = sinceDashboard.elapsed();
            const bool done = User::changedPixels(actions, previous) > 20000 && User::changedPixels(previous, now) <= 400;
            if (done)
                walk.dashboardDrawn = previousAt;
            previous = now;
            previousAt = at;
            return done;
        },
        30000);
    if (!drawn) {
        walk.failure = u"the Dashboard was not drawn: "_s + app.user.look(name + u"-3-no-dashboard"_s);
        return walk;
    }
    app.user.look(name + u"-3-dashboard"_s);
    walk.pages = tasks.pagesAsked().size();
    return walk;
}

// The walk's figures in one line, as both the test and the benchmark report them.
inline QString describe(const ActionsAndBack &walk)
{
    return QStringLiteral("20,000 tasks in pages of %1: Actions titled %2 ms and drawn %3 ms after its click; every task read "
                          "%4 ms after the Actions click (%5 ms after the start, %6 pages); Dashboard titled %7 ms and "
                          "drawn %8 ms after its click")
        .arg(serverCap)
        .arg(walk.actionsTitled)
        .arg(walk.actionsDrawn)
        .arg(walk.everyTaskRead)
        .arg(walk.everyTaskReadSinceStart)
        .arg(walk.pages)
        .arg(walk.dashboardTitled)
        .arg(walk.dashboardDrawn);
}

} // namespace heavy_account
