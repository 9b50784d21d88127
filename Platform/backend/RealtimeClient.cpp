#include "RealtimeClient.h"

#include "RealtimeChannel.h"

#include "support/Clock.h"

#include <nlohmann/json.hpp>

#include <QtCore/QUrlQuery>
#include <QtWebSockets/QWebSocket>

using namespace Qt::StringLiterals;

namespace quorvel {

RealtimeClient::RealtimeClient(QUrl socketUrl, QString apiKey, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_socketUrl(std::move(socketUrl))
    , m_apiKey(std::move(apiKey))
    , m_clock(clock)
{
}

RealtimeClient::~RealtimeClient()
{
    m_wantsConnection = false;
    m_heartbeat.reset();
    m_reconnect.reset();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    qDeleteAll(m_channels);
}

RealtimeChannel *RealtimeClient::channel(const QString &name, bool isPrivate)
{
    auto *created = new RealtimeChannel(*this, name, isPrivate);
    m_channels.append(created);
    return created;
}

QCoro::Task<> RealtimeClient::removeChannel(RealtimeChannel *channel)
{
    if (!m_channels.contains(channel))
        co_return;
    m_channels.removeAll(channel);
    co_await channel->unsubscribe();
    channel->deleteLater();
    if (m_channels.isEmpty())
        disconnectSocket();
}

void RealtimeClient::setAuth(QString accessToken)
{
    if (accessToken == m_accessToken)
        return;
    m_accessToken = std::move(accessToken);
    for (RealtimeChannel *channel : std::as_const(m_channels))
        channel->pushAccessToken(m_accessToken);
}

QCoro::Task<> RealtimeClient::refreshAuth(std::optional<QString> refused)
{
    if (!m_tokenSource)
        co_return;
    QPointer<RealtimeClient> self(this);
    const std::optional<QString> token = co_await m_tokenSource(std::move(refused));
    if (self && token)
        setAuth(*token);
}

QUrl RealtimeClient::urlWithParameters() const
{
    QUrl url = m_socketUrl;
    QUrlQuery query;
    query.addQueryItem(u"apikey"_s, m_apiKey);
    query.addQueryItem(u"vsn"_s, u"1.0.0"_s);
    url.setQuery(query);
    return url;
}

void RealtimeClient::connectSocket()
{
    m_wantsConnection = true;
    // Without a backend address there is nowhere to connect (and nothing to retry).
    if (m_socket || m_socketUrl.host().isEmpty())
        return;
    m_socket = std::make_unique<QWebSocket>();
    QObject::connect(m_socket.get(), &QWebSocket::connected, this, &RealtimeClient::onConnected);
    QObject::connect(m_socket.get(), &QWebSocket::disconnected, this, &RealtimeClient::onDisconnected);
    QObject::connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &RealtimeClient::onText);
    m_socket->open(urlWithParameters());
}

void RealtimeClient::disconnectSocket()
{
    m_wantsConnection = false;
    m_heartbeat.reset();
    m_reconnect.reset();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->close();
        m_socket.release()->deleteLater();
    }
}

bool RealtimeClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

std::chrono::milliseconds RealtimeClient::reconnectDelay(int attempt)
{
    static constexpr int delays[] = {1000, 2000, 5000, 10000};
    return std::chrono::milliseconds(delays[std::clamp(attempt, 0, 3)]);
}

QString RealtimeClient::send(const QString &topic, const QString &event, const Json &payload, const QString &joinRef)
{
    const QString ref = QString::number(++m_ref);
    if (!isConnected())
        return ref;
    Json message = {{"topic", topic.toStdString()}, {"event", event.toStdString()}, {"payload", payload}, {"ref", ref.toStdString()}};
    if (!joinRef.isEmpty())
        message["join_ref"] = joinRef.toStdString();
    m_socket->sendTextMessage(QString::fromStdString(message.dump()));
    return ref;
}

void RealtimeClient::onConnected()
{
    m_log.info(u"🔌", u"Realtime connected");
    m_reconnectAttempts = 0;
    m_pendingHeartbeatRef.clear();
    QPointer<RealtimeClient> self(this);
    m_heartbeat = m_clock.repeating(heartbeatInterval, [self] {
        if (self)
            self->sendHeartbeat();
    });
    for (RealtimeChannel *channel : std::as_const(m_channels))
        channel->rejoin();
    Q_EMIT connected();
}

void RealtimeClient::onDisconnected()
{
    m_heartbeat.reset();
    m_pendingHeartbeatRef.clear();
    if (m_socket)
        m_socket.release()->deleteLater();
    m_log.info(u"🔌", u"Realtime disconnected");
    Q_EMIT disconnected();
    if (m_wantsConnection)
        scheduleReconnect();
}

void RealtimeClient::scheduleReconnect()
{
    const auto delay = reconnectDelay(m_reconnectAttempts++);
    QPointer<RealtimeClient> self(this);
    m_reconnect = m_clock.singleShot(delay, [self] {
        if (self && self->m_wantsConnection)
            self->connectSocket();
    });
}

void RealtimeClient::sendHeartbeat()
{
    if (!isConnected())
        return;
    if (!m_pendingHeartbeatRef.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead even if the socket has not noticed.
        m_log.warning(u"💔", u"Realtime heartbeat timed out; reconnecting");
        m_socket->abort();
        return;
    }
    m_pendingHeartbeatRef = send(u"phoenix"_s, u"heartbeat"_s, Json::object());
}

void RealtimeClient::onText(const QString &text)
{
    const Json message = Json::parse(text.toStdString(), nullptr, false);
    if (!message.is_object()) {
        m_log.warning(u"⚠️", u"Ignoring a realtime message that is not a JSON object");
        return;
    }
    const QString topic = jsonText(message, "topic");
    if (topic == QLatin1String("phoenix")) {
        if (jsonText(message, "ref") == m_pendingHeartbeatRef)
            m_pendingHeartbeatRef.clear();
        return;
    }
    // Listeners may open or remove channels while a message is delivered: walk a copy, skip the removed.
    const QList<RealtimeChannel *> channels = m_channels;
    for (RealtimeChannel *channel : channels) {
        if (m_channels.contains(channel) && channel->topic() == topic)
            channel->handleMessage(message);
    }
}

} // namespace quorvel
