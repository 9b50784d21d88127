#include "InactivityWatchdog.h"

#include "support/Clock.h"

#include <QtNetwork/QNetworkReply>

namespace quorvel {

InactivityWatchdog::InactivityWatchdog(Clock &clock, std::chrono::milliseconds limit, QNetworkReply *reply,
                                       QIODevice *body)
    : m_clock(clock)
    , m_limit(limit)
    , m_reply(reply)
    , m_body(body)
{
    m_lastMark = mark();
    m_lastProgressMs = m_clock.now().toMSecsSinceEpoch();
    m_lastCheckMs = m_lastProgressMs;
    const auto step = std::max(std::chrono::milliseconds(1), limit / 20);
    // The timer is owned here and destroyed with the watchdog, so `this` never dangles.
    m_timer = clock.repeating(step, [this] { check(); });
}

InactivityWatchdog::~InactivityWatchdog() = default;

std::shared_ptr<InactivityWatchdog> InactivityWatchdog::watch(Clock &clock, std::chrono::milliseconds limit,
                                                              QNetworkReply *reply, QIODevice *body)
{
    auto watchdog = std::make_shared<InactivityWatchdog>(clock, limit, reply, body);
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [watchdog](qint64 sent, qint64) { watchdog->noteProgress(sent, 0); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [watchdog](qint64 received, qint64) { watchdog->noteProgress(0, received); });
    // Progress signals are throttled; every arriving block raises readyRead.
    QObject::connect(reply, &QIODevice::readyRead, reply, [watchdog] { watchdog->noteArrival(); });
    return watchdog;
}

void InactivityWatchdog::noteProgress(qint64 sent, qint64 received)
{
    if (sent <= m_sent && received <= m_received)
        return;
    m_sent = std::max(m_sent, sent);
    m_received = std::max(m_received, received);
    noteArrival();
}

void InactivityWatchdog::noteArrival()
{
    m_lastProgressMs = m_clock.now().toMSecsSinceEpoch();
    m_lastCheckMs = m_lastProgressMs;
    m_lastMark = mark();
}

void InactivityWatchdog::stop()
{
    m_timer.reset();
}

qint64 InactivityWatchdog::mark() const
{
    return m_sent + m_received + (m_body ? m_body->pos() : 0) + (m_reply ? m_reply->bytesAvailable() : 0);
}

void InactivityWatchdog::check()
{
    const qint64 nowMs = m_clock.now().toMSecsSinceEpoch();
    const qint64 previousCheckMs = m_lastCheckMs;
    m_lastCheckMs = nowMs;
    // Bytes seen only by looking moved at some time since the previous look: count from then, so a
    // limit of silence is never stretched by the length of a look's step.
    if (const qint64 now = mark(); now != m_lastMark) {
        m_lastMark = now;
        m_lastProgressMs = std::max(m_lastProgressMs, previousCheckMs);
        return;
    }
    if (nowMs - m_lastProgressMs < m_limit.count())
        return;
    m_fired = true;
    m_timer->stop();
    if (m_reply)
        m_reply->abort();
}

} // namespace quorvel
