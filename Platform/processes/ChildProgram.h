#pragma once

#include "processes/ChildRun.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QProcess;

namespace quorvel {

class ChildPrograms;
class Clock;
class ClockTimer;

// Waits for a QProcess's exec without blocking the thread: none once it runs, else why it did not start in
// Qt's words. A child still starting after `limit` is killed and counts as not started ("Process operation
// timed out"); it has ended when this returns.
QCoro::Task<std::optional<QString>> awaitChildStart(QPointer<QProcess> process, Clock &clock, std::chrono::milliseconds limit);
// Until the process has exited (at once when it is not running or gone).
QCoro::Task<> awaitChildExit(QPointer<QProcess> process);

// One helper program the app starts and reads to its end (a probe of the claude tool, git, a screenshot
// tool). It is a child run (a process group of its own, the death signal, default signal dispositions)
// that ChildPrograms follows while anything of it lives. What it writes is read as it comes and kept up to
// its bounds: a program that writes more is ended at once and named in the log, and its reader gets what
// was kept, as after its limit. When the program exits, floods or runs past its limit, and when this
// object goes, what is left of the run (the program and what it started) is ended by ChildPrograms:
// terminate, then kill.
class ChildProgram : public QObject
{
    Q_OBJECT
public:
    struct Bounds
    {
        // Bytes kept of standard output and of standard error; 0 sends the stream to the null device.
        qsizetype output = 0;
        qsizetype errors = 0;
    };

    struct Result
    {
        QByteArray output;
        QByteArray errors;
        int exitCode = 0;
        // Ended by a signal (its limit, a flood, a stop) rather than by its own exit.
        bool crashed = false;
        bool flooded = false;
        bool timedOut = false;
    };

    // `name` is what the log calls it ("claude --version", "git", "maim"): never user text.
    ChildProgram(QString name, Bounds bounds, Clock &clock, ChildPrograms &programs, QObject *parent = nullptr);
    ~ChildProgram() override;

    // Program, arguments, environment and working folder are set on it before start().
    QProcess &process() { return *m_process; }
    // Starts it; none once it runs, else why it did not (see awaitChildStart). Once the registry is closed
    // (the quit has begun) nothing starts: the answer is notStartedWhileQuitting.
    static inline const QString notStartedWhileQuitting = QStringLiteral("Tuvo is quitting");
    QCoro::Task<std::optional<QString>> start(std::chrono::milliseconds startLimit);
    // Until it has exited; a limit ends it once passed. What it started is being ended when this returns.
    QCoro::Task<Result> finish(std::optional<std::chrono::milliseconds> limit);
    // Ends it now with all it started (a cancel); finish() then returns.
    void end();
    bool isRunning() const;
    const ChildRun &run() const { return m_run; }

private:
    void read(bool errors);

    QString m_name;
    Bounds m_bounds;
    Clock &m_clock;
    ChildPrograms &m_programs;
    QProcess *m_process;
    ChildRun m_run;
    Result m_result;
    bool m_outputFlooded = false;
    bool m_errorsFlooded = false;
    bool m_ended = false;
};

} // namespace quorvel
