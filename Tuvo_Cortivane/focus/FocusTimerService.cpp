#include "FocusTimerService.h"

#include "gateway/SupabaseService.h"
#include "planning/FocusGateway.h"
#include "support/Clock.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"

#include <QtQml/QJSEngine>

namespace quorvel {

namespace {

QCoro::Task<> createCompletedFocusSession(qint64 minutes)
{
    FocusGateway gateway(SupabaseService::shared());
    const int whole = int(minutes);
    co_await gateway.createFocusSession(FocusSessionType::focus, whole, whole, true, std::nullopt);
}

} // namespace

FocusTimerService::FocusTimerService(Clock &clock, SessionLogger logSession, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_logSession(std::move(logSession))
{
}

FocusTimerService::~FocusTimerService() = default;

FocusTimerService &FocusTimerService::shared()
{
    static FocusTimerService *instance = new FocusTimerService(Clock::system(), createCompletedFocusSession);
    return *instance;
}

FocusTimerService *FocusTimerService::create(QQmlEngine *, QJSEngine *)
{
    FocusTimerService *instance = &shared();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void FocusTimerService::setSelectedDurationMinutes(qint64 minutes)
{
    if (minutes <= 0)
        return;
    m_selectedDurationMinutes = minutes;
    Q_EMIT selectedDurationMinutesChanged();
    if (m_state == State::idle) {
        setPlanned(minutes * 60);
        setRemaining(m_plannedDurationSeconds);
    }
}

double FocusTimerService::progress() const
{
    if (m_plannedDurationSeconds <= 0)
        return 0;
    return double(m_plannedDurationSeconds - m_remainingSeconds) / double(m_plannedDurationSeconds);
}

QString FocusTimerService::remainingText() const
{
    return QStringLiteral("%1:%2").arg(m_remainingSeconds / 60).arg(m_remainingSeconds % 60, 2, 10, QLatin1Char('0'));
}

void FocusTimerService::start()
{
    switch (m_state) {
    case State::running: return;
    case State::paused:
        setState(State::running);
        startTicking();
        return;
    case State::idle:
    case State::completed:
        setPlanned(m_selectedDurationMinutes * 60);
        setRemaining(m_plannedDurationSeconds);
        setState(State::running);
        startTicking();
        return;
    }
}

void FocusTimerService::pause()
{
    if (m_state != State::running)
        return;
    m_timer.reset();
    setState(State::paused);
}

void FocusTimerService::stop()
{
    m_timer.reset();
    setRemaining(m_plannedDurationSeconds);
    setState(State::idle);
}

void FocusTimerService::toggle()
{
    if (m_state == State::running)
        pause();
    else
        start();
}

void FocusTimerService::startTicking()
{
    m_timer.reset();
    m_timer = m_clock.repeating(std::chrono::seconds(1), [this] { tick(); });
}

void FocusTimerService::tick()
{
    if (m_state != State::running)
        return;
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
    if (m_logSession)
        fireAndForget(logCompletedSession(m_logSession, m_plannedDurationSeconds / 60), QStringLiteral("FocusTimer"));
}

QCoro::Task<> FocusTimerService::logCompletedSession(SessionLogger logSession, qint64 minutes)
{
    // Parameters by value: the service may start another session while this waits.
    try {
        co_await logSession(minutes);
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
    m_remainingSeconds = std::max<qint64>(0, seconds);
    Q_EMIT remainingSecondsChanged();
}

} // namespace quorvel
