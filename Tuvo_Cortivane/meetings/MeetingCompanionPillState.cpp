#include "MeetingCompanionPillState.h"

#include "CompanionCaptureReading.h"

namespace quorvel {

MeetingCompanionPillState::MeetingCompanionPillState(QObject *coordinator, QObject *parent)
    : QObject(parent)
    , m_capture(new CompanionCaptureReading(coordinator, [this] { Q_EMIT changed(); }, this))
{
}

bool MeetingCompanionPillState::dotRed() const
{
    return m_capture->recording() && !m_capture->isPaused();
}

QString MeetingCompanionPillState::stateWord() const
{
    const QString phase = m_capture->phase();
    if (phase == QLatin1String("recording"))
        return m_capture->isPaused() ? QStringLiteral("Paused") : QStringLiteral("Recording");
    if (phase == QLatin1String("uploading"))
        return QStringLiteral("Saving…");
    return QStringLiteral("Meeting");
}

QString MeetingCompanionPillState::elapsedText() const
{
    return companionElapsedText(m_capture->recordingDuration());
}

bool MeetingCompanionPillState::canStop() const
{
    return m_capture->recording();
}

void MeetingCompanionPillState::stop()
{
    m_capture->toggleVoiceNote();
}

} // namespace quorvel
