#pragma once

#include "support/Json.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtNetwork/QHostAddress>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>

namespace quorvel::test {

// The hosted voice agent's stand-in on 127.0.0.1: records the JSON frames and the PCM a call sends and
// speaks back when the test says so.
class VoiceAgentDouble
{
public:
    VoiceAgentDouble()
        : m_server(QStringLiteral("voice agent double"), QWebSocketServer::NonSecureMode)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] {
            QWebSocket *socket = m_server.nextPendingConnection();
            m_socket = socket;
            ++m_connections;
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                             [this](const QString &text) { m_frames.append(parseJson(text.toUtf8())); });
            QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, [this](const QByteArray &pcm) {
                m_pcm.append(pcm);
                ++m_binaryFrames;
            });
            QObject::connect(socket, &QWebSocket::disconnected, socket, [this] { ++m_disconnects; });
        });
    }

    QString address() const { return QStringLiteral("ws://127.0.0.1:%1/agent").arg(m_server.serverPort()); }
    int connections() const { return m_connections; }
    int disconnects() const { return m_disconnects; }
    const QList<Json> &frames() const { return m_frames; }
    const QByteArray &pcm() const { return m_pcm; }
    int binaryFrames() const { return m_binaryFrames; }
    void clearPcm() { m_pcm.clear(); }

    void send(const Json &event)
    {
        if (m_socket)
            m_socket->sendTextMessage(QString::fromStdString(event.dump()));
    }
    void hangUp()
    {
        if (m_socket)
            m_socket->close();
    }
    void speak(const QByteArray &pcm)
    {
        if (m_socket)
            m_socket->sendBinaryMessage(pcm);
    }

private:
    QWebSocketServer m_server;
    QPointer<QWebSocket> m_socket;
    int m_connections = 0;
    int m_disconnects = 0;
    QList<Json> m_frames;
    QByteArray m_pcm;
    int m_binaryFrames = 0;
};

} // namespace quorvel::test
