/*
 * Runs one portal request as a coroutine. call() subscribes to the expected request path, sends
 * the method call, then waits until onResponse() has set m_done and the result. close() feeds
 * onResponse() a cancelled answer itself, so a waiting call() ends the same way. m_done lets only
 * the first outcome count, which is why an object serves a single request.
 */
#include "DesktopPortalRequest.h"

#include "support/SignalWake.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>

#include <qcoro/qcorodbuspendingcall.h>

namespace quorvel {

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

DesktopPortalRequest::DesktopPortalRequest(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

QString DesktopPortalRequest::objectPathIn(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

bool DesktopPortalRequest::listen(const QString &path)
{
    // Only the portal's own signals count: QtDBus matches the sender against the name's owner.
    return m_bus.connect(service, path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
}

void DesktopPortalRequest::stopListening()
{
    m_bus.disconnect(service, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
}

void DesktopPortalRequest::onResponse(uint response, const QVariantMap &results)
{
    if (m_done)
        return;
    m_done = true;
    m_response = response;
    m_results = results;
    Q_EMIT answered();
}

void DesktopPortalRequest::close()
{
    if (m_done)
        return;
    // The path is empty until call() has chosen it; before that there is nothing to close on the
    // bus.
    if (!m_requestPath.isEmpty())
        m_bus.asyncCall(QDBusMessage::createMethodCall(service, m_requestPath, requestInterface, QStringLiteral("Close")));
    // Answers locally as cancelled without waiting for the portal to confirm.
    onResponse(1, {});
}

QCoro::Task<DesktopPortalRequest::Answer> DesktopPortalRequest::call(QString interface, QString method, QVariantList arguments,
                                                                     QVariantMap options)
{
    if (!m_bus.isConnected())
        co_return Answer{false, QStringLiteral("no session bus"), QStringLiteral("no session bus"), 2, {}};
    // The request's path is known before the call, so its answer cannot slip past us.
    const QString token = QStringLiteral("quorvel_") + QUuid::createUuid().toString(QUuid::Id128);
    // The portal builds request paths from the caller's bus name without its colon and with dots
    // as underscores: ":1.42" becomes "1_42", giving ".../request/1_42/quorvel_" and the token.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    m_requestPath = objectPath + QStringLiteral("/request/") + sender + u'/' + token;
    listen(m_requestPath);

    QDBusMessage message = QDBusMessage::createMethodCall(service, objectPath, interface, method);
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    message.setArguments(arguments);
    // The object may be deleted while the call is suspended, so no member may be read after the
    // await until this pointer is checked. A lost object answers as cancelled, not as unasked, so
    // the caller opens no other panel.
    QPointer<DesktopPortalRequest> self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(message);
    if (!self)
        co_return Answer{true, {}, {}, 1, {}};
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Makes a later close() do nothing, as no request exists.
        m_done = true;
        stopListening();
        co_return Answer{false, reply.errorName(), reply.errorMessage(), 2, {}};
    }
    const QString handle = reply.arguments().isEmpty() ? QString()
                                                       : qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
    if (!handle.isEmpty() && handle != m_requestPath) {
        // Older portals pick their own path.
        stopListening();
        m_requestPath = handle;
        listen(m_requestPath);
    }
    // Tests the flag before waiting: a Response or close() may have come before the method's
    // reply, and its signal would not be sent again.
    while (!m_done) {
        if (!co_await SignalWake(this, &DesktopPortalRequest::answered))
            co_return Answer{true, {}, {}, 1, {}};
    }
    stopListening();
    co_return Answer{true, {}, {}, m_response, m_results};
}

} // namespace quorvel
