// Plays the app for the sweep of the helper programs it starts, in a process of its own: it becomes the
// subreaper, starts the run watch and quits through the app's own quit, as the app does. It starts one
// helper of each kind below over the stand-ins in <folder>, and each sequence of helpers (the tool's probes, one
// after the other) over the stand-ins in <folder>/<step>/.local/bin, one held at each of its steps; it prints
// "ready" once each was started. SIGUSR1 quits as Ctrl+Q and the tray's Quit do (QuorvelMacApp::quit); SIGUSR2 as
// closing the main window on a desktop without a tray does; SIGTERM as the desktop's logout does.
//   tuvo-child-programs-child <folder> <run watch> <run file> <step>…
#include "app/QuorvelMacApp.h"
#include "integrations/ClaudeCLI.h"
#include "processes/ChildRunWatch.h"
#include "processes/ChildSubreaper.h"
#include "processes/SignalPipe.h"
#include "readaloud/DesktopScreenTextCapture.h"
#include "secrets/InMemorySecretStore.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <csignal>
#include <cstdio>

using namespace quorvel;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QCoro::Task<> capture(ClaudeCLI *cli, QString program, QStringList arguments)
{
    co_await cli->runCapture(std::move(program), std::move(arguments), std::nullopt, 1h);
}

QCoro::Task<> screenshot(DesktopScreenTextCapture *tool)
{
    co_await tool->capture();
}

QCoro::Task<> probes(ClaudeCLI *cli)
{
    co_await cli->info();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the app's main does, before any thread.
    ChildSubreaper::markOwnEnvironment();
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4)
        return 2;
    const QString folder = arguments.at(1);
    ChildSubreaper::become();
    ChildRunWatch::start(arguments.at(2), arguments.at(3));
    QuorvelMacApp app{QuorvelMacApp::Collaborators{.notifications = NotificationCenter::shared(),
                                                   .trayAvailable = [] { return false; }}};
    app.quitOnTerminationSignals(SignalPipe::shared());
    QObject::connect(&SignalPipe::shared(), &SignalPipe::received, &app, [&app](int signal) {
        if (signal == SIGUSR1)
            app.quit();
        else if (signal == SIGUSR2)
            app.mainWindowClosed();
    });
    SignalPipe::shared().watch(SIGUSR1, false);
    SignalPipe::shared().watch(SIGUSR2, false);

    // Owned as the app owns them: the tool's object is never destroyed (ClaudeCLI::shared()), the capture is a
    // function's static (appScreenTextCapture()).
    auto *secrets = new InMemorySecretStore;
    auto *cli = new ClaudeCLI(
        ClaudeCLI::Context{folder, {}, QProcessEnvironment::systemEnvironment(), secrets, &Clock::system(), folder + u"/git"_s});
    static DesktopScreenTextCapture screenTool({folder + u"/captures"_s, {folder}});

    // Each kind of helper the app starts; a newcomer adds a kind here and its stand-in in the test.
    fireAndForget(capture(cli, folder + u"/claude"_s, {u"--version"_s}), u"version probe"_s);
    fireAndForget(capture(cli, folder + u"/claude"_s, {u"auth"_s, u"status"_s}), u"sign-in probe"_s);
    fireAndForget(capture(cli, cli->git(), {u"status"_s}), u"git"_s);
    fireAndForget(screenshot(&screenTool), u"screenshot tool"_s);
    // Each sequence of helpers, once for each step it is held at: the tool's object is found in that step's home.
    for (const QString &step : arguments.mid(4)) {
        auto *probing = new ClaudeCLI(ClaudeCLI::Context{folder + u'/' + step, {}, QProcessEnvironment::systemEnvironment(),
                                                         secrets, &Clock::system(), folder + u"/git"_s});
        fireAndForget(probes(probing), u"probes held at "_s + step);
    }
    // The test looks for the stand-ins themselves.
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return QCoreApplication::exec();
}
