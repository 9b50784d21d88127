#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quorvel {

class Clock;
class ClockTimer;
class UpcomingMeetingService;

// "Today's meetings" of the Send Notetaker sheet: today's calendar meetings of the shared service, each a
// button that sends the notetaker after the recording consent, or the prompt to connect the calendar, or
// a loading, empty or failure row. It never changes the meeting list; it asks the service to refresh when
// it comes on screen and follows the service's published values.
class UpcomingMeetingsSectionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "loading", "connect", "reconnect", "error", "empty" or "list".
    Q_PROPERTY(QString content READ content NOTIFY changed)
    // The header's spinner: the service is loading.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString promptMessage READ promptMessage NOTIFY changed)
    Q_PROPERTY(QString promptButtonTitle READ promptButtonTitle NOTIFY changed)
    // The connection's own error under the connect prompt; empty when there is none.
    Q_PROPERTY(QString promptError READ promptError NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool connectInFlight READ connectInFlight NOTIFY changed)
    // One map per meeting of today: id, title, platformSymbol, platformColor, startTime, timing, isNext,
    // dispatch ("idle", "dispatching", "sent", "failed") and dispatchMessage.
    Q_PROPERTY(QVariantList meetings READ meetings NOTIFY changed)
    Q_PROPERTY(QDateTime now READ now NOTIFY changed)
    Q_PROPERTY(int tickInterval READ tickInterval WRITE setTickInterval NOTIFY changed)

public:
    static constexpr int connectSettleSeconds = 6;
    static inline const QString connectMessage = QStringLiteral(
        "Connect Google Calendar to see today's meetings and get a heads-up 5 minutes before each call — record it "
        "on this computer or send the notetaker, your choice.");
    static inline const QString reconnectMessage = QStringLiteral(
        "Tuvo can't see your calendar events. Reconnect Google Calendar and leave the calendar permission ticked.");

    struct Collaborators
    {
        UpcomingMeetingService *service = nullptr;
        Clock *clock = nullptr;
        // Runs the action now when recording consent was given, else after the user consents.
        std::function<void(std::function<void()>)> requireConsent;
        // Asks the backend for the calendar's authorisation address and opens it.
        std::function<QCoro::Task<>()> authorizeGoogleCalendar;
    };

    explicit UpcomingMeetingsSectionState(QObject *parent = nullptr);
    ~UpcomingMeetingsSectionState() override;

    // The app's shared service, clock, consent gate and calendar gateway; used when none were set by the
    // time the section first comes on screen.
    static Collaborators appCollaborators();
    void setCollaborators(Collaborators collaborators);

    QString content() const;
    bool isLoading() const;
    QString promptMessage() const;
    QString promptButtonTitle() const;
    QString promptError() const;
    QString errorMessage() const;
    bool connectInFlight() const { return m_connectInFlight; }
    const QVariantList &meetings() const { return m_meetings; }
    QDateTime now() const { return m_now; }
    int tickInterval() const { return m_tickInterval; }
    void setTickInterval(int seconds);

    // On screen: one refresh of the service, and the clock ticks. Off screen: the clock stops.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    // The connect and reconnect prompts' button; does nothing while a connect attempt settles.
    Q_INVOKABLE void connectCalendar();
    // A row: the notetaker goes to that meeting after the consent gate; nothing while it is dispatching.
    Q_INVOKABLE void sendNotetaker(const QString &meetingId);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runConnect();
    void rebuildMeetings();
    void startTicking();

    Collaborators m_collaborators;
    QMetaObject::Connection m_serviceConnection;
    QDateTime m_now;
    int m_tickInterval = 30;
    bool m_connectInFlight = false;
    bool m_onScreen = false;
    QVariantList m_meetings;
    std::unique_ptr<ClockTimer> m_ticker;
};

} // namespace quorvel
