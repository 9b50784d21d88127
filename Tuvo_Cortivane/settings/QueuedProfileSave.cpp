/*
 * Runs submitted values through one save coroutine at a time and turns the outcome into an
 * indicator state. `submit` parks the value in a shared queue and starts `drain` unless one is
 * already running; `drain` loops until nothing waits, then reports through `finished`. The
 * coroutine shares ownership of the queue and watches the page's object through a QPointer, so
 * saving goes on after that object is gone.
 */
#include "QueuedProfileSave.h"

#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/QuorvelError.h"


using namespace Qt::StringLiterals;

namespace quorvel {

struct QueuedProfileSave::Queue
{
    SaveAction save;
    std::optional<QVariant> waiting;
    std::optional<QVariant> inFlight;
    bool running = false;
};

QueuedProfileSave::QueuedProfileSave(SaveAction save, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_queue(std::make_shared<Queue>())
    , m_clock(clock)
{
    m_queue->save = std::move(save);
}

QueuedProfileSave::~QueuedProfileSave() = default;

void QueuedProfileSave::submit(QVariant value)
{
    m_queue->waiting = std::move(value);
    Q_EMIT pendingChanged();
    if (!m_queue->running)
        fireAndForget(drain(m_queue, this), u"QueuedProfileSave.save"_s);
}

std::optional<QVariant> QueuedProfileSave::pending() const
{
    return m_queue->waiting ? m_queue->waiting : m_queue->inFlight;
}

QCoro::Task<> QueuedProfileSave::drain(std::shared_ptr<Queue> queue, QPointer<QueuedProfileSave> owner)
{
    queue->running = true;
    while (queue->waiting) {
        // Taking the value out empties the waiting slot, so a submit during the save can fill it
        // for the next round: with A in flight, B and then C leave only C, which is saved after A.
        queue->inFlight = std::exchange(queue->waiting, std::nullopt);
        if (owner) {
            owner->m_savedTimer.reset();
            owner->setSaveState(SaveState::saving());
        }
        std::exception_ptr failure;
        try {
            QCoro::Task<> save = queue->save(*queue->inFlight);
            co_await std::move(save);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            queue->waiting.reset();
            queue->inFlight.reset();
            queue->running = false;
            if (owner)
                owner->finished(describeError(failure));
            co_return;
        }
    }
    queue->inFlight.reset();
    // Cleared before `finished` emits, so a slot that submits again starts a new drain instead of
    // leaving its value waiting with none running.
    queue->running = false;
    if (owner)
        owner->finished(std::nullopt);
}

void QueuedProfileSave::finished(const std::optional<QString> &failure)
{
    Q_EMIT pendingChanged();
    if (failure) {
        setSaveState(SaveState::error(*failure));
        return;
    }
    setSaveState(SaveState::saved());
    m_savedTimer = m_clock.singleShot(savedShownFor, [this] {
        if (m_saveState.kind == SaveState::Kind::saved)
            setSaveState(SaveState::idle());
    });
}

void QueuedProfileSave::setSaveState(SaveState state)
{
    if (state == m_saveState)
        return;
    m_saveState = std::move(state);
    Q_EMIT stateChanged();
}

} // namespace quorvel
