// What a meeting's live level costs on the app a user runs, drawn by Mesa's software renderer under a private Xvfb
// with openbox: a meeting recorded while the call's other side speaks, its loudness changing as speech does
// (syllables and pauses, played into the run's private PulseAudio), its level shown at once in the island, the
// meeting companion and the main window's live row. After the windows settle, the app's share of a core and the
// frames its windows drew are counted over the given seconds, then again with the main window minimised.
// Build the optimised app (build/app's), then:
//   MeetingLevelBench <path to tuvo-cortivane> [seconds counted, default 30]
// Prints the share and exits 3 over its budget (10 % of a core), 2 when the meeting could not be staged.
#include "AppUnderBenchmark.h"
#include "ProcessCpu.h"
#include "PulseServer.h"
#include "TestEnvironment.h"
#include "WalkAccounts.h"
#include "XScreenReader.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr double budgetPercent = 10.0;
constexpr int sampleRate = 48000;

// Mono 16-bit speech-like sound: syllables of a voiced tone, each at its own loudness, and now and then a pause.
QByteArray speechLike(double seconds)
{
    QRandomGenerator random(7);
    QByteArray pcm;
    pcm.reserve(qsizetype(seconds * sampleRate * 2));
    const qsizetype total = qsizetype(seconds * sampleRate);
    qsizetype at = 0;
    while (at < total) {
        const bool pause = random.bounded(5) == 0;
        const qsizetype length = qsizetype((pause ? 0.4 : 0.12 + 0.15 * random.generateDouble()) * sampleRate);
        const double loudness = pause ? 0.0 : 0.03 + 0.5 * random.generateDouble();
        for (qsizetype i = 0; i < length && at < total; ++i, ++at) {
            const double envelope = std::sin(std::numbers::pi * double(i) / double(length));
            const double t = double(at) / sampleRate;
            const double voice = 0.6 * std::sin(2 * std::numbers::pi * 160 * t) + 0.3 * std::sin(2 * std::numbers::pi * 320 * t)
                + 0.1 * std::sin(2 * std::numbers::pi * 480 * t);
            const auto sample = qint16(std::lround(32767 * loudness * envelope * voice));
            pcm.append(char(sample & 0xff));
            pcm.append(char((sample >> 8) & 0xff));
        }
    }
    return pcm;
}

// The event loop turned for that long: what is measured here is real time.
void turnFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Asks the window manager to minimise the window, as its title bar's button does (ICCCM's WM_CHANGE_STATE).
void minimise(const quorvel::test::XScreenReader &screen, xcb_window_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = screen.atom("WM_CHANGE_STATE");
    event.data.data32[0] = 3; // IconicState
    xcb_send_event(screen.connection(), 0, screen.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, reinterpret_cast<const char *>(&event));
    xcb_flush(screen.connection());
}

struct Counted
{
    double percent;
    double framesPerSecond;
};

// The running app asked for its meeting shortcut's action, as a bound command does.
bool askForMeeting(quorvel::test::AppLaunch &launch, const QString &app)
{
    QProcess command;
    command.setProcessEnvironment(launch.app().processEnvironment());
    command.start(app, {QStringLiteral("--action"), QStringLiteral("meeting")});
    return command.waitForFinished(30000) && command.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    quorvel::test::isolateFromTheDesktop();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::optional<int> seconds = quorvel::bench::appUnderBenchmark(argv[0], "seconds counted", 30, 3);
    if (!seconds)
        return 2;
    const QString app = QCoreApplication::arguments().at(1);
    quorvel::test::BackendDouble backend;
    quorvel::test::AppLaunch launch(quorvel::test::AppLaunch::Display::WindowManaged);
    if (!launch.problem().isEmpty() || !walk_accounts::stageUsedAccount(launch, backend, 30, 30) || !launch.giveSoundServer()) {
        std::fprintf(stderr, "%s\n", qPrintable(launch.problem()));
        return 2;
    }
    {
        // The meeting starts at once: its primer and the recording consent were seen on an earlier day.
        QSettings preferences(launch.homeFile(QStringLiteral("xdg_config_home/Quorvel/preferences.conf")), QSettings::IniFormat);
        preferences.setValue(QStringLiteral("hasSeenSystemAudioPrimer"), true);
        preferences.setValue(QStringLiteral("hasAcknowledgedRecordingConsent"), true);
        preferences.sync();
    }
    // The steady tone goes; speech plays as the call's other side (what this computer plays, which the meeting
    // records beside the microphone).
    QProcessEnvironment sound = QProcessEnvironment::systemEnvironment();
    sound.insert(QStringLiteral("PULSE_SERVER"), launch.soundServer()->address());
    QProcess unload;
    unload.setProcessEnvironment(sound);
    unload.start(QStringLiteral("pactl"), {QStringLiteral("unload-module"), QStringLiteral("module-sine")});
    unload.waitForFinished(10000);
    QProcess speech;
    speech.setProcessEnvironment(sound);
    speech.start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("--device=testsink"),
                                           QStringLiteral("--format=s16le"), QStringLiteral("--rate=48000"),
                                           QStringLiteral("--channels=1")});
    if (!speech.waitForStarted(10000)) {
        std::fprintf(stderr, "pacat could not play into the sound server\n");
        return 2;
    }
    const int settleSeconds = 8;
    speech.write(speechLike(settleSeconds * 2 + *seconds * 2 + 30));

    // The basic loop reports each frame it rendered: the frames of the counted span are counted from the log.
    launch.setEnvironment(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop=true"));
    if (!launch.start({})) {
        std::fprintf(stderr, "%s\n", qPrintable(launch.problem()));
        return 2;
    }
    // The main window shown and drawn, then the meeting.
    turnFor(settleSeconds * 1000);
    if (!askForMeeting(launch, app)) {
        std::fprintf(stderr, "the meeting could not be asked for\n");
        launch.stop();
        return 2;
    }
    turnFor(settleSeconds * 1000);
    const QString output = launch.output();
    const quorvel::test::XScreenReader screen(launch.display());
    QStringList missing;
    for (const char *title : {"Dashboard", "Capture island", "Meeting companion"}) {
        if (screen.windowTitled(title) == XCB_WINDOW_NONE)
            missing << QString::fromLatin1(title);
    }
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "not shown: %s\n%s\n", qPrintable(missing.join(QStringLiteral(", "))), qPrintable(output.right(3000)));
        launch.stop();
        return 2;
    }

    // The app's share of a core and its frames over the counted seconds.
    const auto count = [&] {
        const qsizetype framesBefore = launch.output().count(QStringLiteral("frame rendered"));
        const double before = quorvel::test::processCpuSeconds(launch.pid());
        QElapsedTimer counted;
        counted.start();
        turnFor(*seconds * 1000);
        const double used = quorvel::test::processCpuSeconds(launch.pid()) - before;
        const double elapsed = double(counted.elapsed()) / 1000.0;
        return Counted{before < 0 ? -1 : 100.0 * used / elapsed,
                       double(launch.output().count(QStringLiteral("frame rendered")) - framesBefore) / elapsed};
    };
    const Counted shown = count();
    minimise(screen, screen.windowTitled("Dashboard"));
    turnFor(2000);
    const Counted minimised = count();

    askForMeeting(launch, app);
    turnFor(2000);
    launch.stop();
    speech.kill();
    speech.waitForFinished(5000);
    if (shown.percent < 0 || minimised.percent < 0 || launch.app().exitStatus() == QProcess::CrashExit) {
        std::fprintf(stderr, "the app was not there to count\n%s\n", qPrintable(output.right(3000)));
        return 2;
    }
    const double worst = std::max(shown.percent, minimised.percent);
    std::printf("the main window shown: %.1f %% of a core, %.1f frames a second in all windows\n", shown.percent,
                shown.framesPerSecond);
    std::printf("the main window minimised: %.1f %% of a core, %.1f frames a second in all windows\n", minimised.percent,
                minimised.framesPerSecond);
    std::printf("a meeting with a speech-like level in the island, the companion and the main window: %.1f %% of a core "
                "at most, over %d s each way (budget %.0f %%): %s\n",
                worst, *seconds, budgetPercent, worst <= budgetPercent ? "within" : "OVER");
    return worst <= budgetPercent ? 0 : 3;
}
