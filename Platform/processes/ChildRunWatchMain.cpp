// The run watch (see ChildRunWatch.h): "tuvo-child-run-watch <app pid> <run file>", its standard input a pipe
// the app holds. Waits for the app to die, then ends what the app's rows and the helpers it still followed
// have alive, and exits.
#include "processes/ChildRun.h"
#include "processes/ChildRunFile.h"
#include "processes/ChildRunStop.h"
#include "processes/ChildRunWatch.h"
#include "support/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QTimer>

#include <cerrno>
#include <csignal>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace quorvel;

namespace {

struct WhatTheAppSaid
{
    bool quitting = false;
    // The helper programs it still followed, by marker.
    QHash<QByteArray, ChildRun> helpers;
};

void take(const QByteArray &line, WhatTheAppSaid &said)
{
    const QList<QByteArray> words = line.split(' ');
    if (line == QByteArray(ChildRunWatch::quittingLine).trimmed())
        said.quitting = true;
    else if (words.size() == 3 && words[0] == "follow" && !words[1].isEmpty())
        said.helpers.insert(words[1], ChildRun{QString::fromLatin1(words[1]), words[2].toLongLong()});
    else if (words.size() == 2 && words[0] == "forget")
        said.helpers.remove(words[1]);
}

// Reads until the app's end of the pipe closes.
WhatTheAppSaid waitForTheApp()
{
    WhatTheAppSaid said;
    QByteArray pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0) {
            pending.append(buffer, qsizetype(got));
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                take(pending.left(end), said);
                pending.remove(0, end + 1);
            }
            // Lines are short: anything longer is not the app's.
            if (pending.size() > 1024)
                pending.clear();
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return said;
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
    const WhatTheAppSaid said = waitForTheApp();
    const bool quitting = said.quitting;

    QCoreApplication app(argc, argv);
    // Jobs' runs are interrupted first; helpers are terminated at once.
    QList<std::pair<ChildRun, ChildRunStop::Ending>> runs;
    for (const ChildRunFile::Entry &entry : ChildRunFile(runFile).entries())
        if (entry.appPid == appPid && entry.run.isAlive())
            runs.append({entry.run, ChildRunStop::Ending::interruptFirst});
    for (const ChildRun &run : said.helpers)
        if (run.isAlive())
            runs.append({run, ChildRunStop::Ending::terminate});
    if (runs.isEmpty())
        return 0;
    if (quitting) {
        // The app was ending them and did not live to finish: no more waiting.
        for (int pass = 0; pass < 3; ++pass)
            for (const auto &[run, ending] : std::as_const(runs))
                run.signalAll(SIGKILL);
        return 0;
    }
    std::vector<std::unique_ptr<ChildRunStop>> stops;
    int left = int(runs.size());
    for (const auto &[run, ending] : std::as_const(runs)) {
        stops.push_back(std::make_unique<ChildRunStop>(run, Clock::system(), ending));
        QObject::connect(stops.back().get(), &ChildRunStop::over, &app, [&left] {
            if (--left == 0)
                QCoreApplication::quit();
        });
        stops.back()->stop();
    }
    return QCoreApplication::exec();
}
