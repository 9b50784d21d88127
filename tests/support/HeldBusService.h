#pragma once

#include "PrivateSessionBus.h"

#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>

#include <functional>
#include <memory>
#include <utility>

namespace quorvel::test {

// A service on a private bus that has hung: it takes every call to its object (and the paths below it) and holds
// it until answerAll(), which answers what it holds and from then on each call at once, with `reply`'s answer. It
// lives on a thread of its own, so it takes the calls also while the test's thread waits; answerAll() may be
// called from any thread (a watchdog's).
class HeldBusService final : public QDBusVirtualObject
{
public:
    using Reply = std::function<QDBusMessage(const QDBusMessage &call)>;

    HeldBusService(PrivateSessionBus &bus, const QString &service, const QString &path, Reply reply)
        : m_reply(std::move(reply))
    {
        m_connection = bus.connect(QStringLiteral("held-") + service);
        m_registered = m_connection->registerService(service)
            && m_connection->registerVirtualObject(path, this, QDBusConnection::SubPath);
        m_service = service;
        m_path = path;
        // Registered first: the connection gives the object a child of its own on this thread.
        m_thread.start();
        moveToThread(&m_thread);
    }
    ~HeldBusService() override
    {
        answerAll();
        m_connection->unregisterObject(m_path, QDBusConnection::UnregisterTree);
        m_connection->unregisterService(m_service);
        m_thread.quit();
        m_thread.wait();
    }

    bool registered() const { return m_registered; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QMutexLocker locker(&m_lock);
        if (m_answering)
            connection.send(m_reply(message));
        else
            m_held.append({message, connection});
        return true;
    }
    QString introspect(const QString &) const override { return {}; }

    int held() const
    {
        QMutexLocker locker(&m_lock);
        return int(m_held.size());
    }
    void answerAll()
    {
        QMutexLocker locker(&m_lock);
        m_answering = true;
        for (auto &[message, connection] : m_held)
            connection.send(m_reply(message));
        m_held.clear();
    }

private:
    Reply m_reply;
    QThread m_thread;
    std::unique_ptr<QDBusConnection> m_connection;
    QString m_service;
    QString m_path;
    bool m_registered = false;
    mutable QMutex m_lock;
    bool m_answering = false;
    QList<std::pair<QDBusMessage, QDBusConnection>> m_held;
};

} // namespace quorvel::test
