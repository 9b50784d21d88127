#include "DictationTrial.h"

#include "dictation/DictationCoordinator.h"
#include "support/Clock.h"

#include <QtCore/QPointer>

#include <cmath>

namespace quorvel {

const QString DictationTrial::sampleSentence =
    QStringLiteral("Thursday at 4 works for me. Remind me to send the deck before then.");

namespace {

// The hook this try-out puts into the coordinator; its type lets a try-out recognise its own hook.
struct TrialSinkHook
{
    QPointer<DictationTrial> trial;
    std::function<void(const QString &)> deliver;
    void operator()(const QString &text) const
    {
        if (trial)
            deliver(text);
    }
};

} // namespace

DictationTrial::DictationTrial(DictationCoordinator &coordinator, Clock &clock, std::optional<QString> demoState,
                               QObject *parent)
    : QObject(parent), m_coordinator(coordinator), m_clock(clock), m_demoState(std::move(demoState))
{
}

DictationTrial::~DictationTrial()
{
    deactivate();
}

void DictationTrial::activate()
{
    if (m_active)
        return;
    m_active = true;
    if (m_demoState == QStringLiteral("listening")) {
        apply(DictationTrialEvent::listening(3));
        return;
    }
    if (m_demoState == QStringLiteral("transcribing")) {
        apply(DictationTrialEvent::transcribing());
        return;
    }
    if (m_demoState == QStringLiteral("inserted")) {
        apply(DictationTrialEvent::delivered(sampleSentence));
        return;
    }
    QPointer<DictationTrial> self(this);
    m_coordinator.trialSink = TrialSinkHook{self, [self](const QString &text) {
                                                self->apply(DictationTrialEvent::delivered(text));
                                            }};
    m_phaseConnection = connect(&m_coordinator, &DictationCoordinator::phaseChanged, this,
                                &DictationTrial::followCoordinatorPhase);
    followCoordinatorPhase();
}

void DictationTrial::deactivate()
{
    disconnect(m_phaseConnection);
    m_secondsTimer.reset();
    // Another try-out may have taken the sink since; clearing it would send its practice words to the
    // front window.
    if (m_active && ownsSink()) {
        // A practice take still recording or on its way would land in the front window once the sink is gone.
        const DictationCoordinator::Phase phase = m_coordinator.phase();
        if (phase == DictationCoordinator::Phase::listening || phase == DictationCoordinator::Phase::transcribing)
            m_coordinator.cancel();
        m_coordinator.trialSink = nullptr;
    }
    m_active = false;
}

bool DictationTrial::ownsSink() const
{
    const auto *hook = m_coordinator.trialSink.target<TrialSinkHook>();
    return hook && hook->trial == this;
}

void DictationTrial::startFromButton()
{
    if (DictationCoordinator::isBusy(m_coordinator.phase()))
        return;
    m_coordinator.toggle(QStringLiteral("release to insert"));
}

void DictationTrial::followCoordinatorPhase()
{
    using P = DictationCoordinator::Phase;
    const auto listeningNow = [this] {
        return DictationTrialEvent::listening(int(std::trunc(m_coordinator.recordingDuration())));
    };
    const P phase = m_coordinator.phase();
    if (phase != P::listening)
        m_secondsTimer.reset();
    switch (phase) {
    case P::success:
    case P::copiedFallback:
        // The words arrive through the sink.
        return;
    case P::error:
        if (m_coordinator.failure() == DictationCoordinator::Failure::nothingHeard)
            apply(DictationTrialEvent::nothingHeard());
        else
            apply(DictationTrialEvent::failed(m_coordinator.failureMessage()));
        return;
    case P::idle: apply(DictationTrialEvent::coordinatorIdle()); return;
    case P::listening:
        apply(listeningNow());
        // The coordinator announces no change while recording; re-read the seconds so they keep counting.
        if (!m_secondsTimer)
            m_secondsTimer = m_clock.repeating(secondsTick, [this, listeningNow] { apply(listeningNow()); });
        return;
    case P::transcribing:
    case P::inserting: apply(DictationTrialEvent::transcribing()); return;
    }
}

void DictationTrial::apply(const DictationTrialEvent &event)
{
    DictationTrialPhase next = DictationTrialReducer::reduce(m_phase, event);
    if (next == m_phase)
        return;
    m_phase = std::move(next);
    Q_EMIT phaseChanged();
}

} // namespace quorvel
