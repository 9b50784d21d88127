// How fast the app a user runs comes back to the Dashboard from the Actions page of an account of 20,000 tasks
// read in pages of 1,000: signed in on a private Xvfb under openbox, as shell/HeavyAccountUnderXvfbTest walks it.
// Build the optimised app (build/app's) for a figure worth quoting, then:
//   HeavyAccountBench <path to tuvo-cortivane> [runs, default 3]
// Prints each run's figures, then the largest Dashboard times against their 2,000 ms budget; exits 3 over it.

#include "AppUnderBenchmark.h"
#include "HeavyAccountWalk.h"
#include "TestEnvironment.h"

#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 kBudgetMs = 2000;

} // namespace

int main(int argc, char **argv)
{
    quorvel::test::isolateFromTheDesktop();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::optional<int> asked = quorvel::bench::appUnderBenchmark(argv[0], "runs", 3, 1);
    if (!asked)
        return 2;
    const int runs = *asked;

    qint64 slowestTitled = 0;
    qint64 slowestDrawn = 0;
    for (int run = 0; run < runs; ++run) {
        heavy_account::TasksBackend tasks;
        heavy_account::AppLaunch launch(heavy_account::AppLaunch::Display::WindowManaged);
        if (!launch.problem().isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(launch.problem()));
            return 1;
        }
        const heavy_account::ActionsAndBack walk
            = heavy_account::walkToActionsAndBack(tasks, launch, QStringLiteral("heavy-account-bench-%1").arg(run + 1));
        launch.stop();
        if (!walk.failure.isEmpty()) {
            std::fprintf(stderr, "run %d: %s\n", run + 1, qPrintable(walk.failure));
            return 1;
        }
        std::printf("run %d: %s\n", run + 1, qPrintable(heavy_account::describe(walk)));
        std::fflush(stdout);
        slowestTitled = std::max(slowestTitled, walk.dashboardTitled);
        slowestDrawn = std::max(slowestDrawn, walk.dashboardDrawn);
    }
    const bool withinBudget = slowestTitled <= kBudgetMs && slowestDrawn <= kBudgetMs;
    std::printf("Dashboard after its click, slowest of %d: titled %lld ms, drawn %lld ms (budget %lld ms each): %s\n", runs,
                qlonglong(slowestTitled), qlonglong(slowestDrawn), qlonglong(kBudgetMs), withinBudget ? "within" : "OVER");
    return withinBudget ? 0 : 3;
}
