// What page switches leave in the app a user runs: signed in to the heavy account (20,000 tasks read in pages of
// 1,000, 5,000 notes with their embeddings) on a private Xvfb under openbox, the Dashboard, the notes list and the
// Actions page in turn, each switch waited for until its page is drawn, as shell/HeavyAccountUnderXvfbTest walks a
// shorter way. Build the optimised app (build/app's) for a figure worth quoting, then:
//   PageSwitchMemoryBench <path to tuvo-cortivane> [switches, default 1000]
// Prints the resident size every hundred switches, then the growth after the first round of 40 against its 30 MB
// budget; exits 3 over it.
// shell/HeavyAccountUnderXvfbTest walks 120 of the same switches on the debug build and prints the figure; only
// this benchmark holds it to the budget.
//
// What the figure has shown (Release, one run each, load 13–28, at rest): on 31 December 411 → 454 MB (+42.8 MB)
// over 1,000 switches before the app gave a page's freed heap back (FreedMemoryRelease), 343 → 397 MB (+54.8 MB)
// after it. With every thread sharing two heap arenas (shareFewArenas), paired runs the same day: +30.3 against
// +60.6 MB, and +22.7, +31.4, +40.3 and +45.7 MB in four more (+54.5 and +55.2 MB without). What was left was live:
// a heap profile between switch 40 and 200 grew 17 MB, 14 MB of it the vertex and index buffers Qt Quick's batch
// renderer uploads, which llvmpipe (Xvfb has no GPU) holds in the process's heap. The renderer keeps the batches of
// a page that went for later pages, each at the largest size it grew to, and the Dashboard's heat map drew a year
// as 365 rounded squares, one batch of 11,712 vertices at every showing (QSG_RENDERER_DEBUG=render lists the
// batches). Drawn as one picture (ActivityHeatMapSquares), no batch holds more than 1,440 vertices, and the same
// walk grows +0.6, +1.9 and +7.0 MB (323 → 323, 321 → 323 and 320 → 327 MB at rest, three runs on 31 December).

#include "AppUnderBenchmark.h"
#include "PageSwitchWalk.h"
#include "TestEnvironment.h"

#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    quorvel::test::isolateFromTheDesktop();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::optional<int> asked = quorvel::bench::appUnderBenchmark(argv[0], "switches", 1000, page_switches::firstRound + 1);
    if (!asked)
        return 2;
    const int switches = *asked;

    heavy_account::TasksBackend tasks;
    heavy_account::AppLaunch launch(heavy_account::AppLaunch::Display::WindowManaged);
    if (!launch.problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(launch.problem()));
        return 1;
    }
    const page_switches::PageSwitches walk
        = page_switches::switchPages(tasks, launch, switches, QStringLiteral("page-switch-bench"), [](int done, double megabytes) {
              std::printf("  after %d switches: %.0f MB\n", done, megabytes);
              std::fflush(stdout);
          });
    launch.stop();
    if (!walk.failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(walk.failure));
        return 1;
    }
    const bool withinBudget = walk.growth() <= page_switches::budgetMegabytes;
    std::printf("%s: %s\n", qPrintable(page_switches::describe(walk)), withinBudget ? "within" : "OVER");
    return withinBudget ? 0 : 3;
}
