// What page switches leave in the app a user runs: signed in to the heavy account (20,000 tasks read in pages of
// 1,000, 5,000 notes with their embeddings) on a private Xvfb under openbox, the Dashboard, the notes list and the
// Actions page in turn, each switch waited for until its page is drawn, as shell/HeavyAccountUnderXvfbTest walks a
// shorter way. Build the optimised app (build/app's) for a figure worth quoting, then:
//   PageSwitchMemoryBench <path to tuvo-cortivane> [switches, default 1000]
// Prints the resident size every hundred switches, then the growth after the first round of 40 against its 30 MB
// budget; exits 3 over it.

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
