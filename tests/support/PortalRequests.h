#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

namespace quorvel::test {

// The path the desktop portal gives a caller's request or session: its unique name ("…/request/1_42/<token>").
inline QString portalObjectPath(const QString &kind, const QString &caller, const QString &token)
{
    QString sender = caller.mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/") + kind + u'/' + sender + u'/' + token;
}

// The Request path of a call whose options carry the caller's "handle_token".
inline QString portalRequestPath(const QString &caller, const QVariantMap &options)
{
    return portalObjectPath(QStringLiteral("request"), caller, options.value(QStringLiteral("handle_token")).toString());
}

// The Response that ends a request, sent on a later turn of `context`'s thread, as a portal answers once the user
// (or its back end) is done.
inline void answerPortalRequestLater(QObject *context, QDBusConnection bus, const QString &handle, uint response,
                                     const QVariantMap &results = {})
{
    QTimer::singleShot(0, context, [bus, handle, response, results]() mutable {
        QDBusMessage signal
            = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << results;
        bus.send(signal);
    });
}

} // namespace quorvel::test
