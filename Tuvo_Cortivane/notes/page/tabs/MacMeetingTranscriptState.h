#pragma once

#include "MacMeetingTurns.h"

#include "meetings/MeetingMetadata.h"
#include "notes/MacNotePlayer.h"
#include "support/Color.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

// The state of a meeting's transcript: one row per speaker turn with its speaker colour and start time,
// the turn being spoken while this recording plays in the page's player, and play from a turn.
// The rows are made once per change of the turns or the source: the same turns sent again (every refresh of the
// note) keep the rows built. Inside the page's scroll view the list scrolls the page (`NotePageList`) and builds
// only the rows in view and half a screen either way, so a two-hour meeting's 1,166 turns build a screen of rows.
class MacMeetingTranscriptState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::MacNotePlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    // One row per turn (roles identity, speaker, colour, time, words, tip).
    Q_PROPERTY(QAbstractItemModel *turns READ turns CONSTANT)
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY rowsChanged)
    Q_PROPERTY(bool isCurrentSource READ isCurrentSource NOTIFY playbackChanged)
    Q_PROPERTY(int activeIndex READ activeIndexOrNone NOTIFY playbackChanged)

public:
    explicit MacMeetingTranscriptState(QObject *parent = nullptr);

    MacNotePlayer *player() const { return m_player; }
    void setPlayer(MacNotePlayer *player);
    void setSegments(QList<SpeakerSegment> segments);
    void setSource(std::optional<MacNotePlayer::Source> source);

    MacMeetingTurns *turns() const { return m_turns; }
    bool hasSource() const { return m_source.has_value(); }
    bool isCurrentSource() const;
    std::optional<int> activeIndex() const;
    int activeIndexOrNone() const { return activeIndex().value_or(-1); }

    // Opens the recording in the player from the turn's start (milliseconds / 1000); nothing without one.
    Q_INVOKABLE void playFromHere(int row);

    // The last turn (in list order) that has started at `elapsedSeconds`; none before the first or when
    // the time is not a usable number.
    static std::optional<int> activeIndex(const QList<SpeakerSegment> &segments, double elapsedSeconds);
    // One of eight colours by the djb2 hash of the name, lower-cased and trimmed; empty: the brand colour.
    static Color speakerColor(const QString &speaker);
    static const QList<Color> &speakerPalette();

Q_SIGNALS:
    void playerChanged();
    void rowsChanged();
    void playbackChanged();
    // The active turn moved while playing: the view centres that row.
    void centreOnRow(int row);

private:
    void playbackMayHaveChanged();

    QPointer<MacNotePlayer> m_player;
    QList<SpeakerSegment> m_segments;
    std::optional<MacNotePlayer::Source> m_source;
    std::optional<int> m_lastActive;
    MacMeetingTurns *m_turns = nullptr;
};

} // namespace quorvel
