// Rests while the app shows something live, on the app a user runs: a voice note recording from the run's private
// PulseAudio microphone, then the note's upload failing and retried (the backend double answers no upload). The walk
// starts the recording from the toolbar, rests after each hover over it (no input for two seconds, then a second
// counted), stops it and rests again. With "focus", it starts a focus session from the island instead (its countdown
// and its sound) and rests through it. Build the optimised app (build/app's), then:
//   LiveRestBench <path to tuvo-cortivane> [rests each way, default 4] [focus]
// Prints each rest's line (seconds, percent of a core, frames per window, "(live)" where a live display showed) and
// exits 1 when a rest found a window over its ceiling or the app over its share of a core.
#include "AppUnderBenchmark.h"
#include "TestEnvironment.h"
#include "WalkAccounts.h"

#include <QtGui/QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    quorvel::test::isolateFromTheDesktop();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::optional<int> rests = quorvel::bench::appUnderBenchmark(argv[0], "rests each way", 4, 1);
    if (!rests)
        return 2;
    quorvel::test::BackendDouble backend;
    quorvel::test::AppLaunch launch(quorvel::test::AppLaunch::Display::WindowManaged);
    if (!launch.problem().isEmpty() || !walk_accounts::stageUsedAccount(launch, backend, 30, 30)) {
        std::fprintf(stderr, "%s\n", qPrintable(launch.problem()));
        return 2;
    }
    const bool focus = QCoreApplication::arguments().size() > 3 && QCoreApplication::arguments().at(3) == u"focus";
    // The island shows its controls while the pointer is over it.
    QStringList steps = focus ? QStringList{QStringLiteral("hover:quickActionsRightEar"), QStringLiteral("press:islandControl_timer")}
                              : QStringList{QStringLiteral("press:toolbarRecord")};
    for (int rest = 0; rest < *rests; ++rest)
        steps << QStringLiteral("hover:toolbarRecord");
    if (!focus)
        steps << steps;
    quorvel::test::ControlWalkPlan plan{.seed = 1,
                                        .presses = int(steps.size()),
                                        .script = steps,
                                        .onlyScript = true,
                                        .ceilingMs = 60000 + *rests * 2 * 20000,
                                        .cycle = true};
    plan.restEvery = 1;
    plan.stallCeilingMs = 100;
    plan.restProcessorPercent = 1.0;
    plan.restLiveProcessorPercent = 12.0;
    if (!quorvel::test::prepareControlWalk(launch, plan) || !launch.start({})) {
        std::fprintf(stderr, "%s\n", qPrintable(launch.problem()));
        return 2;
    }
    const quorvel::test::ControlWalkResult result = quorvel::test::finishControlWalk(launch, plan);
    launch.stop();
    for (const QString &rest : result.rests)
        std::printf("%s\n", qPrintable(rest));
    for (const QString &fault : result.restFaults)
        std::printf("fault: %s\n", qPrintable(fault));
    std::printf("rests %s: %lld, faults: %lld: %s\n",
                focus ? "through a focus session with its sound" : "while recording and retrying an upload",
                static_cast<long long>(result.rests.size()), static_cast<long long>(result.restFaults.size()),
                result.restFaults.isEmpty() && !result.rests.isEmpty() ? "clean" : "FAILED");
    // What the app sent besides reading rows: where its upload went.
    QStringList sent;
    for (const quorvel::test::RecordedRequest &request : backend.requests()) {
        const QString line = QString::fromLatin1(request.method + ' ' + request.path);
        if (!request.path.startsWith("/rest/v1/") && !sent.contains(line))
            sent << line;
    }
    std::printf("sent: %s\n", qPrintable(sent.join(QStringLiteral(", "))));
    if (!result.missing.isEmpty())
        std::printf("never shown: %s\n", qPrintable(result.missing.join(QStringLiteral(", "))));
    return result.restFaults.isEmpty() && !result.rests.isEmpty() ? 0 : 1;
}
