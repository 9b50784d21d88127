/*
 * Joins a meeting's turns with the page's player: it finds the turn being spoken and starts
 * playback from a chosen one. Segments and source may arrive in either order, and each change of
 * one refills the row model. Player signals run through playbackMayHaveChanged, which compares the
 * active turn with m_lastActive and asks the view to centre a turn that has moved. The three
 * setters refresh m_lastActive themselves, so new data alone does not scroll the view.
 */
#include "MacMeetingTranscriptState.h"

#include "NotePlayerFollowing.h"

#include "support/TextRules.h"


#include <cmath>

namespace quorvel {

// The row model is a child of this object, so Qt deletes it with its parent, and the pointer stays
// the same throughout, as the CONSTANT property requires.
MacMeetingTranscriptState::MacMeetingTranscriptState(QObject *parent)
    : QObject(parent)
    , m_turns(new MacMeetingTurns(this))
{
}

void MacMeetingTranscriptState::setPlayer(MacNotePlayer *player)
{
    if (!followNotePlayer(m_player, player, this,
                          {&MacNotePlayer::sourceChanged, &MacNotePlayer::isPresentedChanged,
                           &MacNotePlayer::isPlayingChanged, &MacNotePlayer::elapsedChanged},
                          &MacMeetingTranscriptState::playbackMayHaveChanged))
        return;
    m_lastActive = activeIndex();
    Q_EMIT playerChanged();
    Q_EMIT playbackChanged();
}

void MacMeetingTranscriptState::setSegments(QList<SpeakerSegment> segments)
{
    // The note is told again on every refresh of its row: the same turns keep the rows the view has built.
    if (segments == m_segments)
        return;
    m_segments = std::move(segments);
    m_turns->setTurns(m_segments, m_source.has_value());
    m_lastActive = activeIndex();
    Q_EMIT rowsChanged();
    Q_EMIT playbackChanged();
}

void MacMeetingTranscriptState::setSource(std::optional<MacNotePlayer::Source> source)
{
    if (source == m_source)
        return;
    m_source = std::move(source);
    // The rows' tips depend on whether there is a source, so the row model is refilled although
    // the turns are the same.
    m_turns->setTurns(m_segments, m_source.has_value());
    m_lastActive = activeIndex();
    Q_EMIT rowsChanged();
    Q_EMIT playbackChanged();
}

bool MacMeetingTranscriptState::isCurrentSource() const
{
    // A recording that is loaded but not presented does not count as current, so no turn is active
    // for it.
    return m_source && m_player && m_player->source() == m_source && m_player->isPresented();
}

std::optional<int> MacMeetingTranscriptState::activeIndex() const
{
    if (!isCurrentSource())
        return std::nullopt;
    return activeIndex(m_segments, m_player->elapsed());
}

std::optional<int> MacMeetingTranscriptState::activeIndex(const QList<SpeakerSegment> &segments, double elapsedSeconds)
{
    const double milliseconds = std::trunc(elapsedSeconds * 1000.0);
    // NaN, infinity and values near or beyond the 64-bit limit are refused before the cast,
    // because converting a double that does not fit is undefined in C++.
    if (!std::isfinite(milliseconds) || std::abs(milliseconds) >= 9.2e18)
        return std::nullopt;
    const qint64 now = qint64(milliseconds);
    // Searching from the end finds the latest start already reached. With starts 0, 4000 and 9000,
    // 5.2 s becomes 5200 and gives index 1; of two turns with the same start, the later one wins.
    for (qsizetype i = segments.size() - 1; i >= 0; --i) {
        if (segments[i].startMs <= now)
            return int(i);
    }
    return std::nullopt;
}

const QList<Color> &MacMeetingTranscriptState::speakerPalette()
{
    // speakerColor picks by position, so reordering or resizing this list changes the speakers'
    // colours. The first entry also serves for an empty name.
    static const QList<Color> palette{
        Color::brandPink(),
        Color::systemBlue(),
        Color::rgb255(52, 199, 89),  // green
        Color::rgb255(255, 149, 0),  // orange
        Color::rgb255(175, 82, 222), // purple
        Color::rgb255(48, 176, 199), // teal
        Color::rgb255(88, 86, 214),  // indigo
        Color::rgb255(255, 45, 85),  // pink
    };
    return palette;
}

Color MacMeetingTranscriptState::speakerColor(const QString &speaker)
{
    const QString name = trimmedWhitespaceAndNewlines(lowerCased(speaker));
    if (name.isEmpty())
        return speakerPalette().first();
    quint32 hash = 5381;
    // The unsigned sum wraps on overflow, which is well defined. For "A" or " a " the name is "a":
    // 5381 * 33 + 97 = 177670, and 177670 % 8 = 6 picks indigo.
    for (const char32_t scalar : name.toUcs4())
        hash = hash * 33u + quint32(scalar);
    return speakerPalette()[qsizetype(hash % quint32(speakerPalette().size()))];
}

void MacMeetingTranscriptState::playFromHere(int row)
{
    if (!m_source || !m_player || row < 0 || row >= m_segments.size())
        return;
    // The player takes seconds while turns store milliseconds: 90500 becomes 90.5.
    m_player->setSource(*m_source, double(m_segments[row].startMs) / 1000.0);
}

void MacMeetingTranscriptState::playbackMayHaveChanged()
{
    const std::optional<int> active = activeIndex();
    const bool moved = active != m_lastActive;
    // Stored before the signals go out, so a slot that sets off another player change is compared
    // with the new turn.
    m_lastActive = active;
    Q_EMIT playbackChanged();
    // Slots of playbackChanged may have replaced the segments or dropped the player, so both are
    // checked again. A move while paused changes the active row but does not scroll to it.
    if (moved && active && *active < m_segments.size() && m_player && m_player->isPlaying())
        Q_EMIT centreOnRow(*active);
}

} // namespace quorvel
