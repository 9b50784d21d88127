// The capture card's microphone button and recording bar, over the capture coordinator.
#include "CaptureIslandState.h"

#include "CaptureIslandVoice.h"
#include "QuickNoteChordTrigger.h"
#include "RecordingPanelState.h"
#include "capture/CaptureComposer.h"
#include "dictation/DictationCoordinator.h"
#include "GlobalShortcutRegistry.h"
#include "DesktopOffers.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

// Uploading counts too, so the bar stays up after Stop. confirmingCancel() is gated by this as
// well, which hides a leftover question once neither phase holds.
bool CaptureIslandState::showsRecordingBar() const
{
    const CaptureIslandVoice::Phase phase = m_voice->phase();
    return phase == CaptureIslandVoice::Phase::recording || phase == CaptureIslandVoice::Phase::uploading;
}

bool CaptureIslandState::isUploading() const
{
    return m_voice->phase() == CaptureIslandVoice::Phase::uploading;
}

QString CaptureIslandState::recordingTitle() const
{
    return isUploading() ? QStringLiteral("Saving quick note") : QStringLiteral("Quick note");
}

QString CaptureIslandState::diskFullSentence() const
{
    return m_voice->diskFullSentence();
}

bool CaptureIslandState::showsCompanionButton() const
{
    return m_voice->isMeeting() && m_voice->phase() == CaptureIslandVoice::Phase::recording;
}

QString CaptureIslandState::companionButton()
{
    return RecordingPanelState::companionButton();
}

void CaptureIslandState::showCompanion()
{
    if (showsCompanionButton())
        m_voice->showCompanion();
}

QString CaptureIslandState::elapsedText() const
{
    return elapsedText(m_voice->recordingDuration());
}

QString CaptureIslandState::elapsedText(double seconds)
{
    // NaN, infinity and negative values become 0 before the cast, which is undefined for values
    // qint64 cannot hold. The fraction is cut, so 125.9 gives 125 and "2:05". There is no hours
    // field: 3600 gives "60:00".
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString CaptureIslandState::stopLabel() const
{
    return isUploading() ? QStringLiteral("Saving…") : QStringLiteral("Stop");
}

QString CaptureIslandState::stopSymbol() const
{
    return isUploading() ? QStringLiteral("arrow.up.circle") : QStringLiteral("stop.fill");
}

double CaptureIslandState::pulseScale() const
{
    return 1.0 + 0.9 * double(m_voice->audioLevel());
}

double CaptureIslandState::levelBarHeight(double level, int index)
{
    // The double remainder keeps the index in 0 to 7 even for negatives, where % alone gives a
    // negative result: 9 maps to 1 and -1 maps to 7.
    const double weight = levelBarWeights[((index % 8) + 8) % 8];
    // Level 0.5 at index 3 (weight 1.0) gives 17 + 3 = 20; level 1.0 there gives 37 and is cut to
    // 26. Silence leaves a stub of 3.
    return std::clamp(level * 34.0 * weight + 3.0, 3.0, 26.0);
}

QVariantList CaptureIslandState::levelBarHeights() const
{
    QVariantList heights;
    const double level = double(m_voice->audioLevel());
    for (int index = 0; index < levelBarCount; ++index)
        heights.append(levelBarHeight(level, index));
    return heights;
}

bool CaptureIslandState::micEnabled() const
{
    return !m_composer->isSubmitting() && m_dictation.phase() == DictationCoordinator::Phase::idle;
}

QString CaptureIslandState::micHelp() const
{
    if (m_dictation.phase() != DictationCoordinator::Phase::idle)
        return QStringLiteral("Finish the dictation first");
    return QStringLiteral("Record a voice note") + DesktopOffers::shortcutSuffix(shortcutText());
}

QString CaptureIslandState::shortcutText() const
{
    // Where no key reaches the app, the bound command.
    const QString set = DesktopOffers::shortcutOrCommand(m_shortcuts, GlobalShortcutName::startRecording);
    if (!set.isEmpty())
        return set;
    // Named only where it can be pressed.
    return m_chord.isChordAvailable() ? QString::fromUtf16(QuickNoteChordTrigger::chordText) : QStringLiteral("—");
}

void CaptureIslandState::toggleVoiceNote()
{
    if (!micEnabled())
        return;
    m_voice->toggleVoiceNote();
}

void CaptureIslandState::requestCancel()
{
    if (isUploading())
        return;
    if (!m_voice->isMeeting()) {
        cancelCapture();
        return;
    }
    m_confirmingCancel = true;
    Q_EMIT voiceChanged();
}

void CaptureIslandState::keepCapture()
{
    // Silent when no question is open, which lets cancelCapture() call it unconditionally.
    if (!m_confirmingCancel)
        return;
    m_confirmingCancel = false;
    Q_EMIT voiceChanged();
}

void CaptureIslandState::cancelCapture()
{
    // The question is withdrawn before the upload check, so it closes even when the upload has
    // begun and the capture is no longer cancelled.
    keepCapture();
    if (isUploading())
        return;
    m_voice->cancelCapture();
}

void CaptureIslandState::stopCapture()
{
    if (isUploading())
        return;
    // The toggle that starts a note also ends it. This goes to m_voice directly, past the
    // micEnabled() check in toggleVoiceNote(), so a save or a dictation in progress does not block
    // Stop.
    m_voice->toggleVoiceNote();
}

} // namespace quorvel
