/*
 * Keeps the signed-in user's bridge status and sessions current by polling, and derives a summary
 * line from a session list. startPolling launches pollOnce, which awaits refresh() and then arms a
 * one-shot timer for the next round; results are stored in the model and announced by signals.
 * stopPolling raises m_generation, and a round carrying an older number ends without arming
 * another.
 */
#include "TuvoCallBoardModel.h"

#include "claudecode/ClaudeCodeService.h"
#include "support/FireAndForget.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
const QString boardTag = u"TuvoCallBoard"_s;
}

TuvoCallBoardModel::TuvoCallBoardModel(TuvoCallBoardServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!m_services.clock)
        m_services.clock = &Clock::system();
}

TuvoCallBoardModel::~TuvoCallBoardModel() = default;

QDateTime TuvoCallBoardModel::now() const
{
    return m_services.clock->now();
}

QList<CCSession> TuvoCallBoardModel::working(const QList<CCSession> &sessions)
{
    QList<CCSession> result;
    for (const CCSession &session : sessions) {
        if (session.state == CCSessionState::working)
            result.append(session);
    }
    return result;
}

bool TuvoCallBoardModel::isWaiting(const CCSession &session, const QDateTime &since)
{
    if (session.state != CCSessionState::needsYou)
        return false;
    // A date that does not parse counts as not waiting, and so does activity exactly at the
    // cut-off.
    const std::optional<QDateTime> lastActivity = CCDates::parse(session.lastActivityAt);
    return lastActivity && *lastActivity > since;
}

QString TuvoCallBoardModel::summary(const QList<CCSession> &sessions, const QDateTime &now)
{
    const QDateTime cutOff = waitingCutOff(now);
    const auto waiting = std::count_if(sessions.begin(), sessions.end(),
                                       [&](const CCSession &session) { return isWaiting(session, cutOff); });
    const qsizetype busy = working(sessions).size();
    QStringList parts;
    // Zero counts are left out: two waiting and one working give "2 waiting on you · 1 working",
    // one working alone gives "1 working".
    if (waiting > 0)
        parts.append(QString::number(waiting) + u" waiting on you"_s);
    if (busy > 0)
        parts.append(QString::number(busy) + u" working"_s);
    return parts.isEmpty() ? u"Nothing needs you"_s : parts.join(u" \u00B7 "_s);
}

QCoro::Task<> TuvoCallBoardModel::refresh()
{
    // Signed out or without a client, nothing is read and the loaded flag stays as it was.
    const std::optional<QUuid> userId = m_services.currentUserId ? m_services.currentUserId() : std::nullopt;
    if (!userId || !m_services.client)
        co_return;
    QPointer<TuvoCallBoardModel> self(this);
    const ClaudeCodeService service(*m_services.client);
    // Both start before either is awaited.
    QCoro::Task<std::optional<CCBridgeStatus>> bridgeRead = service.fetchBridge(*userId);
    QCoro::Task<QList<CCSession>> sessionsRead = service.fetchSessions(std::nullopt, sessionLimit);
    bool ok = true;
    std::optional<CCBridgeStatus> bridge;
    QList<CCSession> sessions;
    try {
        bridge = co_await std::move(bridgeRead);
    } catch (...) {
        ok = false;
    }
    // Awaited even after a failed bridge read, so no read outlives the board's refresh.
    try {
        sessions = co_await std::move(sessionsRead);
    } catch (...) {
        ok = false;
    }
    // The model may have been destroyed during the awaits, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    // Rows read for an account that is no longer signed in are not this user's.
    if (ok && m_services.currentUserId() == userId) {
        // Both values are replaced or neither is, so a failed read leaves the previous ones in
        // place.
        m_bridge = std::move(bridge);
        Q_EMIT bridgeChanged();
        m_sessions = std::move(sessions);
        Q_EMIT sessionsChanged();
    }
    // Reached after failed reads too: loaded means a first attempt has ended, not that data
    // arrived.
    setLoaded();
}

void TuvoCallBoardModel::setLoaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    Q_EMIT loadedChanged();
}

void TuvoCallBoardModel::startPolling()
{
    // Stopping first gives a fresh generation: if m_generation was 4, the new round carries 5, and
    // a round still awaiting with 4 ends at its check.
    stopPolling();
    m_polling = true;
    fireAndForget(pollOnce(m_generation), boardTag);
}

void TuvoCallBoardModel::stopPolling()
{
    m_polling = false;
    ++m_generation;
    m_next.reset();
}

QCoro::Task<> TuvoCallBoardModel::pollOnce(quint64 generation)
{
    QPointer<TuvoCallBoardModel> self(this);
    co_await refresh();
    if (!self || !m_polling || generation != m_generation)
        co_return;
    // Armed only after the refresh has ended, so slow reads do not overlap within one generation.
    m_next = m_services.clock->singleShot(pollInterval, [this, generation] {
        if (m_polling && generation == m_generation)
            fireAndForget(pollOnce(generation), boardTag);
    });
}

} // namespace quorvel
