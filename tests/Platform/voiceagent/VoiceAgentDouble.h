/*
 * Gives tests two local peers for a voice call, each listening on a loopback port and handing out
 * its URL through address(). One is a real WebSocket server whose callbacks fill the counters and
 * buffers a test polls; the other answers the HTTP upgrade itself and then stops reading. The
 * callbacks run on the thread that built the object, so nothing arrives until that thread's event
 * loop turns.
 */
#pragma once

#include "support/Json.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QCryptographicHash>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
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
        // Port 0 lets the system pick a free port, which is why address() asks the server for the
        // number.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] {
            QWebSocket *socket = m_server.nextPendingConnection();
            // The newest connection takes over send(), speak() and hangUp(), while frames and PCM
            // from earlier ones still land in the same buffers.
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
    // Leaves m_binaryFrames as it is, so the frame count keeps running across a clear.
    void clearPcm() { m_pcm.clear(); }

    // Before a client has connected the event is dropped, not queued.
    void send(const Json &event)
    {
        if (m_socket)
            m_socket->sendTextMessage(QString::fromStdString(event.dump()));
    }
    // Starts the closing handshake; disconnects() rises later, once the socket reports it.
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
    // Turns null by itself when the socket is deleted, which the checks in the senders rely on.
    QPointer<QWebSocket> m_socket;
    int m_connections = 0;
    int m_disconnects = 0;
    QList<Json> m_frames;
    QByteArray m_pcm;
    int m_binaryFrames = 0;
};

// An agent that accepts the call and then neither reads nor writes: the WebSocket handshake by hand on a TCP
// socket of 127.0.0.1, then silence (no pong either, as a stuck peer behind an open socket).
class DeafVoiceAgent
{
public:
    DeafVoiceAgent()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { handshake(*socket); });
        });
    }

    QString address() const { return QStringLiteral("ws://127.0.0.1:%1/agent").arg(m_server.serverPort()); }
    bool answered() const { return m_answered; }

private:
    void handshake(QTcpSocket &socket)
    {
        if (m_answered)
            return; // deaf from now on: what the call sends stays unread
        // The request may come in several pieces, so they are gathered until the blank line that
        // ends the headers.
        m_request += socket.readAll();
        if (!m_request.contains("\r\n\r\n"))
            return;
        QByteArray key;
        // Header names ignore case but the Base64 key does not, so the match uses a lowered copy
        // and the value comes from the original line. Splitting at '\n' leaves a '\r', which
        // trimmed() removes.
        for (const QByteArray &line : m_request.split('\n')) {
            if (line.toLower().startsWith("sec-websocket-key:"))
                key = line.mid(line.indexOf(':') + 1).trimmed();
        }
        // RFC 6455 wants the Base64 of the raw SHA-1 digest of key plus this fixed GUID; a client
        // refuses the upgrade on any other value.
        const QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
        socket.write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: "
                     + accept + "\r\n\r\n");
        m_answered = true;
    }

    QTcpServer m_server;
    QByteArray m_request;
    bool m_answered = false;
};

} // namespace quorvel::test
