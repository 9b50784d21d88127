/*
 * Keeps `showing` as a delayed copy of the voice's capturing value: setVoice() and
 * capturingChanged both start a one-shot timer, and recheck() publishes whatever it reads when
 * that timer fires.
 */
#include "LiveCaptureSlotState.h"

#include "LiveCaptureState.h"

#include "support/Clock.h"

namespace quorvel {

LiveCaptureSlotState::LiveCaptureSlotState(QObject *parent)
    : QObject(parent)
{
}

LiveCaptureSlotState::~LiveCaptureSlotState() = default;

void LiveCaptureSlotState::setVoice(LiveCaptureState *voice)
{
    if (voice == m_voice)
        return;
    if (m_voice)
        disconnect(m_voice, nullptr, this, nullptr);
    m_voice = voice;
    // Timers started for the previous voice are not kept; a new voice gets its own below.
    m_rechecks.clear();
    if (m_voice) {
        connect(m_voice, &LiveCaptureState::capturingChanged, this, &LiveCaptureSlotState::scheduleRecheck);
        scheduleRecheck();
    }
    Q_EMIT voiceChanged();
}

void LiveCaptureSlotState::scheduleRecheck()
{
    // Fired timers are dropped here, never inside their own callback.
    m_rechecks.remove_if([](const std::unique_ptr<ClockTimer> &timer) { return !timer->isActive(); });
    m_rechecks.push_back(m_voice->clock().singleShot(recheckDelay, [this] { recheck(); }));
}

void LiveCaptureSlotState::recheck()
{
    // A voice destroyed during the delay reads as null through the QPointer, which counts as not
    // capturing.
    const bool capturing = m_voice && m_voice->capturing();
    if (capturing == m_showing)
        return;
    m_showing = capturing;
    Q_EMIT showingChanged();
}

} // namespace quorvel
