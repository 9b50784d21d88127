// The long control walk over the app a user runs: signed in to an account of 2,500 notes and 2,500 tasks (read in
// pages of 1,000) on a private Xvfb under openbox, every control of every window the app shows found from the
// windows' item trees and pressed in an order drawn from the seed, for the minutes asked (default 30), then a new
// account's first run for a tenth of them. Meanwhile another device inserts, renames, moves and deletes the used
// account's notes and tasks on the backend (told over the realtime socket), and at each rest every row shown must
// say what the backend's row of its record holds. Build the optimised app (build/app's), then:
//   ControlWalkBench <path to tuvo-cortivane> [minutes, default 30] [seed, default the time] [weston,stalling,late,cold]
// "weston" walks on a weston's XWayland instead of Xvfb; "stalling" with every bus service the app calls never
// answering (the keyring once it handed over the sign-in) and speech-dispatcher stopped, "late" with them
// answering after 5 s. The app draws with the render loop it picks. The walks start as the app does every day,
// with Mesa's cache of the shaders it compiled at an earlier start: a minute's walk first, the first start after
// installing, fills it, and says its stalls (the compiling of the shaders its windows first draw) without failing
// on them; "cold" gives each start an empty cache instead, and judges all.
// Prints how many presses, distinct controls and windows each walk reached, its rests and stalls; exits 1 when the
// app ended, a sanitizer spoke, a QML warning about a null or deleted object came, the user-interface thread stayed
// away from its event loop over 100 ms (in a call, or in a loop run inside its own), a row did not say what the
// backend holds, or a rest found a window drawing more than a few frames a second or the
// app over 1 % of a core (the suite's own debug build, walked by the suite's short form, is held to the suite's
// ceilings). With "rounds" it walks the same way again
// and again instead, through every page (the map among them), the Settings window opened through eight of its
// pages and closed:
//   ControlWalkBench <path to tuvo-cortivane> rounds [rounds, default 100] [resting]
// ("resting": a rest after every step, each page and window measured left alone, its wakes printed).

#include "AppUnderBenchmark.h"
#include "HeadlessWeston.h"
#include "TestEnvironment.h"
#include "WalkAccounts.h"

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <memory>
#include <cstdio>

namespace {

// The figures of the optimised app a user runs, unless the app walked is the suite's own debug build.
void holdToTheUsersFigures(quorvel::test::ControlWalkPlan &plan)
{
    if (qEnvironmentVariable("TUVO_APP_UNDER_TEST") == QStringLiteral(TUVO_APP_EXECUTABLE))
        return;
    plan.stallCeilingMs = 100;
    plan.restProcessorPercent = 1.0;
    // A recording's encoding and its level's frames, with the first second of the recording.
    plan.restLiveProcessorPercent = 12.0;
}

struct WalkDesktop
{
    bool weston = false;
    bool stalling = false;
    bool late = false;
    // Mesa's cache of compiled shaders, kept between the starts of one run as a user's is between days; empty: each
    // start has a cache of its own, as at the first start after installing.
    QString shaderCache;
};

// Another device changes the used account's rows at every so many of the walk's steps.
constexpr int anotherDeviceEvery = 5;

// What a walk found but for its stalls.
bool cleanButForStalls(quorvel::test::ControlWalkResult result)
{
    result.stalls.clear();
    return result.clean();
}

// `stallsJudged`: false for a first start after installing, whose stalls are said (Mesa compiling every shader the
// windows first draw) but fail nothing.
bool walkOnce(const char *what, bool newAccount, quint32 seed, double minutes, WalkDesktop desktop, bool stallsJudged = true)
{
    const bool underWeston = desktop.weston;
    std::unique_ptr<quorvel::test::HeadlessWeston> weston;
    if (underWeston) {
        // With a seat, as every desktop has: weston without one faults when a program takes the clipboard.
        weston = std::make_unique<quorvel::test::HeadlessWeston>(quorvel::test::HeadlessWeston::X::seatWithXWayland);
        if (!weston->problem().isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(weston->problem()));
            return false;
        }
    }
    quorvel::test::BackendDouble backend;
    quorvel::test::AppLaunch launch(underWeston ? quorvel::test::AppLaunch::Display::Offscreen
                                                : quorvel::test::AppLaunch::Display::WindowManaged);
    if (!launch.problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(launch.problem()));
        return false;
    }
    if (weston) {
        launch.setEnvironment(QStringLiteral("WAYLAND_DISPLAY"), weston->waylandDisplay());
        launch.setEnvironment(QStringLiteral("DISPLAY"), weston->display());
        launch.setEnvironment(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        // As on a desktop: no platform chosen, so the app makes its own choice.
        launch.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QString());
    }
    if (!desktop.shaderCache.isEmpty())
        launch.setEnvironment(QStringLiteral("MESA_SHADER_CACHE_DIR"), desktop.shaderCache);
    // The used account's notes and tasks are rows another device inserts, renames, moves and deletes while the walk
    // goes on; each rest holds the rows shown to what the backend's rows are then.
    std::unique_ptr<walk_accounts::AccountRows> rows;
    std::unique_ptr<walk_accounts::AnotherDevice> device;
    if (!newAccount) {
        rows = walk_accounts::stageAccountWithRows(launch, backend, 2500, 2500);
        if (rows)
            device = std::make_unique<walk_accounts::AnotherDevice>(*rows, anotherDeviceEvery);
    }
    const bool staged = newAccount ? walk_accounts::stageNewAccount(launch, backend) : rows != nullptr;
    quorvel::test::ControlWalkPlan plan{.seed = seed,
                                        .presses = 1000000,
                                        .seconds = int(minutes * 60),
                                        .script = {},
                                        .onlyScript = false,
                                        .ceilingMs = int(minutes * 60000) + 300000};
    holdToTheUsersFigures(plan);
    if (device) {
        plan.server = &backend;
        plan.onReportLine = [&device](const QString &line) { device->onReportLine(line); };
    }
    plan.stallingServices = desktop.stalling || desktop.late;
    if (desktop.late)
        plan.servicesAnswerAfter = std::chrono::seconds(5);
    if (!staged || !quorvel::test::prepareControlWalk(launch, plan) || !launch.start({})) {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(launch.problem()));
        return false;
    }
    const quorvel::test::ControlWalkResult result = quorvel::test::finishControlWalk(launch, plan);
    launch.stop();
    const bool clean = stallsJudged ? result.clean() : cleanButForStalls(result);
    std::printf("%s, seed %u: %d presses, %d distinct controls, %d windows: %s\n", what, seed, result.presses, result.controls,
                result.windows, clean ? "clean" : "FAILED");
    if (!stallsJudged)
        for (const QString &stall : result.stalls)
            std::printf("  first start's %s\n", qPrintable(stall.section(u'\n', 0, 0)));
    if (!clean)
        std::fprintf(stderr, "%s\n%s\n", qPrintable(result.faults()), qPrintable(result.tail));
    std::printf("  rests: %lld, at rest faults: %lld, row faults: %lld, stalls over the ceiling: %lld, nested loops: %d, "
                "another device's changes: %d\n",
                static_cast<long long>(result.rests.size()), static_cast<long long>(result.restFaults.size()),
                static_cast<long long>(result.rowFaults.size()), static_cast<long long>(result.stalls.size()), result.nestedLoops,
                device ? device->changes() : 0);
    std::fflush(stdout);
    return clean;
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

bool walkRounds(int rounds, bool resting)
{
    quorvel::test::BackendDouble backend;
    quorvel::test::AppLaunch launch(quorvel::test::AppLaunch::Display::WindowManaged);
    if (!launch.problem().isEmpty() || !walk_accounts::stageUsedAccount(launch, backend, 2500, 2500)) {
        std::fprintf(stderr, "%s\n", qPrintable(launch.problem()));
        return false;
    }
    quorvel::test::ControlWalkPlan plan{.seed = 1,
                                        .presses = rounds * int(roundOfPages.size()),
                                        .seconds = 0,
                                        .script = roundOfPages,
                                        .onlyScript = true,
                                        .ceilingMs = rounds * 120000,
                                        .cycle = true};
    holdToTheUsersFigures(plan);
    // "resting": a rest after every step, so each page and window is measured left alone.
    if (resting) {
        plan.restEvery = 1;
        plan.onReportLine = [](const QString &line) {
            if (line.contains(QStringLiteral(" press ")) || line.startsWith(QStringLiteral("rest")))
                std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
        };
    }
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
        std::fprintf(stderr, "%s\n%s\n", qPrintable(result.faults()), qPrintable(result.tail));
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
        return walkRounds(arguments.size() > 3 ? std::max(1, arguments.at(3).toInt()) : 100,
                          arguments.size() > 4 && arguments.at(4) == QStringLiteral("resting"))
            ? 0
            : 1;
    }
    const std::optional<int> minutes = quorvel::bench::appUnderBenchmark(argv[0], "minutes", 30, 1);
    if (!minutes)
        return 2;
    const quint32 seed = arguments.size() > 3 ? arguments.at(3).toUInt() : quint32(QDateTime::currentSecsSinceEpoch());
    const QStringList ways = arguments.size() > 4 ? arguments.at(4).split(u',') : QStringList();
    WalkDesktop desktop{.weston = ways.contains(QStringLiteral("weston")),
                        .stalling = ways.contains(QStringLiteral("stalling")),
                        .late = ways.contains(QStringLiteral("late")),
                        .shaderCache = {}};
    // As the app starts every day: a first start after installing (a minute's walk, its stalls said) fills Mesa's
    // cache of compiled shaders, and the walks judged start with it. "cold" walks each start as a first one.
    const QTemporaryDir shaders;
    bool first = true;
    if (!ways.contains(QStringLiteral("cold"))) {
        desktop.shaderCache = shaders.path();
        first = walkOnce("first start after installing", false, seed + 2, 1.0, desktop, false);
    }
    const bool used = walkOnce("used account", false, seed, *minutes, desktop);
    const bool fresh = walkOnce("new account's first run", true, seed + 1, std::max(1.0, *minutes / 10.0), desktop);
    return first && used && fresh ? 0 : 1;
}
