#pragma once

#include "meetings/MeetingMetadata.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

namespace quorvel {

// A meeting's speaker turns as list rows: the speaker, their colour, the start time, the words and the
// row's tip. Each row is worked out when the list asks for it, so a two-hour meeting costs only the rows
// a view builds.
class MacMeetingTurns : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { identityRole = Qt::UserRole + 1, speakerRole, colourRole, timeRole, wordsRole, tipRole };

    explicit MacMeetingTurns(QObject *parent = nullptr);

    // The turns in stored order; `playable`: a recording plays from each.
    void setTurns(QList<SpeakerSegment> turns, bool playable);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<SpeakerSegment> m_turns;
    bool m_playable = false;
};

} // namespace quorvel
