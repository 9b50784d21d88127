/*
 * Takes the method calls sent to one bus name, records them, and then holds them for good, answers
 * with a late error, or relays them to a real service on a second bus. handleMessage only queues a
 * call; take picks the route on this object's thread, and forward and answerLate reply on the
 * connection the call came in by. A name that hands over the sign-in relays without delay until a
 * GetSecrets call succeeds, and stalls from then on.
 */
#include "StandInName.h"

#include "CallRecord.h"

#include <QtCore/QTimer>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusPendingCallWatcher>

namespace quorvel::test {

namespace {

// Whether `reply` ended the read of the stored sign-in: its secret handed over.
bool readTheSignIn(const QDBusMessage &call, const QDBusMessage &reply)
{
    // An error reply to GetSecrets leaves the sign-in open, so later calls still pass undelayed.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    return call.member() == QStringLiteral("GetSecrets");
}

} // namespace

StandInName::StandInName(Setup setup, CallRecord &record)
    : m_setup(std::move(setup))
    , m_record(record)
    , m_connectionName(QStringLiteral("stand-in ") + m_setup.name)
{
    m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_setup.busAddress, m_connectionName));
    if (!m_connection->isConnected())
        return;
    if (!m_setup.behindAddress.isEmpty()) {
        m_behindName = QStringLiteral("behind ") + m_setup.name;
        m_behind = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_setup.behindAddress, m_behindName));
    }
    // Every path: a caller may ask for any object under the name (a portal's requests, a keyring's items).
    if (!m_connection->registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath))
        return;
    // Comes after the handler is registered, so no call reaches the name while nothing takes it. A
    // name that already has an owner is refused rather than queued for, and m_claimed stays false.
    m_claimed = m_connection->interface()->registerService(m_setup.name, QDBusConnectionInterface::DontQueueService,
                                                           QDBusConnectionInterface::DontAllowReplacement)
                    .value()
        == QDBusConnectionInterface::ServiceRegistered;
}

StandInName::~StandInName()
{
    m_connection.reset();
    QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_behind) {
        m_behind.reset();
        QDBusConnection::disconnectFromBus(m_behindName);
    }
}

QString StandInName::uniqueName() const
{
    return m_connection ? m_connection->baseService() : QString();
}

QString StandInName::introspect(const QString &) const
{
    // Never asked: an Introspect call is a call like any other, taken by handleMessage.
    return {};
}

bool StandInName::handleMessage(const QDBusMessage &message, const QDBusConnection &)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // On this object's thread, where its timers and records live.
    QMetaObject::invokeMethod(this, [this, message] { take(message); });
    // True tells QtDBus the call is taken, so it sends no error reply of its own.
    return true;
}

void StandInName::take(const QDBusMessage &message)
{
    if (m_behind && m_setup.handsOverSignIn && !m_signInHandedOver) {
        note(QStringLiteral("passed"), message);
        forward(message, 0, true);
        return;
    }
    note(QStringLiteral("held"), message);
    // Without a delay the call is kept and never forwarded, even with a service behind.
    if (!m_setup.answerAfterMs) {
        m_held.append(message);
        return;
    }
    if (m_behind)
        forward(message, *m_setup.answerAfterMs, false);
    else
        QTimer::singleShot(*m_setup.answerAfterMs, this, [this, message] { answerLate(message); });
}

// The delay starts when the real reply arrives: a service that takes 50 ms with delayMs 200 keeps
// the caller waiting about 250 ms.
void StandInName::forward(const QDBusMessage &message, int delayMs, bool signInRead)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_setup.name, message.path(), message.interface(), message.member());
    // Received arguments (structures, arrays, variants) are marshalled again as they came.
    call.setArguments(message.arguments());
    auto *watcher = new QDBusPendingCallWatcher(m_behind->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, message, delayMs, signInRead](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        const QDBusMessage reply = done->reply();
        // Built from the caller's message, not the forwarded one, so the reply carries the serial
        // and destination the caller waits on.
        const QDBusMessage answer = reply.type() == QDBusMessage::ErrorMessage
            ? message.createErrorReply(reply.errorName(), reply.errorMessage())
            : message.createReply(reply.arguments());
        if (signInRead && readTheSignIn(message, reply)) {
            m_signInHandedOver = true;
            m_record.line({QStringLiteral("handed-over"), m_setup.name});
        }
        if (!message.isReplyRequired())
            return;
        // A zero delay sends at once and records no "answered" line.
        if (delayMs <= 0) {
            m_connection->send(answer);
            return;
        }
        QTimer::singleShot(delayMs, this, [this, message, answer] {
            m_connection->send(answer);
            note(QStringLiteral("answered"), message);
        });
    });
}

void StandInName::answerLate(const QDBusMessage &message)
{
    if (message.isReplyRequired())
        m_connection->send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                    QStringLiteral("The service took too long and has nothing to say")));
    note(QStringLiteral("answered"), message);
}

void StandInName::note(const QString &what, const QDBusMessage &message)
{
    // On a received message service() is the sender's unique name.
    const qint64 pid = m_setup.pidOf ? m_setup.pidOf(message.service()) : 0;
    m_record.line({what, QString::number(pid), m_setup.name, message.path(), message.interface(), message.member()});
}

} // namespace quorvel::test
