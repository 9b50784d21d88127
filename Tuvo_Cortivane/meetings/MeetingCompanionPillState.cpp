/*
 * Reduces the capture reading to the dot, word and time of a small pill, computing them at each
 * read and keeping no copy; a change in the reading is relayed as `changed`, which refreshes all
 * the properties together.
 */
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

// The full disk is tested before the pause, so a paused recording on a full disk reads "Disk
// full". Phases other than "recording" and "uploading" read "Meeting".
QString MeetingCompanionPillState::stateWord() const
{
    const QString phase = m_capture->phase();
    // The pill has room for a word: the full disk's sentence is in the panel it opens.
    if (phase == QLatin1String("recording") && !m_capture->diskFullSentence().isEmpty())
        return QStringLiteral("Disk full");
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
