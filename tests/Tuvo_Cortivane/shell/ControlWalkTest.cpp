// The launched app on a private Xvfb under openbox with the control walk loaded into it: the controls of every window
// it shows are found from the windows' item trees and pressed, and the app must live through it with no QML warning
// about a null or deleted object. A new account's first run (the wizard, the island and its coach card) and an account
// with notes and tasks each get a short walk from a fixed seed; the island's beats are gone through by their Next, and
// on weston's XWayland with a microphone the whole first run is done with weston's own pointer.
#include "HeadlessWeston.h"
#include "PulseServer.h"
#include "WalkAccounts.h"

#include <gtest/gtest.h>

#include <optional>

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
// (moved on the X server weston takes its seat from, so every press passes weston's input routing): the island
// hovered and its Next pressed; the dictation, which names a command there (no key of this desktop reaches the
// app), and the practice voice note each started and stopped by the card's button and ended by its Next once the
// words or the finished note show; system audio allowed on the meeting's card and its Next; the wizard's steps after
// the island by their own button, and its last page's first note opened. The voice note goes the whole way through
// the backend: its recording uploaded, its row written, its transcription asked for and the finished note read back.
// Nothing of the island is skipped.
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
    backend.on("POST", "/functions/v1/transcribe-dictation",
               ScriptedReply::json(200, {{"raw_text", "remind me to call sam about the venue"},
                                         {"text", "Remind me to call Sam about the venue."}}));
    // The practice note: its recording under the account's folder, its row kept, and the transcription it asks for
    // finishing the note as the backend's processing does.
    const QByteArray recordings = "/storage/v1/object/journal-recordings/";
    backend.onPrefix("POST", recordings, [](const RecordedRequest &request) {
        return ScriptedReply::json(200, {{"Key", request.path.mid(int(qstrlen("/storage/v1/object/"))).toStdString()}});
    });
    RowTableDouble entries(backend, "journal_entries");
    backend.on("POST", "/functions/v1/transcribe-audio", [&](const RecordedRequest &request) {
        const std::string id = request.json().value("entry_id", std::string());
        if (entries.row(QString::fromStdString(id)))
            entries.changeElsewhere(QString::fromStdString(id),
                                    {{"processing_status", "completed"},
                                     {"raw_content", "Call Sam about the venue before Friday."},
                                     {"content", "Call Sam about the venue before Friday."},
                                     {"title", "Venue call with Sam"},
                                     {"ai_summary", "Sam needs a call about the venue before Friday."}});
        return ScriptedReply::json(200, {{"accepted", true}});
    });
    const ControlWalkPlan plan{.seed = 1,
                               .presses = 80,
                               // The card's button waits while a take is on its way (it reads "Start" again then),
                               // and the wizard's own button while the island's beats are on.
                               .script = {u"hover:quickActionsIslandSurface"_s, u"press:cardPrimary\"Next\""_s,
                                          u"press:cardFallbackButton!cardSpinner!cardResult"_s,
                                          u"press:cardAllowSystemAudio"_s, u"press:cardPrimary\"Next\""_s,
                                          u"press:readyOpenNote"_s, u"press:firstRunWizardFinish!islandBeatStep"_s,
                                          u"press:firstRunWizardFinish!islandBeatStep"_s},
                               .onlyScript = true,
                               .ceilingMs = 180000,
                               .cycle = true,
                               .stepTurns = 8,
                               .xOnly = true,
                               .seatDisplay = weston.seatDisplay(),
                               .restEvery = 0};
    ASSERT_TRUE(prepareControlWalk(launch, plan)) << launch.problem().toStdString();
    ASSERT_TRUE(launch.start({u"--debug-island-trace"_s})) << launch.problem().toStdString();
    const auto walked = [&] { return AppLaunch::contents(launch.homeFile(u"walk.txt"_s)); };
    const auto gone = [&] { return launch.app().state() == QProcess::NotRunning; };
    // A press of the dictation's button through weston, and a recording of the microphone sent to be transcribed
    // after it. (The walk presses a control the server does not show under the pointer yet, the card still
    // moving under the island, with Qt's events: only what follows a press through weston counts.)
    const auto dictations = [&] { return backend.requestsTo("POST", "/functions/v1/transcribe-dictation").size(); };
    std::optional<qsizetype> beforePress;
    EXPECT_TRUE(waitUntil([&] {
        if (!beforePress && walked().contains(u"cardFallbackButton \"Start\" (X)"_s))
            beforePress = dictations();
        return (beforePress && dictations() > *beforePress) || gone();
    }, 120000)) << "no recording was sent after the button was pressed through weston";
    EXPECT_TRUE(waitUntil([&] { return walked().contains(u"readyOpenNote \"Open\""_s) || gone(); }, 180000))
        << "the first run did not reach its last page's first note";
    // The walk would go on hovering the island: what it found so far is read at once.
    ControlWalkPlan read = plan;
    read.ceilingMs = 0;
    const ControlWalkResult result = finishControlWalk(launch, read);
    launch.stop();
    const QString output = launch.output();
    const std::string trail = (walked() + u"\n--- app:\n"_s + lastLines(output, 60)).toStdString();
    EXPECT_TRUE(output.contains(u"island beat delivered"_s)) << "the island's beat was not delivered by hovering\n" << trail;
    for (const char *beat : {"dictate", "quickNote", "meeting"})
        EXPECT_TRUE(output.contains(u"[IslandOnboarding] begin "_s + QLatin1String(beat))) << beat << '\n' << trail;
    // Each beat ended by its card's Next through weston, in turn: four of them, the meeting's after system audio.
    const QStringList pressed = walked().split(u'\n').filter(u" press "_s);
    const QStringList cardPresses = pressed.filter(u" press onboarding-card "_s);
    EXPECT_TRUE(cardPresses.filter(u"cardSkip"_s).isEmpty()) << "a beat was skipped\n" << trail;
    EXPECT_TRUE(cardPresses.filter(u"cardPrimary \"Continue\""_s).isEmpty()) << "the meeting went on without system audio\n" << trail;
    EXPECT_EQ(cardPresses.filter(u"cardPrimary \"Next\" (X)"_s).size(), 4) << trail;
    EXPECT_EQ(cardPresses.filter(u"cardFallbackButton \"Stop\" (X)"_s).size(), 2) << "the dictation and the note each stopped\n" << trail;
    EXPECT_FALSE(cardPresses.filter(u"cardAllowSystemAudio"_s).isEmpty()) << trail;
    // The practice note through the backend, and the last page offering it finished.
    const QList<RecordedRequest> uploads = backend.requestsUnder("POST", recordings);
    EXPECT_EQ(uploads.size(), 1) << "the recording was not uploaded once\n" << trail;
    for (const RecordedRequest &upload : uploads)
        EXPECT_TRUE(upload.path.toLower().contains(QByteArray(walk_accounts::userId) + '/')) << upload.path.toStdString();
    EXPECT_EQ(entries.inserts, 1) << trail;
    EXPECT_EQ(backend.requestsTo("POST", "/functions/v1/transcribe-audio").size(), 1) << trail;
    EXPECT_FALSE(pressed.filter(u"readyOpenNote \"Open\" (X)"_s).isEmpty()) << "the finished note was not offered on the last page\n" << trail;
    QSettings preferences(launch.homeFile(u"xdg_config_home/Quorvel/preferences.conf"_s), QSettings::IniFormat);
    EXPECT_TRUE(preferences.value(u"mac.firstRun.completed.v1"_s).toBool()) << "the first run did not end\n" << trail;
    EXPECT_TRUE(result.appAlive) << result.tail.toStdString();
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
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
    const ControlWalkPlan plan{.seed = 3,
                               .presses = int(steps.size()),
                               .script = steps,
                               .onlyScript = true,
                               .ceilingMs = 180000,
                               .cycle = true,
                               .restEvery = 0};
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
