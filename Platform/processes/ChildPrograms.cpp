#include "processes/ChildPrograms.h"

#include "processes/ChildRunStop.h"
#include "processes/ChildRunWatch.h"
#include "processes/ChildSubreaper.h"
#include "support/Clock.h"
#include "support/ExitWork.h"
#include "support/SignalWake.h"

#include <QtCore/QProcess>

#include <csignal>

namespace quorvel {

ChildPrograms::ChildPrograms(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

ChildPrograms::~ChildPrograms()
{
    // Nobody is left to finish the stops: what still lives is killed now.
    for (const Entry &entry : std::as_const(m_runs))
        entry.run.signalAll(SIGKILL);
}

ChildPrograms &ChildPrograms::shared()
{
    static ChildPrograms *const programs = [] {
        auto *made = new ChildPrograms(Clock::system());
        // First asked for during the quit: its step would never run, and nothing may start any more.
        if (ExitWork::shared().isFinishing())
            made->close();
        ExitWork::shared().addStep(made, ExitWork::Kind::helperProgram, [made] { return made->endAll(); });
        return made;
    }();
    return *programs;
}

void ChildPrograms::follow(const ChildRun &run, const QString &name)
{
    if (run.marker.isEmpty() || m_runs.contains(run.marker))
        return;
    m_runs.insert(run.marker, Entry{run, name, nullptr});
    ChildRunWatch::follow(run);
}

void ChildPrograms::end(const ChildRun &run, QProcess *orphan)
{
    if (orphan)
        deleteWhenReaped(orphan);
    if (run.marker.isEmpty())
        return;
    auto found = m_runs.find(run.marker);
    if (found == m_runs.end())
        found = m_runs.insert(run.marker, Entry{run, QString(), nullptr});
    if (found->stop) {
        found->stop->stop();
        return;
    }
    auto *stop = new ChildRunStop(found->run, m_clock, ChildRunStop::Ending::terminate, this);
    found->stop = stop;
    const QString marker = run.marker;
    connect(stop, &ChildRunStop::over, this, [this, marker] { over(marker); });
    // May be over at once (nothing was left): `found` is not used after this.
    stop->stop();
}

void ChildPrograms::over(const QString &marker)
{
    const auto found = m_runs.find(marker);
    if (found == m_runs.end())
        return;
    // Emitted from inside the stop's own timer: it goes later.
    if (found->stop)
        found->stop->deleteLater();
    m_runs.erase(found);
    ChildRunWatch::forget(marker);
    Q_EMIT runEnded(marker);
}

QCoro::Task<> ChildPrograms::endAll()
{
    const QPointer<ChildPrograms> self(this);
    close();
    for (const qint64 stray : ChildSubreaper::strays())
        ::kill(pid_t(stray), SIGTERM);
    const QList<Entry> entries = m_runs.values();
    for (const Entry &entry : entries)
        if (self && !entry.stop)
            end(entry.run);
    while (self && !m_runs.isEmpty())
        co_await SignalWake(this, &ChildPrograms::runEnded);
    if (self)
        co_await endStrays();
}

QCoro::Task<> ChildPrograms::endStrays()
{
    // The runs' ends reparented more of them here: each is terminated, killed at the helpers' limit, and waited
    // for (bounded: a process the kernel cannot end keeps no quit waiting).
    const QPointer<ChildPrograms> self(this);
    Clock &clock = m_clock;
    const Clock::Duration lookEvery = ChildRunStop::lookEvery;
    const int looksBeforeKill = int(ChildRunStop::helperKillAfter / lookEvery);
    const int looksAfterKill = looksBeforeKill;
    for (int look = 0; look <= looksBeforeKill + looksAfterKill; ++look) {
        const QList<qint64> strays = ChildSubreaper::strays();
        if (strays.isEmpty())
            co_return;
        const int signal = look < looksBeforeKill ? SIGTERM : SIGKILL;
        for (const qint64 stray : strays)
            ::kill(pid_t(stray), signal);
        co_await clock.sleep(lookEvery);
        if (!self)
            co_return;
        ChildSubreaper::reapOrphans();
    }
}

void ChildPrograms::deleteWhenReaped(QProcess *process)
{
    process->disconnect();
    process->setParent(nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // Its destructor would wait for the program on this thread: it goes once the event loop reaped it.
    QObject::connect(process, &QProcess::stateChanged, process, [process](QProcess::ProcessState state) {
        if (state == QProcess::NotRunning)
            process->deleteLater();
    });
}

} // namespace quorvel
