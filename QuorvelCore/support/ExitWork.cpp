/*
 * Counts running work as numbered holds and lets the end of the process wait until none is left or
 * a time bound passes. hold() and track() put an entry in one map, and releasing or destroying the
 * Hold takes it out; both changes emit pendingChanged, which wakes finish(). finish() first turns
 * the registered steps into tracked work, then sleeps on that signal, and keeps its result for
 * further callers.
 */
#include "support/ExitWork.h"

#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/SignalWake.h"

#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
Logger exitLog()
{
    return Logger(u"Exit"_s);
}
} // namespace

QString ExitWork::toString(Kind kind)
{
    switch (kind) {
    case Kind::notePage: return u"note page save"_s;
    case Kind::recording: return u"recording"_s;
    case Kind::upload: return u"upload"_s;
    case Kind::codingJob: return u"coding job"_s;
    case Kind::analytics: return u"analytics batch"_s;
    case Kind::dictionary: return u"dictionary save"_s;
    case Kind::helperProgram: return u"helper program"_s;
    case Kind::signIn: return u"sign-in kept in the keyring"_s;
    }
    return {};
}

ExitWork::Hold::Hold(ExitWork *owner, quint64 id)
    : m_owner(owner)
    , m_id(id)
{
}

// Leaves the source with id 0, so of the two only the new Hold can remove the entry.
ExitWork::Hold::Hold(Hold &&other) noexcept
    : m_owner(std::move(other.m_owner))
    , m_id(std::exchange(other.m_id, 0))
{
}

ExitWork::Hold &ExitWork::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        // Work held so far is let go before the other's is taken over; the self check keeps a
        // self-move from dropping its own entry.
        release();
        m_owner = std::move(other.m_owner);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

ExitWork::Hold::~Hold()
{
    release();
}

void ExitWork::Hold::release()
{
    // Zeroing the id first makes a second release do nothing, and m_owner reads null once the
    // ExitWork is gone.
    if (const quint64 id = std::exchange(m_id, 0); id != 0 && m_owner)
        m_owner->releaseHold(id);
}

ExitWork::ExitWork(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

ExitWork::~ExitWork() = default;

ExitWork &ExitWork::shared()
{
    static auto *work = new ExitWork(Clock::system());
    return *work;
}

ExitWork::Hold ExitWork::hold(Kind kind)
{
    // Counting starts at 1, because id 0 marks an empty Hold.
    const quint64 id = ++m_nextId;
    m_holds.insert(id, kind);
    Q_EMIT pendingChanged();
    return Hold(this, id);
}

void ExitWork::releaseHold(quint64 id)
{
    if (m_holds.remove(id) > 0)
        Q_EMIT pendingChanged();
}

QCoro::Task<> ExitWork::runHeld(Hold hold, QCoro::Task<> task, QString tag)
{
    // What the task throws is caught and logged in here, so a failed task reaches the release
    // below as well.
    co_await detail::awaitAndLogEscapes(std::move(task), std::move(tag));
    hold.release();
}

void ExitWork::track(Kind kind, QCoro::Task<> task, QString tag)
{
    [[maybe_unused]] auto running = runHeld(hold(kind), std::move(task), std::move(tag));
}

quint64 ExitWork::addStep(QObject *context, Kind kind, std::function<QCoro::Task<>()> step)
{
    const quint64 id = ++m_nextId;
    // hadContext tells a step added without a context, which still runs, from one whose context
    // has died: both show a null QPointer.
    m_steps.append(Step{id, QPointer<QObject>(context), context != nullptr, kind, std::move(step)});
    return id;
}

void ExitWork::removeStep(quint64 id)
{
    m_steps.removeIf([id](const Step &step) { return step.id == id; });
}

QMap<ExitWork::Kind, int> ExitWork::pending() const
{
    QMap<Kind, int> counts;
    for (const Kind kind : m_holds)
        ++counts[kind];
    return counts;
}

QCoro::Task<QMap<ExitWork::Kind, int>> ExitWork::finish(Clock::Duration bound)
{
    const QPointer<ExitWork> self(this);
    // Later callers start nothing: they wait for the first call's result, or get it at once when
    // it is already stored.
    if (m_finishing) {
        while (self && !m_cutShort)
            co_await SignalWake(this, &ExitWork::finished);
        co_return self ? *m_cutShort : QMap<Kind, int>();
    }
    m_finishing = true;
    // Steps run in the order they were added; each holds the exit until it ends.
    const QList<Step> steps = std::exchange(m_steps, {});
    // The steps were moved into this coroutine's frame, so a step that calls addStep or removeStep
    // doesn't disturb the loop, and the callables live as long as the wait.
    for (const Step &step : steps) {
        if (step.hadContext && !step.context)
            continue;
        track(step.kind, step.run(), u"Exit."_s + toString(step.kind));
    }
    bool timedOut = false;
    const std::unique_ptr<ClockTimer> deadline = m_clock.singleShot(bound, [this, &timedOut] {
        timedOut = true;
        // The loop below sleeps on this signal; setting the flag alone would not wake it while a
        // hold stays open.
        Q_EMIT pendingChanged();
    });
    while (self && !m_holds.isEmpty() && !timedOut)
        co_await SignalWake(this, &ExitWork::pendingChanged);
    if (!self)
        co_return {};
    const QMap<Kind, int> cut = pending();
    if (!cut.isEmpty()) {
        QStringList parts;
        // The map is ordered by Kind, so two uploads and one recording read "1 recording, 2
        // upload".
        for (auto it = cut.cbegin(); it != cut.cend(); ++it)
            parts.append(QString::number(it.value()) + u' ' + toString(it.key()));
        exitLog().warning(u"⏱️", u"Ending with unfinished work after %1 s: "_s.arg(double(bound.count()) / 1000.0) +
                                     parts.join(u", "_s));
    } else {
        exitLog().info(u"👋", u"Every piece of work finished; ending"_s);
    }
    // Stored before finished() goes out, because waiting callers test it when they wake.
    m_cutShort = cut;
    Q_EMIT finished();
    co_return cut;
}

} // namespace quorvel
