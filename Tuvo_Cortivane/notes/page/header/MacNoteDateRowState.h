#pragma once

#include "meetings/MeetingMetadata.h"

#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

class ChatDetailViewModel;
class Clock;
class MacMeetingModel;
struct JournalEntry;

// The first header row's text: the meeting's platform, when the note was made and how long its
// recording or meeting lasted, joined as one meta line.
class MacNoteDateRowState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(quorvel::MacMeetingModel *meeting READ meeting WRITE setMeeting NOTIFY meetingChanged)
    Q_PROPERTY(QString metaText READ metaText NOTIFY contentChanged)
    Q_MOC_INCLUDE("MacMeetingModel.h")

public:
    explicit MacNoteDateRowState(QObject *parent = nullptr);

    // The recording's length (when its audio is stored and its length is positive) wins over the meeting's.
    static QString metaText(const JournalEntry &entry, const std::optional<MeetingMetadata> &meeting,
                            const Clock &clock, const QLocale &locale = QLocale(), const QString &zoneId = {});

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    MacMeetingModel *meeting() const { return m_meeting; }
    void setMeeting(MacMeetingModel *meeting);
    QString metaText() const;

Q_SIGNALS:
    void pageChanged();
    void meetingChanged();
    void contentChanged();

private:
    QPointer<ChatDetailViewModel> m_page;
    QPointer<MacMeetingModel> m_meeting;
};

} // namespace quorvel
