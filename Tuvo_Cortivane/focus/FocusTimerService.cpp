/*
 * A small state machine drives the countdown: start, pause, stop and tick move it between states,
 * and setters publish each change. While running, a repeating one-second timer from the clock
 * calls tick, which lowers the remaining time. At zero, tick completes the session, ends the loop
 * and launches the recording as a detached coroutine. The planned length is fixed at a fresh
 * start, apart from the selection that may change it later. A change of signed-in user goes
 * through stop, so it never reaches the recording step.
 */
#include "FocusTimerService.h"

#include "FocusAudioService.h"
#include "sound/SystemSound.h"

#include "gateway/SupabaseService.h"
#include "planning/FocusGateway.h"
#include "support/Clock.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"

#include <QtQml/QJSEngine>

namespace quorvel {

namespace {

// The gateway lives in the coroutine's frame, so it lasts until the awaited call is done. The
// start time is taken by value for the same reason; `service` is a reference and must outlive the
// call.
QCoro::Task<> createCompletedFocusSession(SupabaseService &service, qint64 minutes, QDateTime startedAt)
{
    FocusGateway gateway(service);
    const int whole = int(minutes);
    co_await gateway.createFocusSession(FocusSessionType::focus, whole, whole, true, std::nullopt, startedAt);
}

} // namespace

FocusTimerService::FocusTimerService(Clock &clock, SessionLogger logSession, FocusAudioService *audio,
                                     SoundPlayer playSound, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_logSession(std::move(logSession))
    , m_audio(audio)
    , m_playSound(std::move(playSound))
{
}

FocusTimerService::~FocusTimerService() = default;

FocusTimerService &FocusTimerService::shared()
{
    static SystemSound sounds;
    // The instance is built once and never deleted. It follows the signed-in user before any
    // caller receives it, so no session can start without a known owner state.
    static FocusTimerService *instance = [] {
        auto *made = new FocusTimerService(Clock::system(), sessionLoggerOver(SupabaseService::shared()),
                                           &FocusAudioService::shared(),
                                           [](const QString &name) { sounds.play(name); });
        made->followSignedInUser(SupabaseService::shared());
        return made;
    }();
    return *instance;
}

FocusTimerService::SessionLogger FocusTimerService::sessionLoggerOver(SupabaseService &service)
{
    return [&service](qint64 minutes, QDateTime startedAt) {
        return createCompletedFocusSession(service, minutes, std::move(startedAt));
    };
}

FocusTimerService *FocusTimerService::create(QQmlEngine *, QJSEngine *)
{
    FocusTimerService *instance = &shared();
    // C++ callers use the same object, so the QML engine must not delete it when the engine goes
    // away.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void FocusTimerService::setSelectedDurationMinutes(qint64 minutes)
{
    if (minutes <= 0)
        return;
    m_selectedDurationMinutes = minutes;
    Q_EMIT selectedDurationMinutesChanged();
    // Only an idle countdown takes the new length at once: 45 minutes sets planned and remaining
    // to 2700 seconds. In other states the selection waits for the next fresh start.
    if (m_state == State::idle) {
        setPlanned(minutes * 60);
        setRemaining(m_plannedDurationSeconds);
    }
}

QString FocusTimerService::stateName() const
{
    switch (m_state) {
    case State::idle: return QStringLiteral("idle");
    case State::running: return QStringLiteral("running");
    case State::paused: return QStringLiteral("paused");
    case State::completed: return QStringLiteral("completed");
    }
    return {};
}

double FocusTimerService::progress() const
{
    // Guards the division. With 1500 seconds planned and 375 left the result is 1125 / 1500 =
    // 0.75.
    if (m_plannedDurationSeconds <= 0)
        return 0;
    return double(m_plannedDurationSeconds - m_remainingSeconds) / double(m_plannedDurationSeconds);
}

QString FocusTimerService::remainingText() const
{
    // Seconds are padded to two digits, so 65 seconds reads "1:05".
    return QStringLiteral("%1:%2").arg(m_remainingSeconds / 60).arg(m_remainingSeconds % 60, 2, 10, QLatin1Char('0'));
}

void FocusTimerService::start()
{
    switch (m_state) {
    case State::running: return;
    case State::paused:
        // Resuming keeps the start time, owner and planned length of the session, so its record
        // still carries the first start. Ticking begins with a full second; the part of a second
        // before the pause is not counted.
        setState(State::running);
        startTicking();
        if (m_audio)
            m_audio->resume();
        return;
    case State::idle:
    case State::completed:
        // Owner, start time and lengths are set before the state, so a listener to stateChanged
        // already sees the new session. Planned comes before remaining, which copies it.
        m_startedAt = m_clock.now();
        m_sessionUser = m_user;
        setPlanned(m_selectedDurationMinutes * 60);
        setRemaining(m_plannedDurationSeconds);
        setState(State::running);
        startTicking();
        // A loop chosen beforehand in the menu goes on.
        if (m_audio && !m_audio->isPlaying())
            m_audio->play(FocusMusicMode::balanced);
        playSound(QStringLiteral("Tink"));
        return;
    }
}

void FocusTimerService::pause()
{
    if (m_state != State::running)
        return;
    m_timer.reset();
    setState(State::paused);
    if (m_audio && m_audio->isPlaying())
        m_audio->pause();
}

void FocusTimerService::stop()
{
    m_timer.reset();
    // Uses the planned length, not the selection: choosing 45 during a paused 25-minute session
    // and then stopping shows 25:00, while the next start counts 2700 seconds.
    setRemaining(m_plannedDurationSeconds);
    setState(State::idle);
    if (m_audio)
        m_audio->stop();
}

void FocusTimerService::toggle()
{
    if (m_state == State::running)
        pause();
    else
        start();
}

void FocusTimerService::followSignedInUser(SupabaseService &service)
{
    // Drops the earlier subscription first, so a second call replaces the followed service instead
    // of adding another.
    QObject::disconnect(m_userConnection);
    // The user signed in now is the one the current session (if any) is for.
    m_user = service.currentUserId();
    m_sessionUser = m_user;
    m_userConnection = service.subscribeCurrentUserId(this, [this](std::optional<QUuid> user) {
        signedInUserChanged(std::move(user));
    });
}

void FocusTimerService::signedInUserChanged(std::optional<QUuid> user)
{
    // A repeated report of the same user must not end a session in progress.
    if (user == m_user)
        return;
    m_user = std::move(user);
    stop();
}

void FocusTimerService::startTicking()
{
    // The old timer goes before the new one is made, so two timers never count the same session
    // down.
    m_timer.reset();
    m_timer = m_clock.repeating(std::chrono::seconds(1), [this] { tick(); });
}

void FocusTimerService::tick()
{
    if (m_state != State::running)
        return;
    // With one second left this gives 0 and completes in the same tick, so 1500 seconds take 1500
    // ticks.
    const qint64 remaining = m_remainingSeconds - 1;
    if (remaining > 0) {
        setRemaining(remaining);
        return;
    }
    setRemaining(0);
    // The tick runs inside the timer's own callback: stop it here, the next start replaces it.
    if (m_timer)
        m_timer->stop();
    setState(State::completed);
    playSound(QStringLiteral("Glass"));
    if (m_audio)
        m_audio->stop();
    // Only for the user who started it (a change of user has stopped it before it could get here).
    if (m_logSession && m_sessionUser == m_user)
        fireAndForget(logCompletedSession(m_logSession, m_plannedDurationSeconds / 60, m_startedAt),
                      QStringLiteral("FocusTimer"));
}

void FocusTimerService::playSound(const QString &name) const
{
    // The player is optional, and calling an empty std::function would throw.
    if (m_playSound)
        m_playSound(name);
}

// Static, so the coroutine holds no pointer to the service. Any failure ends in a warning, and the
// session stays completed.
QCoro::Task<> FocusTimerService::logCompletedSession(SessionLogger logSession, qint64 minutes, QDateTime startedAt)
{
    // Parameters by value: the service may start another session while this waits.
    try {
        co_await logSession(minutes, startedAt);
    } catch (...) {
        Logger(QStringLiteral("FocusTimer"))
            .warning(QString(), QStringLiteral("failed to log session: ") + failureDescription(std::current_exception()));
    }
}

void FocusTimerService::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged();
}

void FocusTimerService::setPlanned(qint64 seconds)
{
    m_plannedDurationSeconds = seconds;
    Q_EMIT plannedDurationSecondsChanged();
}

void FocusTimerService::setRemaining(qint64 seconds)
{
    // Negative values become 0. Like the other setters it stores before it emits, and emits even
    // when the value is unchanged.
    m_remainingSeconds = std::max<qint64>(0, seconds);
    Q_EMIT remainingSecondsChanged();
}

} // namespace quorvel
