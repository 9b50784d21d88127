#pragma once

#include "BackendJson.h"

#include "support/Logger.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace quorvel {

class Clock;
class ClockTimer;
class RealtimeChannel;

// Phoenix-channel realtime over one WebSocket: heartbeats, reconnect with back-off, rejoin of channels.
class RealtimeClient : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds heartbeatInterval{25};

    RealtimeClient(QUrl socketUrl, QString apiKey, Clock &clock, QObject *parent = nullptr);
    ~RealtimeClient() override;

    RealtimeChannel *channel(const QString &name, bool isPrivate = false);
    QCoro::Task<> removeChannel(RealtimeChannel *channel);
    QList<RealtimeChannel *> channels() const { return m_channels; }

    // The token sent with joins; pushed to joined channels when it changes.
    void setAuth(QString accessToken);
    // Asked before every join and rejoin for the token to carry (nothing = keep the current one); after a
    // join the server refused for an expired token, given that token, for the renewed one.
    using AccessTokenSource = std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> refused)>;
    void setAccessTokenSource(AccessTokenSource source) { m_tokenSource = std::move(source); }
    // Brings the token up to date from the source; never throws.
    QCoro::Task<> refreshAuth(std::optional<QString> refused = std::nullopt);
    const QString &accessToken() const { return m_accessToken; }

    void connectSocket();
    void disconnectSocket();
    bool isConnected() const;
    // Reconnect delays: 1 s, 2 s, 5 s, then 10 s per attempt.
    static std::chrono::milliseconds reconnectDelay(int attempt);

    // Called by channels.
    QString send(const QString &topic, const QString &event, const Json &payload, const QString &joinRef = {});
    Clock &clock() const { return m_clock; }

Q_SIGNALS:
    void connected();
    void disconnected();

private:
    void onConnected();
    void onDisconnected();
    void onText(const QString &text);
    void sendHeartbeat();
    void scheduleReconnect();
    QUrl urlWithParameters() const;

    QUrl m_socketUrl;
    QString m_apiKey;
    Clock &m_clock;
    QString m_accessToken;
    AccessTokenSource m_tokenSource;
    std::unique_ptr<QWebSocket> m_socket;
    QList<RealtimeChannel *> m_channels;
    std::unique_ptr<ClockTimer> m_heartbeat;
    std::unique_ptr<ClockTimer> m_reconnect;
    QString m_pendingHeartbeatRef;
    quint64 m_ref = 0;
    int m_reconnectAttempts = 0;
    bool m_wantsConnection = false;
    Logger m_log{QStringLiteral("BackendRealtime")};
};

} // namespace quorvel
