/*
 * Runs a list of lettered scenarios one after another, each in its own subfolder of a temporary
 * run folder, and gathers their lines in one log. A scenario that throws stops the series, while a
 * failed check is merely counted. The folder is then removed, and a summary based on the failure
 * count ends the report. The launch path queues this on the event loop and passes the finished
 * lines to the report writer, which quits the app.
 */
#include "UploadQueueProbe.h"

#include "UploadQueueProbeSections.h"

#include "capture/CaptureUploadFailure.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/UuidText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtCore/QUuid>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

Log::Log()
    : m_report(QString::fromUtf16(consoleTag))
{
}

void Log::say(const QString &line)
{
    m_report.log(line);
}

void Log::check(bool condition, const QString &label)
{
    if (!condition)
        ++failures;
    say((condition ? u"PASS  "_s : u"FAIL  "_s) + label);
}

void Log::skip(const QString &reason)
{
    say(u"SKIP  "_s + reason);
}

Plan standardPlan()
{
    Plan plan;
    // The order here is the run order, and the letter also names the section's subfolder. The
    // lambdas for D, G and M bind an extra source argument, so that they fit the common signature.
    plan.sections = {
        {u'A', &sectionA},
        {u'B', &sectionB},
        {u'C', &sectionC},
        {u'D', [](QString folder, Log *log, Clock *clock) { return sectionD(std::move(folder), log, clock, NetworkSource::system()); }},
        {u'E', &sectionE},
        {u'F', &sectionF},
        {u'G', [](QString folder, Log *log, Clock *clock) { return sectionG(std::move(folder), log, clock, AppQueueSource::system()); }},
        {u'I', &sectionI},
        {u'J', &sectionJ},
        {u'K', &sectionK},
        {u'L', &sectionL},
        {u'M', [](QString folder, Log *log, Clock *clock) { return sectionM(std::move(folder), log, clock, NetworkSource::system()); }},
        {u'N', &sectionN},
    };
    // H is missing from the list because it runs here, after the others and with the log alone.
    plan.closing = &sectionH;
    return plan;
}

QString newRunFolder()
{
    return QDir(QDir::tempPath()).filePath(u"upload-queue-probe-"_s + lowerText(QUuid::createUuid()));
}

QCoro::Task<QStringList> run(Plan plan, QString runFolder, Clock *clock)
{
    Log log;
    // The fixtures are this user's alone while the run lasts.
    const QByteArray nativeFolder = QFile::encodeName(runFolder);
    ::mkdir(nativeFolder.constData(), 0700);

    bool threw = false;
    // The plan is held by value in the coroutine's frame, so the section functions outlive their
    // own suspended tasks. as_const keeps the loop from detaching the list.
    for (const Section &section : std::as_const(plan.sections)) {
        std::exception_ptr failure;
        try {
            QCoro::Task<> running = section.run(QDir(runFolder).filePath(QString(section.letter)), &log, clock);
            co_await std::move(running);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            threw = true;
            // Counted like a failed check, so the summary reads FAIL even when every check before
            // the throw had passed.
            ++log.failures;
            log.say(u"FAIL  probe setup threw: "_s + CaptureUploadFailure::describe(failure));
            break;
        }
    }
    if (!threw && plan.closing)
        plan.closing(log);

    // The throw above leaves only the loop, so the folder is removed in that case too.
    QDir(runFolder).removeRecursively();
    // With two failures counted, the last line reads "RESULT FAIL (2 failed)". Skipped checks do
    // not alter it.
    log.say(log.failures == 0 ? u"RESULT PASS"_s : u"RESULT FAIL (%1 failed)"_s.arg(log.failures));
    co_return log.lines();
}

namespace {

QCoro::Task<> runAndReport()
{
    QCoro::Task<QStringList> probe = run(standardPlan(), newRunFolder(), &Clock::system());
    const QStringList lines = co_await std::move(probe);
    quitAfterReport(lines, QString::fromUtf16(reportFileName));
}

} // namespace

void runIfRequested(const QStringList &arguments)
{
    if (!hasLaunchSwitch(arguments, QString::fromUtf16(launchSwitch)))
        return;
    // From the event loop, once start-up has returned: the app's own services run beside the probe.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [] { fireAndForget(runAndReport(), u"UploadQueueProbe"_s); });
}

} // namespace quorvel::UploadQueueProbe
