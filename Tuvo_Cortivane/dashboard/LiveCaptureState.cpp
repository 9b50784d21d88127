/*
 * Puts a null-tolerant front on the capture voice and cuts its frequent announcements down to two
 * signals. The getters read the voice live, while follow() compares them with the cached copies to
 * decide what to emit. Level and duration have no signal of their own here, so a reader has to
 * poll them.
 */
#include "LiveCaptureState.h"
#include "DesktopOffers.h"

using namespace Qt::StringLiterals;

namespace quorvel {

LiveCaptureState::LiveCaptureState(std::unique_ptr<CaptureIslandVoice> voice, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_voice(std::move(voice))
    , m_clock(clock)
{
    if (m_voice)
        connect(m_voice.get(), &CaptureIslandVoice::changed, this, &LiveCaptureState::follow);
    // These copies are the baseline for follow(): a first announcement that changes none of them
    // emits nothing on their account.
    m_capturing = capturing();
    m_phase = phase();
    m_meeting = meeting();
}

LiveCaptureState::~LiveCaptureState() = default;

LiveCaptureState::RowText LiveCaptureState::rowText(Phase phase, bool meeting, bool runsCommand)
{
    const QString saving = u"It will appear here in a moment, then the title and summary follow."_s;
    const QString symbol = meeting ? u"record.circle"_s : u"mic.fill"_s;
    switch (phase) {
    case Phase::recording:
        return meeting ? RowText{symbol, u"Recording meeting"_s, u"Mic + system audio"_s}
                       : RowText{symbol, u"Recording quick note"_s,
                                 runsCommand ? u"Run the command again to stop"_s : u"Press the shortcut again to stop"_s};
    case Phase::uploading:
        return {symbol, meeting ? u"Saving meeting…"_s : u"Saving quick note…"_s, saving};
    // Nothing runs in these phases, so the row falls back to a neutral title with an empty
    // subtitle.
    case Phase::idle:
    case Phase::error:
        break;
    }
    return {symbol, u"Capture"_s, QString()};
}

QString LiveCaptureState::subtitle() const
{
    // Only the subtitle depends on how a quick note is stopped, so symbol() and title() leave the
    // flag at its default.
    return rowText(phase(), meeting(), !DesktopOffers::systemWideKeys()).subtitle;
}

LiveCaptureState::Phase LiveCaptureState::phase() const
{
    return m_voice ? m_voice->phase() : Phase::idle;
}

bool LiveCaptureState::capturing() const
{
    const Phase now = phase();
    return now == Phase::recording || now == Phase::uploading;
}

bool LiveCaptureState::meeting() const
{
    return m_voice && m_voice->isMeeting();
}

QString LiveCaptureState::diskFullSentence() const
{
    return m_voice ? m_voice->diskFullSentence() : QString();
}

float LiveCaptureState::audioLevel() const
{
    return m_voice ? m_voice->audioLevel() : 0.0f;
}

double LiveCaptureState::recordingDuration() const
{
    return m_voice ? m_voice->recordingDuration() : 0.0;
}

// The voice also announces every level and time change: the row's texts follow only the phase and kind.
void LiveCaptureState::follow()
{
    // Going from recording to uploading changes the phase, so changed() fires, but capturing stays
    // true and capturingChanged() does not. Each copy is stored before its signal, so a nested
    // call sees no difference left.
    if (phase() != m_phase || meeting() != m_meeting || diskFullSentence() != m_diskFullSentence) {
        m_phase = phase();
        m_meeting = meeting();
        m_diskFullSentence = diskFullSentence();
        Q_EMIT changed();
    }
    if (capturing() != m_capturing) {
        m_capturing = capturing();
        Q_EMIT capturingChanged();
    }
}

} // namespace quorvel
