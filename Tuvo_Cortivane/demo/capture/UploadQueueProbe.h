#pragma once

#include "ProbeFrame.h"

#include <QtCore/QChar>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

class Clock;

// "--probe-upload-queue": lettered scenarios run against private upload queues, stores and uploaders over
// temporary folders and a scripted backend (nothing reaches the real backend, account or pending folder).
// Each check is one line; the report "upload-queue.txt" goes to the snapshots folder and the app quits.
namespace UploadQueueProbe {

inline constexpr auto launchSwitch = u"--probe-upload-queue";
inline constexpr auto reportFileName = u"upload-queue.txt";
// The console tag in front of every line (not in the report file).
inline constexpr auto consoleTag = u"⬆️ [upload-queue-probe] ";

// The report of one run, used on the UI thread only. A FAIL line counts one failure.
class Log
{
public:
    Log();

    // Appends the line and prints it at once behind the console tag.
    void say(const QString &line);
    // "PASS  <label>" or, counting one failure first, "FAIL  <label>".
    void check(bool condition, const QString &label);
    // "SKIP  <reason>"; counts nothing.
    void skip(const QString &reason);

    const QStringList &lines() const { return m_report.lines(); }
    qint64 failures = 0;

private:
    ProbeReport m_report;
};

// One lettered section: given its own folder (the run folder plus its letter, not created yet), the log and
// the clock every wait and scripted pause goes through. Throws only while laying out its fixtures.
using SectionRun = std::function<QCoro::Task<>(QString folder, Log *log, Clock *clock)>;

struct Section
{
    QChar letter;
    SectionRun run;
};

// What a run does: the lettered sections in order, then the closing section (log only) when none threw.
struct Plan
{
    QList<Section> sections;
    std::function<void(Log &)> closing;
};

// The sections of this build, in their run order.
Plan standardPlan();

// "<temporary folder>/upload-queue-probe-<lower-case uuid>".
QString newRunFolder();

// Runs the plan inside `runFolder` (made private to this user, removed at the end whatever happened) and
// answers the report's lines, the summary "RESULT PASS" or "RESULT FAIL (n failed)" last. A section that
// throws ends the series with "FAIL  probe setup threw: <description>".
QCoro::Task<QStringList> run(Plan plan, QString runFolder, Clock *clock);

// Starts the probe from the event loop when the switch is among the arguments; the report is written and
// the app quits at its end. Without the switch nothing happens.
void runIfRequested(const QStringList &arguments);

} // namespace UploadQueueProbe

} // namespace quorvel
