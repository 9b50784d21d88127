#pragma once

// The heavy account with its notes beside its tasks (5,000 notes as the backend keeps them, each with its
// 1,536-value embedding), and the walk a user takes between its pages in the launched app: the Dashboard, the
// notes list and the Actions page in turn, each switch waited for until its page is drawn. The process's resident
// size after the first round of switches, when every page's files and the shared caches are loaded, is the base;
// what it gains after that is what the switches keep. The test suite walks a short way (shell/
// HeavyAccountUnderXvfbTest, which prints the figure), the benchmark (bench/PageSwitchMemoryBench) a thousand
// switches on the optimised build against the budget.
#include "HeavyAccountWalk.h"
#include "NoteRowFixtures.h"
#include "ResidentMemory.h"

#include <cmath>
#include <functional>

namespace page_switches {

using namespace heavy_account;

inline constexpr int noteCount = 5000;
// The values of a note's embedding, as the backend's vector column holds them.
inline constexpr int embeddingValues = 1536;
// Switches that load every page once and fill the caches the pages share.
inline constexpr int firstRound = 40;
// What the process may gain after the first round (the benchmark's budget).
inline constexpr double budgetMegabytes = 30;

// Serves the account's notes beside the tasks of `tasks`, newest first as the list reads them.
inline void serveNotes(TasksBackend &tasks)
{
    Json notes = Json::array();
    for (int i = 0; i < noteCount; ++i) {
        Json row = quorvel::test::journalEntryRow(i, embeddingValues);
        row["user_id"] = userId;
        row["title"] = QStringLiteral("Bulk note %1").arg(i).toStdString();
        notes.push_back(row);
    }
    tasks.backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, notes));
}

// The process's resident size once it holds still: within a megabyte for 1.5 s (longer than the app waits before
// it gives back what a page freed), as a user finds it after a switch. The ceiling only ends a wait that never
// settles; the size read last is taken then.
inline double restingMegabytes(qint64 pid)
{
    double last = quorvel::test::residentMegabytes(pid);
    QElapsedTimer still;
    still.start();
    waitUntil(
        [&] {
            const double now = quorvel::test::residentMegabytes(pid);
            if (std::abs(now - last) > 1) {
                last = now;
                still.restart();
            }
            return still.elapsed() >= 1500;
        },
        30000);
    return last;
}

struct PageSwitches
{
    // Where the walk stopped (with a picture of the screen); empty when every switch came.
    QString failure;
    int switches = 0;
    double afterFirstRound = -1;
    double atEnd = -1;
    qint64 elapsedMs = 0;

    double growth() const { return atEnd - afterFirstRound; }
};

// Starts `launch` signed in to the account (its notes served) and switches pages `switches` times: Dashboard,
// notes, Dashboard, Actions, ... Each switch waits for the page's title and for its picture to have changed and to
// hold still. The sizes after the first round and at the end are taken at rest; `progress` hears the resident size
// after every hundredth switch.
inline PageSwitches switchPages(TasksBackend &tasks, AppLaunch &launch, int switches, const QString &name,
                                const std::function<void(int, double)> &progress = {})
{
    PageSwitches walk;
    walk.switches = switches;
    serveNotes(tasks);
    launch.useBackend(tasks.backend.url(), quorvel::test::storedSession(userId));
    signed_in_app::answeredTheFirstRunQuestions(launch);
    if (!launch.start({})) {
        walk.failure = launch.problem();
        return walk;
    }
    Session app(launch);
    if (!app.waitForWindow("Dashboard")) {
        walk.failure = u"no Dashboard window:\n"_s + launch.output();
        return walk;
    }
    if (!waitUntil([&] { return tasks.everyTaskRead(); }, 180000)) {
        walk.failure = u"the tasks were not all read:\n"_s + QString::fromStdString(signed_in_app::askedPaths(tasks.backend));
        return walk;
    }
    QImage shown = app.whole();
    const auto switchTo = [&](QPoint entry, const QByteArray &title) {
        if (!app.clickDrawn(entry) || !waitUntil([&] { return app.titled(title); }, 60000))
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
    QElapsedTimer elapsed;
    elapsed.start();
    for (int n = 0; n < switches; ++n) {
        const bool toDashboard = n % 2 == 1;
        const bool switched = toDashboard ? switchTo(sidebar::dashboard, "Dashboard")
                                          : switchTo(n % 4 == 0 ? sidebar::notes : sidebar::actions, "Tuvo Cortivane");
        if (!switched) {
            walk.failure = QStringLiteral("switch %1: ").arg(n) + app.user.look(name + u"-stuck"_s);
            return walk;
        }
        if (n + 1 == firstRound)
            walk.afterFirstRound = restingMegabytes(launch.pid());
        if (progress && (n + 1) % 100 == 0)
            progress(n + 1, quorvel::test::residentMegabytes(launch.pid()));
    }
    walk.elapsedMs = elapsed.elapsed();
    walk.atEnd = restingMegabytes(launch.pid());
    return walk;
}

// The walk's figures in one line, as both the test and the benchmark report them.
inline QString describe(const PageSwitches &walk)
{
    return QStringLiteral("%1 page switches (Dashboard, notes, Actions) over %2 tasks and %3 notes in %4 s: %5 MB after "
                          "the first %6, %7 MB after the last; %8 MB (budget %9 MB)")
        .arg(walk.switches)
        .arg(taskCount)
        .arg(noteCount)
        .arg(double(walk.elapsedMs) / 1000.0, 0, 'f', 0)
        .arg(walk.afterFirstRound, 0, 'f', 0)
        .arg(firstRound)
        .arg(walk.atEnd, 0, 'f', 0)
        .arg(QString::asprintf("%+.1f", walk.growth()))
        .arg(budgetMegabytes, 0, 'f', 0);
}

} // namespace page_switches
