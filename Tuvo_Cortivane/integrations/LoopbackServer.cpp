/*
 * Runs an HTTP listener whose sockets live on a private thread while the handlers run on the
 * thread that built the server. Bytes gather in a buffer until LoopbackHTTP::parse finds a whole
 * or a bad request; a whole one is queued to `home`, the handler's coroutine runs there, and its
 * response is queued back to `sockets` for writing. The socket travels as a QPointer, so an answer
 * for a closed connection is dropped. start(), stop(), isListening() and the destructor can block
 * on the sockets' thread, so they must not be called from it.
 */
#include "LoopbackServer.h"

#include "support/FireAndForget.h"
#include "support/QuorvelError.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

using namespace Qt::StringLiterals;

namespace quorvel {

// Shared, so that socket callbacks and waiting coroutines can hold a weak_ptr and find out whether
// the server still exists.
struct LoopbackServer::Core
{
    LoopbackHandler handler;
    // Lives on the creating thread: handlers run there.
    QObject home;
    QThread thread;
    // Lives on `thread`, with the listener and every socket as its children.
    QObject *sockets = nullptr;
    QTcpServer *listener = nullptr;
    bool started = false;
};

namespace {

// Must run on the sockets' thread: the socket is deleted there, so it cannot vanish between the
// test and the write. disconnectFromHost() closes only after the pending bytes are written.
void loopbackAnswer(const QPointer<QTcpSocket> &socket, const QByteArray &bytes)
{
    if (!socket)
        return;
    socket->write(bytes);
    socket->disconnectFromHost();
}

// All arguments are taken by value, because the coroutine can stay suspended long after the lambda
// that started it has returned.
QCoro::Task<> loopbackRespond(std::weak_ptr<LoopbackServer::Core> weak, LoopbackHandler handler,
                              LoopbackHTTP::Request request, QPointer<QTcpSocket> socket)
{
    const LoopbackHTTP::Response response = co_await handler(std::move(request));
    // Locked only after the wait, so a slow handler does not keep the core alive once the server
    // is gone.
    const std::shared_ptr<LoopbackServer::Core> core = weak.lock();
    if (!core)
        co_return;
    QMetaObject::invokeMethod(core->sockets, [socket, bytes = response.encoded()] { loopbackAnswer(socket, bytes); });
}

void loopbackAccept(const std::weak_ptr<LoopbackServer::Core> &weak, QTcpServer *listener)
{
    while (QTcpSocket *socket = listener->nextPendingConnection()) {
        // Accepted connections outlive a stopped listener.
        socket->setParent(listener->parent());
        socket->setReadBufferSize(LoopbackServer::readChunk);
        // Shared by the two callbacks below and freed with their connections.
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        QPointer<QTcpSocket> guard(socket);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [weak, socket, guard, buffer, answered] {
            if (*answered)
                return;
            const std::shared_ptr<LoopbackServer::Core> core = weak.lock();
            if (!core) {
                socket->abort();
                return;
            }
            // Each piece is followed by a parse of everything gathered so far. A request of
            // 100,000 bytes takes at least two reads, the first of at most 65,536, and stays
            // incomplete until the last piece is in.
            while (socket->bytesAvailable() > 0) {
                buffer->append(socket->read(LoopbackServer::readChunk));
                const LoopbackHTTP::Parsed parsed =
                    LoopbackHTTP::parse(*buffer, LoopbackHTTP::listenerBodyLimit, LoopbackHTTP::listenerHeadLimit);
                if (parsed.kind == LoopbackHTTP::Parsed::Kind::incomplete)
                    continue;
                *answered = true;
                buffer->clear();
                if (parsed.kind == LoopbackHTTP::Parsed::Kind::bad) {
                    loopbackAnswer(guard, LoopbackHTTP::Response{400, std::nullopt, {}}.encoded());
                    return;
                }
                // Bytes after the request are dropped.
                QMetaObject::invokeMethod(&core->home, [weak, handler = core->handler, request = parsed.request, guard] {
                    fireAndForget(loopbackRespond(weak, handler, request, guard), u"LoopbackServer.respond"_s);
                });
                return;
            }
        });
        // A peer that closes before a whole request gets no answer.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, answered] {
            if (!*answered)
                socket->abort();
            socket->deleteLater();
        });
        // Bytes may have arrived before readyRead was connected; without this a request that was
        // already whole would wait for a signal that need not come.
        if (socket->bytesAvailable() > 0)
            Q_EMIT socket->readyRead();
    }
}

} // namespace

LoopbackServer::LoopbackServer(LoopbackHandler handler)
    : m_core(std::make_shared<Core>())
{
    m_core->handler = std::move(handler);
    m_core->thread.setObjectName(u"com.quorvel.mac.loopback"_s);
}

LoopbackServer::~LoopbackServer()
{
    if (!m_core->started)
        return;
    QMetaObject::invokeMethod(
        m_core->sockets,
        [core = m_core.get()] {
            // An answer already handed over still reaches its peer (the sign-in page after the redirect).
            const QObjectList children = core->sockets->children();
            // The thread's event loop ends next, so unsent bytes have to be pushed out here, with
            // up to 2 s for each socket.
            for (QObject *child : children)
                if (auto *socket = qobject_cast<QTcpSocket *>(child); socket && socket->bytesToWrite() > 0)
                    socket->waitForBytesWritten(2000);
            // Sockets and listener are deleted on their own thread while it still runs. The list
            // is a copy, since each deletion changes the parent's children.
            qDeleteAll(children);
            core->listener = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_core->thread.quit();
    m_core->thread.wait();
    // Allowed from this thread only because wait() has seen the other one finish.
    delete m_core->sockets;
    m_core->sockets = nullptr;
}

quint16 LoopbackServer::start()
{
    if (m_core->started)
        throw QuorvelError(u"The loopback listener was already started."_s);
    // Set before listening is tried: a start that fails cannot be repeated, but the destructor
    // still ends the thread.
    m_core->started = true;
    m_core->thread.start();
    m_core->sockets = new QObject;
    m_core->sockets->moveToThread(&m_core->thread);
    quint16 port = 0;
    QString failure;
    std::weak_ptr<Core> weak = m_core;
    // The blocking call is what lets the lambda write to `port` and `failure` by reference: both
    // locals outlive it.
    QMetaObject::invokeMethod(
        m_core->sockets,
        [core = m_core.get(), weak, &port, &failure] {
            auto *listener = new QTcpServer(core->sockets);
            if (!listener->listen(QHostAddress::LocalHost, 0)) {
                failure = listener->errorString();
                delete listener;
                return;
            }
            core->listener = listener;
            QObject::connect(listener, &QTcpServer::newConnection, listener, [weak, listener] { loopbackAccept(weak, listener); });
            port = listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
    // Port 0 asked the system to choose, and a bound listener reports the real number, so 0 here
    // means that listening failed.
    if (port == 0)
        throw QuorvelError(failure.isEmpty() ? u"No local port is available."_s : failure);
    return port;
}

void LoopbackServer::stop()
{
    if (!m_core->started)
        return;
    QMetaObject::invokeMethod(
        m_core->sockets,
        [core = m_core.get()] {
            // Only the listener goes. Accepted sockets are children of `sockets` and the thread
            // runs on, so their requests can still be answered; a second stop finds null.
            if (core->listener) {
                core->listener->close();
                delete core->listener;
                core->listener = nullptr;
            }
        },
        Qt::BlockingQueuedConnection);
}

bool LoopbackServer::isListening() const
{
    if (!m_core->started)
        return false;
    bool listening = false;
    QMetaObject::invokeMethod(
        m_core->sockets, [core = m_core.get(), &listening] { listening = core->listener && core->listener->isListening(); },
        Qt::BlockingQueuedConnection);
    return listening;
}

} // namespace quorvel
