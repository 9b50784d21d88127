#pragma once

#include "processes/ChildRun.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

class QProcess;

namespace quorvel {

class ChildRunStop;
class Clock;

// The app's helper programs alive now (probes of the claude tool, git, screenshot tools), each a child run
// that the run watch follows while anything of it lives, so a kill of the app still ends it. A run whose
// program exited, ran past its limit or flooded, or whose owner dropped it, is ended here with all it
// started: terminate now, kill ChildRunStop::helperKillAfter later. At quit every one still alive is ended
// that way, and the process waits for it (a step of ExitWork). Once that step has begun the registry is
// closed: ChildProgram starts nothing more, and every sequence of children asks isClosed() before its next
// step, so nothing starts after the quit counted what it waits for. User-interface thread only.
class ChildPrograms : public QObject
{
    Q_OBJECT
public:
    explicit ChildPrograms(Clock &clock, QObject *parent = nullptr);
    ~ChildPrograms() override;
    // Over the system clock; its quit step is one of the process's ExitWork.
    static ChildPrograms &shared();

    // From the program's start (its pid known) until end().
    void follow(const ChildRun &run, const QString &name);
    // Ends what is left of the run in the background and forgets it once nothing of it lives. `orphan`, the
    // program's QProcess its owner let go, is deleted once its program is reaped.
    void end(const ChildRun &run, QProcess *orphan = nullptr);
    // Closes the registry, ends every run followed now and returns once nothing of them lives; then ends the
    // strays that came back to the app from them (ChildSubreaper::strays) and waits for them, bounded.
    QCoro::Task<> endAll();
    // No new program may start: the quit has begun.
    bool isClosed() const { return m_closed; }
    void close() { m_closed = true; }
    // Runs followed or still ending.
    int count() const { return int(m_runs.size()); }

Q_SIGNALS:
    void runEnded(const QString &marker);

private:
    struct Entry
    {
        ChildRun run;
        QString name;
        QPointer<ChildRunStop> stop;
    };
    void over(const QString &marker);
    QCoro::Task<> endStrays();
    static void deleteWhenReaped(QProcess *process);

    Clock &m_clock;
    QHash<QString, Entry> m_runs;
    bool m_closed = false;
};

} // namespace quorvel
