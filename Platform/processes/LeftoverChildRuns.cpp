/*
 * Reads the run file once at start, begins a stop for each run still alive that no other running
 * process holds, and waits for all the stops. Only then do the rows go, the result is stored and
 * done() wakes those waiting in ended().
 */
#include "processes/LeftoverChildRuns.h"

#include "processes/ChildRunStop.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/SignalWake.h"

#include <QtCore/QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {

LeftoverChildRuns::LeftoverChildRuns(ChildRunFile &file, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_file(file)
    , m_clock(clock)
{
}

LeftoverChildRuns &LeftoverChildRuns::shared()
{
    static auto *leftovers = new LeftoverChildRuns(ChildRunFile::shared(), Clock::system());
    return *leftovers;
}

void LeftoverChildRuns::start()
{
    if (m_started)
        return;
    m_started = true;
    // Rows this process had already added would be ended too, since heldByRunningCopy() answers
    // false for its own pid; so start() belongs before the first add().
    fireAndForget(endAll(QPointer(this), m_file.entries()), u"LeftoverChildRuns"_s);
}

QCoro::Task<> LeftoverChildRuns::endAll(QPointer<LeftoverChildRuns> self, QList<ChildRunFile::Entry> rows)
{
    QList<ChildRunFile::Entry> ended;
    std::vector<std::unique_ptr<ChildRunStop>> stops;
    for (const ChildRunFile::Entry &row : rows) {
        // A probe launch beside a running copy leaves that copy's jobs alone.
        if (self->m_file.heldByRunningCopy(row))
            continue;
        const qsizetype alive = row.run.livePids().size();
        if (alive == 0) {
            // Nothing is left to end, so the row goes at once and ended() does not list it.
            self->m_file.remove(row.run.marker);
            continue;
        }
        Logger(u"ChildRuns"_s).warning(u"🧹", u"Ending %1 process(es) of a %2 (%3) the last run of the app left behind"_s
                                                  .arg(alive)
                                                  .arg(row.kind, row.owner));
        ended.append(row);
        stops.push_back(std::make_unique<ChildRunStop>(row.run, self->m_clock));
        // All stops begin before the first wait, so their delays overlap: three stubborn runs get
        // SIGKILL after about 15 s, not 45.
        stops.back()->stop();
    }
    for (const std::unique_ptr<ChildRunStop> &stop : stops)
        co_await stop->waitUntilOver();
    if (!self)
        co_return;
    // Rows stay until their processes are gone, so a crash during the wait leaves them to the next
    // start.
    for (const ChildRunFile::Entry &row : std::as_const(ended))
        self->m_file.remove(row.run.marker);
    // After the removals, because a lock file that a row still names is kept.
    self->m_file.removeUnheldLocks();
    // Stored before the signal, as a woken ended() tests it and would otherwise wait again.
    self->m_ended = ended;
    Q_EMIT self->done();
}

QCoro::Task<QList<ChildRunFile::Entry>> LeftoverChildRuns::ended()
{
    const QPointer<LeftoverChildRuns> self(this);
    while (self && m_started && !m_ended)
        co_await SignalWake(this, &LeftoverChildRuns::done);
    co_return self && m_ended ? *m_ended : QList<ChildRunFile::Entry>();
}

} // namespace quorvel
