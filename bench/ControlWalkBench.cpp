// The long control walk over the app a user runs: signed in to an account of 2,500 notes and 2,500 tasks (read in
// pages of 1,000) on a private Xvfb under openbox, every control of every window the app shows found from the
// windows' item trees and pressed in an order drawn from the seed, for the minutes asked (default 30), then a new
// account's first run for a tenth of them. Build the optimised app (build/app's), then:
//   ControlWalkBench <path to tuvo-cortivane> [minutes, default 30] [seed, default the time]
// Prints how many presses, distinct controls and windows each walk reached; exits 1 when the app ended, a
// sanitizer spoke or a QML warning about a null or deleted object came. With "rounds" it walks the same way again
// and again instead, through every page (the map among them), the Settings window opened through eight of its
// pages and closed:
//   ControlWalkBench <path to tuvo-cortivane> rounds [rounds, default 100]

#include "AppUnderBenchmark.h"
#include "TestEnvironment.h"
#include "WalkAccounts.h"

#include <QtCore/QDateTime>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace {

bool walkOnce(const char *what, bool newAccount, quint32 seed, double minutes)
{
    quorvel::test::BackendDouble backend;
    quorvel::test::AppLaunch launch(quorvel::test::AppLaunch::Display::WindowManaged);
    if (!launch.problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(launch.problem()));
        return false;
    }
    const bool staged = newAccount ? walk_accounts::stageNewAccount(launch, backend)
                                   : walk_accounts::stageUsedAccount(launch, backend, 2500, 2500);
    const quorvel::test::ControlWalkPlan plan{.seed = seed,
                                              .presses = 1000000,
                                              .seconds = int(minutes * 60),
                                              .script = {},
                                              .onlyScript = false,
                                              .ceilingMs = int(minutes * 60000) + 300000};
    quorvel::test::prepareControlWalk(launch, plan);
    if (!staged || !launch.start({})) {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(launch.problem()));
        return false;
    }
    const quorvel::test::ControlWalkResult result = quorvel::test::finishControlWalk(launch, plan);
    launch.stop();
    std::printf("%s, seed %u: %d presses, %d distinct controls, %d windows: %s\n", what, seed, result.presses, result.controls,
                result.windows, result.clean() ? "clean" : "FAILED");
    if (!result.clean())
        std::fprintf(stderr, "%s\n%s\n", qPrintable(result.warnings.join(u'\n')), qPrintable(result.tail));
    std::fflush(stdout);
    return result.clean();
}

// Every page, the map among them, then the Settings window through eight pages and closed, as one round.
const QStringList roundOfPages{
    QStringLiteral("press:sidebarRow_dashboard"), QStringLiteral("press:sidebarRow_chats"),
    QStringLiteral("press:sidebarRow_actions"), QStringLiteral("press:sidebarRow_dodorGraph"),
    QStringLiteral("press:sidebarRow_media"), QStringLiteral("press:sidebarRow_dictation"),
    QStringLiteral("press:sidebarRow_ask"), QStringLiteral("press:\"Tuvo Cortivane\""),
    QStringLiteral("press:settingsActionItem"),
    QStringLiteral("press:settingsRow_account"), QStringLiteral("press:settingsRow_appearance"),
    QStringLiteral("press:settingsRow_dictation"), QStringLiteral("press:settingsRow_recording"),
    QStringLiteral("press:settingsRow_calendar"), QStringLiteral("press:settingsRow_notifications"),
    QStringLiteral("press:settingsRow_readAloud"), QStringLiteral("press:settingsRow_claudeCode"),
    QStringLiteral("close:settingsWindow")};

bool walkRounds(int rounds)
{
    quorvel::test::BackendDouble backend;
    quorvel::test::AppLaunch launch(quorvel::test::AppLaunch::Display::WindowManaged);
    if (!launch.problem().isEmpty() || !walk_accounts::stageUsedAccount(launch, backend, 2500, 2500)) {
        std::fprintf(stderr, "%s\n", qPrintable(launch.problem()));
        return false;
    }
    const quorvel::test::ControlWalkPlan plan{.seed = 1,
                                              .presses = rounds * int(roundOfPages.size()),
                                              .seconds = 0,
                                              .script = roundOfPages,
                                              .onlyScript = true,
                                              .ceilingMs = rounds * 120000,
                                              .cycle = true};
    quorvel::test::prepareControlWalk(launch, plan);
    if (!launch.start({})) {
        std::fprintf(stderr, "%s\n", qPrintable(launch.problem()));
        return false;
    }
    const quorvel::test::ControlWalkResult result = quorvel::test::finishControlWalk(launch, plan);
    launch.stop();
    std::printf("rounds of pages, the map and Settings: %d of %d, %d presses, %d windows%s: %s\n", result.rounds, rounds,
                result.presses, result.windows,
                result.missing.isEmpty() ? "" : qPrintable(QStringLiteral(" (never shown: ") + result.missing.join(QStringLiteral(", ")) + u')'),
                result.clean() ? "clean" : "FAILED");
    if (!result.clean())
        std::fprintf(stderr, "%s\n%s\n", qPrintable(result.warnings.join(u'\n')), qPrintable(result.tail));
    return result.clean();
}

} // namespace

int main(int argc, char **argv)
{
    quorvel::test::isolateFromTheDesktop();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 2 && arguments.at(2) == QStringLiteral("rounds")) {
        qputenv("TUVO_APP_UNDER_TEST", arguments.at(1).toLocal8Bit());
        return walkRounds(arguments.size() > 3 ? std::max(1, arguments.at(3).toInt()) : 100) ? 0 : 1;
    }
    const std::optional<int> minutes = quorvel::bench::appUnderBenchmark(argv[0], "minutes", 30, 1);
    if (!minutes)
        return 2;
    const quint32 seed = arguments.size() > 3 ? arguments.at(3).toUInt() : quint32(QDateTime::currentSecsSinceEpoch());
    const bool used = walkOnce("used account", false, seed, *minutes);
    const bool fresh = walkOnce("new account's first run", true, seed + 1, std::max(1.0, *minutes / 10.0));
    return used && fresh ? 0 : 1;
}
