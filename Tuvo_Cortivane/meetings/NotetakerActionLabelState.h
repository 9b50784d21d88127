#pragma once

#include "meetings/UpcomingMeetingService.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// What the send-notetaker button's label shows for the notetaker's dispatch state of one meeting: the
// caller's own label while nothing was sent, else the progress or the outcome ("Dispatching…", "Sent",
// or "Retry" with the failure as its tooltip), on the meeting alert and the rows of "Today's meetings". It only draws; sending
// and disabling belong to the button.
class NotetakerActionLabelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "idle", "dispatching", "sent" or "failed".
    Q_PROPERTY(QString dispatch READ dispatch WRITE setDispatch NOTIFY changed)
    // The failure's sentence, shown unchanged as the tooltip.
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(bool showsIdle READ showsIdle NOTIFY changed)
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(int spacing READ spacing NOTIFY changed)
    // "secondary", "success" or "warning".
    Q_PROPERTY(QString tone READ tone NOTIFY changed)
    Q_PROPERTY(bool isBold READ isBold NOTIFY changed)
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY changed)

public:
    explicit NotetakerActionLabelState(QObject *parent = nullptr);

    void setState(const UpcomingMeetingService::DispatchState &state);
    const UpcomingMeetingService::DispatchState &state() const { return m_state; }

    QString dispatch() const;
    void setDispatch(const QString &dispatch);
    const QString &message() const { return m_state.message; }
    void setMessage(const QString &message);

    bool showsIdle() const;
    bool showsSpinner() const;
    QString symbol() const;
    QString text() const;
    int spacing() const;
    QString tone() const;
    bool isBold() const;
    QString toolTip() const;

Q_SIGNALS:
    void changed();

private:
    UpcomingMeetingService::DispatchState m_state;
};

} // namespace quorvel
