/*
 * Turns the coordinator's current session into the symbol, text and flags of a one-line indicator.
 * The coordinator's signal leads to followSession, which moves the phase connection to a new
 * session, and phaseChanged then starts or stops the one-second tick. The properties are computed
 * from the session on each read, so one changed signal refreshes them together.
 */
#include "TuvoCallIslandEarState.h"

#include "TuvoCallCoordinator.h"
#include "TuvoCallSession.h"
#include "assistant/TuvoCallIntro.h"
#include "support/Clock.h"

using namespace Qt::StringLiterals;

namespace quorvel {

TuvoCallIslandEarState::TuvoCallIslandEarState(TuvoCallCoordinator &coordinator, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_clock(clock)
{
    connect(&coordinator, &TuvoCallCoordinator::callStateChanged, this, &TuvoCallIslandEarState::followSession);
    // A call may already be running when this object is built, so its state is taken up without
    // waiting for a signal.
    followSession();
}

TuvoCallIslandEarState::~TuvoCallIslandEarState()
{
    disconnect(m_phaseWatch);
}

void TuvoCallIslandEarState::followSession()
{
    TuvoCallSession *current = m_coordinator.session();
    if (current != m_session) {
        // Otherwise the replaced session could go on driving phaseChanged for as long as it lives.
        disconnect(m_phaseWatch);
        m_session = current;
        if (current)
            m_phaseWatch = connect(current, &TuvoCallSession::phaseChanged, this, &TuvoCallIslandEarState::phaseChanged);
    }
    // Runs even when the session is gone, so that a tick left over from a live call stops.
    phaseChanged();
}

// A tick that is already running is kept, so a repeated notice during a live call does not restart
// its second.
void TuvoCallIslandEarState::phaseChanged()
{
    // Only the running time of a live call changes by itself: the tick runs while one is shown, and not before
    // or after it (a failed call's warning is still).
    if (!showsElapsed())
        m_tick.reset();
    else if (!m_tick)
        m_tick = m_clock.repeating(std::chrono::seconds(1), [this] { Q_EMIT changed(); });
    Q_EMIT changed();
}

QString TuvoCallIslandEarState::symbol() const
{
    return isWarning() ? u"exclamationmark.triangle.fill"_s : u"phone.fill"_s;
}

bool TuvoCallIslandEarState::isWarning() const
{
    return m_session && m_session->phase().kind == TuvoCallPhase::Kind::failed;
}

bool TuvoCallIslandEarState::showsElapsed() const
{
    return m_session && m_session->phase().kind == TuvoCallPhase::Kind::live;
}

QString TuvoCallIslandEarState::text() const
{
    if (!m_session)
        return {};
    switch (m_session->phase().kind) {
    case TuvoCallPhase::Kind::idle:
    case TuvoCallPhase::Kind::connecting:
        return u"Calling"_s;
    case TuvoCallPhase::Kind::live: {
        // With no connect time yet the count is 0; connected at 10:00:00 and read at 10:01:05,
        // clockText gets 65 seconds.
        const std::optional<QDateTime> &connectedAt = m_session->connectedAt();
        return TuvoCallIntro::clockText(connectedAt ? connectedAt->secsTo(m_clock.now()) : 0);
    }
    case TuvoCallPhase::Kind::ended:
        return u"Ended"_s;
    case TuvoCallPhase::Kind::failed:
        return u"Call"_s;
    }
    return {};
}

} // namespace quorvel
