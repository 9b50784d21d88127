#pragma once

#include "meetings/EntryMetadataSeed.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorvel {

class MeetingAlertCoordinator;
class RecordingConsentGate;
class UpcomingMeetingService;

// What the meeting alert card shows of the active alert, and its four actions: join, record on this
// computer, send the notetaker, dismiss. The card never closes itself: the coordinator does.
class MeetingAlertCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the meeting alert panel")
    Q_PROPERTY(bool hasMeeting READ hasMeeting NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString startTimeText READ startTimeText NOTIFY changed)
    Q_PROPERTY(QString timingText READ timingText NOTIFY changed)
    Q_PROPERTY(QString platformSymbol READ platformSymbol NOTIFY changed)
    Q_PROPERTY(QColor platformColor READ platformColor NOTIFY changed)
    // "idle", "dispatching", "sent" or "failed": the active meeting's notetaker request.
    Q_PROPERTY(QString dispatch READ dispatch NOTIFY changed)
    Q_PROPERTY(QString dispatchMessage READ dispatchMessage NOTIFY changed)

public:
    struct Collaborators
    {
        MeetingAlertCoordinator &coordinator;
        UpcomingMeetingService &service;
        RecordingConsentGate &consent;
        // A recording or an upload is running.
        std::function<bool()> captureBusy;
        std::function<void()> beep;
        std::function<void(MeetingCaptureContext)> startMeeting;
    };

    explicit MeetingAlertCardState(Collaborators collaborators, QObject *parent = nullptr);

    bool hasMeeting() const;
    QString title() const;
    // The start in the user's short time form; empty when the start cannot be read.
    QString startTimeText() const;
    QString timingText() const;
    QString platformSymbol() const;
    QColor platformColor() const;
    QString dispatch() const;
    QString dispatchMessage() const;

    // Opens the link (only a safe http(s) one) and dismisses.
    Q_INVOKABLE void openMeetingLink();
    // Beeps and stays while a capture is busy; otherwise hands the recording to the consent gate and
    // dismisses at once, whether or not the consent is still pending.
    Q_INVOKABLE void recordOnThisMac();
    // Through the consent gate; the card stays up.
    Q_INVOKABLE void sendNotetaker();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    Collaborators m_collaborators;
};

} // namespace quorvel
