// The run watch (see ChildRunWatch.h): "tuvo-child-run-watch <app pid> <run file>", its standard input a pipe
// the app holds. Waits for the app to die, then ends what the app's rows still have alive and exits.
#include "processes/ChildRun.h"
#include "processes/ChildRunFile.h"
#include "processes/ChildRunStop.h"
#include "support/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace quorvel;

namespace {

// Reads until the app's end of the pipe closes; answers whether the app said it was quitting.
bool waitForTheApp()
{
    bool quitting = false;
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0) {
            quitting = quitting || std::memchr(buffer, 'q', size_t(got)) != nullptr;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return quitting;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    // Out of the app's session and group: the terminal's Ctrl+C or a signal to the app's group is not for it.
    ::setsid();
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    const qint64 appPid = QByteArray(argv[1]).toLongLong();
    const QString runFile = QString::fromLocal8Bit(argv[2]);
    const bool quitting = waitForTheApp();

    QCoreApplication app(argc, argv);
    QList<ChildRun> runs;
    for (const ChildRunFile::Entry &entry : ChildRunFile(runFile).entries())
        if (entry.appPid == appPid && entry.run.isAlive())
            runs.append(entry.run);
    if (runs.isEmpty())
        return 0;
    if (quitting) {
        // The app was ending them and did not live to finish: no more waiting.
        for (int pass = 0; pass < 3; ++pass)
            for (const ChildRun &run : std::as_const(runs))
                run.signalAll(SIGKILL);
        return 0;
    }
    std::vector<std::unique_ptr<ChildRunStop>> stops;
    int left = int(runs.size());
    for (const ChildRun &run : std::as_const(runs)) {
        stops.push_back(std::make_unique<ChildRunStop>(run, Clock::system()));
        QObject::connect(stops.back().get(), &ChildRunStop::over, &app, [&left] {
            if (--left == 0)
                QCoreApplication::quit();
        });
        stops.back()->stop();
    }
    return QCoreApplication::exec();
}
