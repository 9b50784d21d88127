#pragma once

#include <QtCore/QPointer>
#include <QtCore/QtGlobal>

#include <chrono>
#include <memory>

class QIODevice;
class QNetworkReply;

namespace quorvel {

class Clock;
class ClockTimer;

// Aborts a reply once no byte has moved either way for `limit`, however long the transfer runs in all.
// Progress comes from Qt's progress signals and readyRead, and from the body device's position and the
// bytes the reply holds, looked at twenty times per limit; a change seen only by looking counts from the
// look before, so a stalled reply ends `limit` after its last byte, at most a twentieth sooner.
class InactivityWatchdog
{
public:
    // Watches `reply` from now on; `body` is the device an upload reads from, if any.
    InactivityWatchdog(Clock &clock, std::chrono::milliseconds limit, QNetworkReply *reply, QIODevice *body = nullptr);
    ~InactivityWatchdog();

    // Connects the reply's progress signals; the connections end with the reply.
    static std::shared_ptr<InactivityWatchdog> watch(Clock &clock, std::chrono::milliseconds limit, QNetworkReply *reply,
                                                     QIODevice *body = nullptr);

    void noteProgress(qint64 sent, qint64 received);
    void noteArrival();
    void stop();
    bool fired() const { return m_fired; }

private:
    qint64 mark() const;
    void check();

    Clock &m_clock;
    std::chrono::milliseconds m_limit;
    QPointer<QNetworkReply> m_reply;
    QPointer<QIODevice> m_body;
    std::unique_ptr<ClockTimer> m_timer;
    qint64 m_sent = 0;
    qint64 m_received = 0;
    qint64 m_lastMark = 0;
    qint64 m_lastProgressMs = 0;
    qint64 m_lastCheckMs = 0;
    bool m_fired = false;
};

} // namespace quorvel
