#pragma once

#include "meetings/CalendarConnection.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <optional>

namespace quorvel {

// What the toolbar's notetaker item reads of the upcoming meetings.
class MainWindowMeetings : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::optional<CalendarMeetingPreview> imminent() const = 0;
    virtual QList<CalendarMeetingPreview> upcomingMeetings() const = 0;
    // When the meeting starts, relative to now ("in 5 min", "now").
    virtual QString timingLabel(const CalendarMeetingPreview &meeting) const = 0;

Q_SIGNALS:
    void meetingsChanged();
};

} // namespace quorvel
