/*
 * Starts the watch program once and talks to it through its standard input, one text line per
 * message. The pipe carries the news of helper runs and of the quit, and its closing tells the
 * watch that the app is gone. The functions share one process pointer and do nothing while no
 * watch runs.
 */
#include "processes/ChildRunWatch.h"

#include "processes/ChildRun.h"
#include "processes/ChildRunFile.h"
#include "support/Logger.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Never destroyed: a QProcess that goes kills its program, and the watch must outlive the app.
QProcess *&watch()
{
    static QProcess *process = nullptr;
    return process;
}

} // namespace

bool ChildRunWatch::start()
{
    return start(QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(programName), ChildRunFile::standardPath());
}

bool ChildRunWatch::start(const QString &program, const QString &runFile)
{
    // The pointer stays set once a start was tried, so a later call answers true without starting
    // another.
    if (watch())
        return true;
    if (!QFileInfo(program).isExecutable()) {
        Logger(u"ChildRuns"_s).warning(u"⚠️", u"No %1 beside the app: a kill of the app leaves its jobs' tools to the next start"_s
                                                  .arg(QString::fromLatin1(programName)));
        return false;
    }
    auto *process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // If the app itself was started within a child run, the watch would inherit that run's marker
    // and be ended as part of it.
    environment.remove(QString::fromLatin1(ChildRun::markerVariable));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // A failed launch may show only after start() has answered true, so it is reported here.
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Logger(u"ChildRuns"_s).warning(u"⚠️", u"The run watch did not start: "_s + process->errorString());
    });
    // The program expects exactly these two arguments in this order, the app's pid and then the
    // run file.
    process->start(program, {QString::number(QCoreApplication::applicationPid()), runFile});
    watch() = process;
    return true;
}

void ChildRunWatch::quitting()
{
    if (QProcess *process = watch(); process && process->state() == QProcess::Running) {
        process->write(quittingLine);
        // The line must leave before the app goes on quitting, so this waits for it, up to a
        // second.
        process->waitForBytesWritten(1000);
    }
}

QByteArray ChildRunWatch::followLine(const ChildRun &run)
{
    // Marker "ab12" with pid 4321 gives "follow ab12 4321". The watch splits at spaces and wants
    // exactly three words, so a marker must not contain one.
    return "follow " + run.marker.toLatin1() + ' ' + QByteArray::number(run.pid) + '\n';
}

QByteArray ChildRunWatch::forgetLine(const QString &marker)
{
    return "forget " + marker.toLatin1() + '\n';
}

void ChildRunWatch::follow(const ChildRun &run)
{
    // Written by the event loop as the pipe takes it: nothing here waits.
    if (QProcess *process = watch(); process && process->state() != QProcess::NotRunning && !run.marker.isEmpty())
        process->write(followLine(run));
}

void ChildRunWatch::forget(const QString &marker)
{
    // Without this line the watch would still look for the run's processes when the app dies.
    if (QProcess *process = watch(); process && process->state() != QProcess::NotRunning && !marker.isEmpty())
        process->write(forgetLine(marker));
}

} // namespace quorvel
