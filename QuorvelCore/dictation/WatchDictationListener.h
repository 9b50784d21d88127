#pragma once

#include "support/Logger.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class DictationCoordinator;
class RealtimeChannel;
class RealtimeClient;
struct DictationRecord;

// Brings dictations made on the watch to this computer: one realtime channel on the signed-in user's
// "dictations" inserts, repaired by a health check every 30 s and after a wake, and a catch-up query every
// minute for rows the channel missed. The coordinator decides what each row becomes. UI thread only.
// The channel is "dictations:user:<ID>" over Platform's `RealtimeClient`, its statuses from
// `RealtimeChannel::stateChanged`; the catch-up runs every second healthy check, and the run's first catch-up only
// marks rows handled. Rows of another or no user and replies for a previous user are dropped; rebuilds are
// serialised, and one whose user is gone removes its channel.
class WatchDictationListener final : public QObject
{
    Q_OBJECT

public:
    enum class ChannelStatus { unsubscribed, subscribing, subscribed, unsubscribing };
    static constexpr std::chrono::seconds healthInterval{30};
    static constexpr int catchUpLimit = 20;

    struct Services
    {
        RealtimeClient *realtime = nullptr;
        Clock *clock = nullptr;
        DictationCoordinator *coordinator = nullptr;
        // The newest dictation rows of the signed-in session, newest first.
        std::function<QCoro::Task<QList<DictationRecord>>(int)> fetchRecent;
    };

    explicit WatchDictationListener(Services services, QObject *parent = nullptr);
    ~WatchDictationListener() override;

    // Once at start-up: serves `currentUser` at once and starts the health checks.
    void start(std::optional<QUuid> currentUser);
    // Every signed-in user (none when signed out); a repeated id changes nothing.
    void userChanged(std::optional<QUuid> user);
    // The computer woke from sleep: the socket is likely dead, rebuild at once.
    void handleWake();

    ChannelStatus channelStatus() const { return m_channelStatus; }
    RealtimeChannel *channel() const;
    bool isRebuilding() const { return m_rebuilding; }
    static QString channelName(const QUuid &user);
    static QString statusName(ChannelStatus status);

Q_SIGNALS:
    void rebuildFinished();

private:
    QCoro::Task<> ensureChannel(QUuid user, bool forced);
    QCoro::Task<> rebuildChannel(QUuid user);
    QCoro::Task<> teardown();
    QCoro::Task<> catchUp();
    void checkHealth();
    QString socketWord() const;

    Services m_services;
    std::optional<QUuid> m_intendedUserId;
    bool m_started = false;
    bool m_userKnown = false;
    QPointer<RealtimeChannel> m_channel;
    int m_insertToken = 0;
    ChannelStatus m_channelStatus = ChannelStatus::unsubscribed;
    bool m_rebuilding = false;
    bool m_socketConnecting = false;
    bool m_hasSeededCatchUp = false;
    qint64 m_healthTicks = 0;
    std::unique_ptr<ClockTimer> m_healthTimer;
    Logger m_log{QStringLiteral("WatchDictationListener")};
};

} // namespace quorvel
