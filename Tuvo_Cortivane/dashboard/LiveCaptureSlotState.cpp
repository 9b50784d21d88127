#include "LiveCaptureSlotState.h"

#include "LiveCaptureState.h"

#include "support/Clock.h"

namespace quorvel {

LiveCaptureSlotState::LiveCaptureSlotState(QObject *parent)
    : QObject(parent)
{
}

LiveCaptureSlotState::~LiveCaptureSlotState() = default;

void LiveCaptureSlotState::setCapture(LiveCaptureState *capture)
{
    if (capture == m_capture)
        return;
    if (m_capture)
        disconnect(m_capture, nullptr, this, nullptr);
    m_capture = capture;
    m_rechecks.clear();
    if (m_capture) {
        connect(m_capture, &LiveCaptureState::capturingChanged, this, &LiveCaptureSlotState::scheduleRecheck);
        scheduleRecheck();
    }
    Q_EMIT captureChanged();
}

void LiveCaptureSlotState::scheduleRecheck()
{
    // Fired timers are dropped here, never inside their own callback.
    m_rechecks.remove_if([](const std::unique_ptr<ClockTimer> &timer) { return !timer->isActive(); });
    m_rechecks.push_back(m_capture->clock().singleShot(recheckDelay, [this] { recheck(); }));
}

void LiveCaptureSlotState::recheck()
{
    const bool capturing = m_capture && m_capture->capturing();
    if (capturing == m_showing)
        return;
    m_showing = capturing;
    Q_EMIT showingChanged();
}

} // namespace quorvel
