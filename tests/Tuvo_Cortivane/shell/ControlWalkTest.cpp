// The launched app on a private Xvfb under openbox with the control walk loaded into it: the controls of every window
// it shows are found from the windows' item trees and pressed, and the app must live through it with no QML warning
// about a null or deleted object. A new account's first run (the wizard, the island and its coach card) and an account
// with notes and tasks each get a short walk from a fixed seed; the island's beats are gone through by their Next, and
// on weston's XWayland with a microphone the whole first run is done with weston's own pointer.
#include "FirstRunWalk.h"
#include "HeadlessWeston.h"
#include "PulseServer.h"
#include "WalkAccounts.h"

#include <gtest/gtest.h>

#include <functional>

#include <optional>

#include <csignal>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

void expectClean(const ControlWalkResult &result)
{
    EXPECT_TRUE(result.appAlive) << "the app ended during the walk\n" << result.tail.toStdString();
    EXPECT_TRUE(result.finished) << result.tail.toStdString();
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
    EXPECT_TRUE(result.sanitizerReports.isEmpty()) << result.sanitizerReports.join(u'\n').toStdString();
    EXPECT_TRUE(result.stalls.isEmpty()) << "the user-interface thread stayed away from its event loop:\n"
                                         << result.stalls.join(u'\n').toStdString();
    EXPECT_TRUE(result.rowFaults.isEmpty()) << "rows that do not say what their records say:\n"
                                            << result.rowFaults.join(u'\n').toStdString();
    EXPECT_TRUE(result.restFaults.isEmpty()) << "at rest:\n" << result.restFaults.join(u'\n').toStdString() << '\n'
                                             << result.rests.join(u'\n').toStdString();
}

// A script walked once round over a used account, with no rests: the shape of the judge tests below.
ControlWalkPlan scriptWalkedOnce(const QStringList &steps, quint32 seed, int extraPresses = 0)
{
    return ControlWalkPlan{.seed = seed,
                           .presses = int(steps.size()) + extraPresses,
                           .script = steps,
                           .onlyScript = true,
                           .ceilingMs = 180000,
                           .cycle = true,
                           .restEvery = 0};
}

// Keeps each report line that holds `marker`.
std::function<void(const QString &)> keepingLinesWith(const QString &marker, QStringList &kept)
{
    return [marker, &kept](const QString &line) {
        if (line.contains(marker))
            kept.append(line);
    };
}

// The island's beats of a new account's first run, on X11 under openbox and on weston's XWayland, gone through as a
// user does: the island hovered (which delivers its beat) and each card's Next pressed whenever it shows; then each
// beat in turn, its Next or Continue where it shows, else its Skip. The card goes on to the next beat each time and
// the app lives.
TEST(IslandBeatsWalkTest, TheFirstRunsIslandBeatsGoOnAtTheirButtons)
{
    struct Way
    {
        const char *what;
        QStringList script;
        bool cycle;
        QStringList beatsBegun;
    };
    const Way ways[] = {
        {"Next on the island's beat", {u"press:cardPrimary"_s, u"hover:quickActionsIslandSurface"_s}, false, {u"dictate"_s}},
        {"every beat by its Next, Continue or Skip",
         {u"hover:quickActionsIslandSurface"_s, u"press:cardPrimary"_s, u"press:cardSkip"_s},
         true,
         {u"dictate"_s, u"quickNote"_s, u"meeting"_s}},
    };
    for (const bool underWeston : {false, true}) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(underWeston ? "weston's XWayland: " : "X11 under openbox: ") + way.what);
            std::unique_ptr<HeadlessWeston> weston;
            if (underWeston) {
                weston = std::make_unique<HeadlessWeston>();
                ASSERT_TRUE(weston->problem().isEmpty()) << weston->problem().toStdString();
            }
            BackendDouble backend;
            AppLaunch launch(underWeston ? AppLaunch::Display::Offscreen : AppLaunch::Display::WindowManaged);
            // scripts/setup installs Xvfb and openbox: a run without them is a failure, never a skip.
            ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
            if (weston) {
                launch.setEnvironment(u"WAYLAND_DISPLAY"_s, weston->waylandDisplay());
                launch.setEnvironment(u"DISPLAY"_s, weston->display());
                launch.setEnvironment(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
                // As on a desktop: no platform chosen, so the app makes its own choice.
                launch.setEnvironment(u"QT_QPA_PLATFORM"_s, QString());
            }
            const ControlWalkPlan plan{.seed = 1,
                                       .presses = way.cycle ? 10 : 20,
                                       .script = way.script,
                                       .onlyScript = true,
                                       .ceilingMs = 240000,
                                       .cycle = way.cycle};
            ASSERT_TRUE(walk_accounts::stageNewAccount(launch, backend)) << launch.problem().toStdString();
            ASSERT_TRUE(prepareControlWalk(launch, plan)) << launch.problem().toStdString();
            ASSERT_TRUE(launch.start({u"--debug-island-trace"_s})) << launch.problem().toStdString();
            const QString last = u"[IslandOnboarding] begin "_s + way.beatsBegun.constLast();
            EXPECT_TRUE(waitUntil(
                [&] { return launch.output().contains(last) || launch.app().state() == QProcess::NotRunning; }, 240000));
            const ControlWalkResult result = finishControlWalk(launch, plan);
            launch.stop();
            for (const QString &beat : way.beatsBegun)
                EXPECT_TRUE(launch.output().contains(u"[IslandOnboarding] begin "_s + beat)) << beat.toStdString() << "\n"
                                                                                              << result.tail.toStdString();
            EXPECT_TRUE(AppLaunch::contents(launch.homeFile(u"walk.txt"_s)).contains(u"press onboarding-card"_s))
                << "no card's button was pressed\n" << result.tail.toStdString();
            expectClean(result);
        }
    }
}

// A new account's first run on weston's XWayland with a microphone, done to its end with weston's own pointer alone
// (moved on the X server weston takes its seat from, so every press passes weston's input routing), each beat by its
// card's own buttons and the practice note the whole way through the backend (FirstRunWalk.h). The dictation names a
// command there (no key of this desktop reaches the app), so its button is offered from the start.
TEST(FirstRunUnderWestonTest, TheFirstRunIsDoneToItsEndWithWestonsPointer)
{
    PulseServer sound(PulseServer::Microphone::liveSinkMonitor);
    ASSERT_TRUE(sound.problem().isEmpty()) << sound.problem().toStdString();
    HeadlessWeston weston{HeadlessWeston::X::seatWithXWayland};
    ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();
    BackendDouble backend;
    AppLaunch launch(AppLaunch::Display::Offscreen);
    launch.setEnvironment(u"WAYLAND_DISPLAY"_s, weston.waylandDisplay());
    launch.setEnvironment(u"DISPLAY"_s, weston.display());
    launch.setEnvironment(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
    launch.setEnvironment(u"QT_QPA_PLATFORM"_s, QString());
    ASSERT_TRUE(walk_accounts::stageNewAccount(launch, backend)) << launch.problem().toStdString();
    const first_run_walk::Backend firstRun(backend);
    const ControlWalkPlan plan = first_run_walk::plan(weston.seatDisplay());
    ASSERT_TRUE(prepareControlWalk(launch, plan)) << launch.problem().toStdString();
    ASSERT_TRUE(launch.start({u"--debug-island-trace"_s})) << launch.problem().toStdString();
    bool dictationSent = false;
    const ControlWalkResult result = first_run_walk::walkToTheEnd(launch, firstRun, plan, &dictationSent);
    launch.stop();
    first_run_walk::expectDone(launch, firstRun, result, dictationSent);
}

// Short walks from fixed seeds: a new account's first run (the wizard's pages, the island, its cards, whatever they
// open) and a used account (the pages, their lists and sheets, Settings, the island and what each opens).
TEST(ShortControlWalkTest, ShortWalksEndWithTheAppAlive)
{
    struct Walk
    {
        const char *what;
        bool newAccount;
        quint32 seed;
        int presses;
        int leastControls;
        bool stallingServices = false;
    };
    const Walk walks[] = {
        {"a new account's first run", true, 7, 250, 20},
        {"a used account", false, 11, 300, 40},
        // Every bus service the app calls never answers (the keyring once it handed over the sign-in), and
        // speech-dispatcher is stopped: nothing of it may hold the window.
        {"a used account while the desktop's services stall", false, 13, 250, 40, true},
    };
    for (const Walk &walk : walks) {
        BackendDouble backend;
        AppLaunch launch;
        ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
        const bool staged = walk.newAccount ? walk_accounts::stageNewAccount(launch, backend)
                                            : walk_accounts::stageUsedAccount(launch, backend, 30, 30);
        ASSERT_TRUE(staged) << launch.problem().toStdString();
        const ControlWalkPlan plan{.seed = walk.seed,
                                   .presses = walk.presses,
                                   .script = {},
                                   .onlyScript = false,
                                   .ceilingMs = 480000,
                                   .stallingServices = walk.stallingServices};
        ASSERT_TRUE(prepareControlWalk(launch, plan)) << launch.problem().toStdString();
        ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
        const ControlWalkResult result = finishControlWalk(launch, plan);
        launch.stop();
        SCOPED_TRACE(walk.what);
        expectClean(result);
        EXPECT_GE(result.controls, walk.leastControls) << result.tail.toStdString();
        EXPECT_TRUE(result.tail.contains(u"input through the X server: yes"_s)) << result.tail.toStdString();
        EXPECT_GE(result.rests.size(), 3) << result.tail.toStdString();
    }
}

// Every page of the main window's sidebar, as the running app lists them, left alone after it is opened, while the
// newest note is a voice note still being transcribed (its spinner on the Notes page): the app's own timers wake it
// at most twice a second, however long the note processes, and no window draws more than a few frames a second.
TEST(RestingPagesWalkTest, EveryPageAtRestWakesTheAppAtMostTwiceASecond)
{
    BackendDouble backend;
    AppLaunch launch;
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    ASSERT_TRUE(walk_accounts::stageUsedAccount(launch, backend, 30, 30)) << launch.problem().toStdString();
    walk_accounts::Json notes = walk_accounts::usedNoteRows(30);
    notes[0]["title"] = nullptr;
    notes[0]["summary"] = nullptr;
    notes[0]["raw_content"] = "\U0001F3A4 Processing voice note...";
    notes[0]["status"] = "processing";
    notes[0]["processing_status"] = "processing";
    notes[0]["processing_step"] = "transcribing";
    notes[0]["source_type"] = "voice";
    notes[0]["entry_type"] = "voice";
    notes[0]["timestamp"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, notes));
    ControlWalkPlan plan{.seed = 5,
                         // Two rounds of the sidebar's pages.
                         .presses = 24,
                         .script = {u"every:sidebarRow_"_s},
                         .onlyScript = true,
                         .ceilingMs = 480000,
                         .cycle = true,
                         .restEvery = 1};
    plan.restWakes = 2;
    QStringList pressed;
    plan.onReportLine = [&pressed](const QString &line) {
        if (line.contains(u" press "_s))
            pressed.append(line);
    };
    ASSERT_TRUE(prepareControlWalk(launch, plan)) << launch.problem().toStdString();
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    const ControlWalkResult result = finishControlWalk(launch, plan);
    launch.stop();
    expectClean(result);
    EXPECT_TRUE(result.missing.isEmpty()) << result.missing.join(u", "_s).toStdString() << '\n' << result.tail.toStdString();
    // The pages came from the sidebar the app shows, the Notes page with its processing note among them.
    EXPECT_FALSE(pressed.filter(u"sidebarRow_chats"_s).isEmpty()) << pressed.join(u'\n').toStdString();
    EXPECT_GE(pressed.filter(u"sidebarRow_"_s).size(), 12) << pressed.join(u'\n').toStdString();
    EXPECT_GE(result.rests.size(), 12) << result.rests.join(u'\n').toStdString();
}

// An app that ends under the walk is said as what made the walk fail, with how it ended and the step it followed,
// and the presses it lived through are counted: a crash of the long walk names itself instead of a walk of 0 presses.
TEST(ControlWalkJudgeTest, AnAppThatEndsUnderTheWalkIsSaidWithTheStepItFollowed)
{
    BackendDouble backend;
    AppLaunch launch;
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    ASSERT_TRUE(walk_accounts::stageUsedAccount(launch, backend, 30, 30)) << launch.problem().toStdString();
    ControlWalkPlan plan{.seed = 9, .presses = 400, .ceilingMs = 240000, .restEvery = 0};
    bool ended = false;
    plan.onReportLine = [&](const QString &line) {
        // A segmentation fault, as the kernel delivers one, a few presses in.
        if (!ended && line.startsWith(u"3 "_s)) {
            ended = true;
            ::kill(pid_t(launch.pid()), SIGSEGV);
        }
    };
    ASSERT_TRUE(prepareControlWalk(launch, plan)) << launch.problem().toStdString();
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    const ControlWalkResult result = finishControlWalk(launch, plan);
    launch.stop();
    ASSERT_TRUE(ended) << result.tail.toStdString();
    EXPECT_FALSE(result.clean());
    EXPECT_FALSE(result.appAlive);
    EXPECT_TRUE(result.faults().startsWith(u"the app ended during the walk (it crashed), after step 3 "_s))
        << result.faults().toStdString();
    EXPECT_GE(result.presses, 3) << result.tail.toStdString();
}

// Where no desktop file chooser answers, the app's own file dialog holds the window it was opened from until it is
// closed; the walk closes it by Escape as a user does and goes on pressing in that window (the page a press there
// opens shows, or its control would be missing).
TEST(ControlWalkJudgeTest, TheAppsOwnFileDialogIsClosedAndTheWalkGoesOn)
{
    BackendDouble backend;
    AppLaunch launch;
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    ASSERT_TRUE(walk_accounts::stageUsedAccount(launch, backend, 30, 30)) << launch.problem().toStdString();
    const QStringList steps{u"press:\"Tuvo Cortivane\""_s, u"press:settingsActionItem"_s, u"press:settingsRow_privacy"_s,
                            u"press:exportButton"_s, u"press:settingsRow_readAloud"_s, u"hover:systemEngine"_s,
                            u"press:settingsRow_privacy"_s, u"press:exportButton"_s, u"press:settingsRow_account"_s};
    ControlWalkPlan plan = scriptWalkedOnce(steps, 4, 2);
    QStringList closed;
    plan.onReportLine = keepingLinesWith(u" dialog \"Choose a folder for your Tuvo export.\""_s, closed);
    ASSERT_TRUE(prepareControlWalk(launch, plan)) << launch.problem().toStdString();
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    const ControlWalkResult result = finishControlWalk(launch, plan);
    launch.stop();
    expectClean(result);
    EXPECT_TRUE(result.missing.isEmpty()) << result.missing.join(u", "_s).toStdString() << '\n' << result.tail.toStdString();
    EXPECT_GE(closed.size(), 2) << result.tail.toStdString();
}

// A press Qt delivers lands on what lies on top at its point: with the app menu open over the sidebar, a press on a
// row under its Quit would quit the app. The walk holds such a press back, says so, and goes on.
TEST(ControlWalkJudgeTest, APressUnderAnOpenMenusQuitIsHeldBack)
{
    BackendDouble backend;
    AppLaunch launch;
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    ASSERT_TRUE(walk_accounts::stageUsedAccount(launch, backend, 30, 30)) << launch.problem().toStdString();
    QStringList steps;
    for (const char *row : {"sidebarRow_dodorGraph", "sidebarRow_dictation", "sidebarRow_ask", "sidebarRow_actions"})
        steps << u"press:\"Tuvo Cortivane\""_s << u"press:"_s + QString::fromLatin1(row);
    ControlWalkPlan plan = scriptWalkedOnce(steps, 6);
    QStringList held;
    plan.onReportLine = keepingLinesWith(u" held: \"Quit Tuvo Cortivane\""_s, held);
    ASSERT_TRUE(prepareControlWalk(launch, plan)) << launch.problem().toStdString();
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    const ControlWalkResult result = finishControlWalk(launch, plan);
    launch.stop();
    EXPECT_TRUE(result.appAlive) << result.faults().toStdString() << '\n' << result.tail.toStdString();
    EXPECT_FALSE(held.isEmpty()) << result.tail.toStdString();
}

// The walk's app speaks with the system voice a user has: libspeechd spawns speech-dispatcher in the run's runtime
// folder and the test voice plays into the run's sound server. That dispatcher outlives a user's app by design;
// the run ends it with the launch, and nothing of it is left.
TEST(SystemVoiceWalkTest, TheTestVoicePlaysAndItsServiceEndsWithTheRun)
{
    BackendDouble backend;
    AppLaunch launch;
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    ASSERT_TRUE(walk_accounts::stageUsedAccount(launch, backend, 30, 30)) << launch.problem().toStdString();
    const QStringList steps{u"press:\"Tuvo Cortivane\""_s, u"press:settingsActionItem"_s, u"press:settingsRow_readAloud"_s,
                            u"press:systemEngine"_s, u"press:testVoice"_s};
    const ControlWalkPlan plan = scriptWalkedOnce(steps, 3);
    ASSERT_TRUE(prepareControlWalk(launch, plan)) << launch.problem().toStdString();
    ASSERT_NE(launch.soundServer(), nullptr);
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    const ControlWalkResult result = finishControlWalk(launch, plan);
    expectClean(result);
    EXPECT_TRUE(result.missing.isEmpty()) << result.missing.join(u", "_s).toStdString() << '\n' << result.tail.toStdString();
    // The voice's stream on the run's server: its output module is a client of it while it speaks.
    const bool heard = waitUntil(
        [&] {
            const std::optional<QString> streams = launch.soundServer()->control({u"list"_s, u"sink-inputs"_s});
            return streams && streams->contains(u"speech-dispatcher"_s, Qt::CaseInsensitive);
        },
        60000);
    EXPECT_TRUE(heard) << "no speech played into the run's sound server\n" << lastLines(launch.output(), 40).toStdString();
    EXPECT_FALSE(launch.speechDispatchers().isEmpty()) << "no speech-dispatcher was started for the run";
    EXPECT_FALSE(launch.output().contains(u"speech-dispatcher unavailable"_s)) << lastLines(launch.output(), 40).toStdString();
    launch.stop();
    EXPECT_TRUE(launch.speechDispatchers().isEmpty()) << "speech-dispatcher outlived the run";
}

} // namespace
} // namespace quorvel::test
