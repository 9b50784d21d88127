/*
 * Serves the turns to a list view one role at a time, working out the colour and time text when
 * data is called. setTurns swaps the whole content, and MacMeetingTranscriptState decides when
 * that is needed.
 */
#include "MacMeetingTurns.h"

#include "MacMeetingTranscriptState.h"

#include "notes/NoteTextFormat.h"

#include <QtGui/QColor>

namespace quorvel {

MacMeetingTurns::MacMeetingTurns(QObject *parent)
    : QAbstractListModel(parent)
{
}

void MacMeetingTurns::setTurns(QList<SpeakerSegment> turns, bool playable)
{
    // A reset makes views drop the rows they have built, so the caller filters out unchanged turns
    // first. It also covers a change of playable alone, which alters each row's tip.
    beginResetModel();
    m_turns = std::move(turns);
    m_playable = playable;
    endResetModel();
}

int MacMeetingTurns::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : int(m_turns.size());
}

QVariant MacMeetingTurns::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_turns.size())
        return {};
    const SpeakerSegment &turn = m_turns.at(index.row());
    switch (role) {
    case identityRole:
        return turn.id();
    case speakerRole:
        return turn.speaker;
    case colourRole: {
        const Color colour = MacMeetingTranscriptState::speakerColor(turn.speaker);
        return QColor::fromRgbF(float(colour.red), float(colour.green), float(colour.blue), float(colour.opacity));
    }
    case timeRole:
        return formatNoteDuration(double(turn.startMs) / 1000.0);
    case wordsRole:
        return turn.text;
    case tipRole:
        return m_playable ? QStringLiteral("Play from here") : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> MacMeetingTurns::roleNames() const
{
    // QML delegates reach the roles by these names; a new role needs an entry here and a case in
    // data.
    return {{identityRole, "identity"}, {speakerRole, "speaker"}, {colourRole, "colour"},
            {timeRole, "time"},         {wordsRole, "words"},     {tipRole, "tip"}};
}

} // namespace quorvel
