#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

class Clock;
class ClockTimer;
class FocusAudioService;
class SupabaseService;

// The one focus countdown. It counts one-second ticks of its clock (late ticks are not made up), and a session
// that reaches zero is recorded through `logSession` (FocusGateway, "started_at") with the wall-clock
// moment of its fresh start. A fresh start
// chimes "Tink" and a completion "Glass"; the focus loop follows the session's start, pause, resume and end.
// A session belongs to the user signed in when it started: a change of user ends it unrecorded and silent.
class FocusTimerService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString stateName READ stateName NOTIFY stateChanged)
    Q_PROPERTY(qint64 plannedDurationSeconds READ plannedDurationSeconds NOTIFY plannedDurationSecondsChanged)
    Q_PROPERTY(qint64 remainingSeconds READ remainingSeconds NOTIFY remainingSecondsChanged)
    Q_PROPERTY(qint64 selectedDurationMinutes READ selectedDurationMinutes WRITE setSelectedDurationMinutes NOTIFY
                   selectedDurationMinutesChanged)
    Q_PROPERTY(double progress READ progress NOTIFY remainingSecondsChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY remainingSecondsChanged)

public:
    enum class State { idle, running, paused, completed };
    Q_ENUM(State)

    // Records a completed focus session of that many whole minutes; may throw.
    using SessionLogger = std::function<QCoro::Task<>(qint64 minutes, QDateTime startedAt)>;
    // Plays a named system sound ("Tink", "Glass").
    using SoundPlayer = std::function<void(const QString &name)>;

    // Without `audio` the sessions are silent but for the chimes.
    FocusTimerService(Clock &clock, SessionLogger logSession, FocusAudioService *audio = nullptr,
                      SoundPlayer playSound = {}, QObject *parent = nullptr);
    ~FocusTimerService() override;

    // Writes a completed session to focus_sessions as the user signed in to `service` at that moment.
    static SessionLogger sessionLoggerOver(SupabaseService &service);
    // Over the system clock and the shared gateway's focus sessions.
    static FocusTimerService &shared();
    static FocusTimerService *create(QQmlEngine *, QJSEngine *);

    State state() const { return m_state; }
    // "idle", "running", "paused" or "completed", for QML.
    QString stateName() const;
    qint64 plannedDurationSeconds() const { return m_plannedDurationSeconds; }
    qint64 remainingSeconds() const { return m_remainingSeconds; }
    qint64 selectedDurationMinutes() const { return m_selectedDurationMinutes; }
    // Non-positive values are refused: a session needs a length.
    void setSelectedDurationMinutes(qint64 minutes);
    double progress() const;
    // "%d:%02d" of minutes and seconds; minutes never fold into hours.
    QString remainingText() const;

    // Fresh start from the selection, or resume when paused; nothing while running.
    Q_INVOKABLE void start();
    // Only a running session pauses.
    Q_INVOKABLE void pause();
    // Ends the session unrecorded, back to idle with the stopped session's length.
    Q_INVOKABLE void stop();
    // Pause while running, else start: the one rule of every single start-or-pause control.
    Q_INVOKABLE void toggle();

    // Follows the signed-in user of `service` from now on (see signedInUserChanged).
    void followSignedInUser(SupabaseService &service);
    // Another user, or none: the session ends as stop() ends it (no chime, no row) and its loop stops.
    void signedInUserChanged(std::optional<QUuid> user);

Q_SIGNALS:
    void stateChanged();
    void plannedDurationSecondsChanged();
    void remainingSecondsChanged();
    void selectedDurationMinutesChanged();

private:
    void startTicking();
    void tick();
    void setState(State state);
    void setPlanned(qint64 seconds);
    void setRemaining(qint64 seconds);
    static QCoro::Task<> logCompletedSession(SessionLogger logSession, qint64 minutes, QDateTime startedAt);
    void playSound(const QString &name) const;

    Clock &m_clock;
    SessionLogger m_logSession;
    FocusAudioService *m_audio;
    SoundPlayer m_playSound;
    QDateTime m_startedAt;
    std::optional<QUuid> m_user;
    // The user signed in at the session's fresh start; its completion is recorded only while that user is.
    std::optional<QUuid> m_sessionUser;
    QMetaObject::Connection m_userConnection;
    std::unique_ptr<ClockTimer> m_timer;
    State m_state = State::idle;
    qint64 m_plannedDurationSeconds = 1500;
    qint64 m_remainingSeconds = 1500;
    qint64 m_selectedDurationMinutes = 25;
};

} // namespace quorvel
