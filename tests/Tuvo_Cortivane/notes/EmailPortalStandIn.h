#pragma once

#include "PortalRequests.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>

namespace quorvel::test {

// org.freedesktop.portal.Email for a private bus: takes each ComposeEmail and answers on its Request path with the
// scripted response, as the portal does once its back end launched the mail program (0) or found none (2).
class EmailPortalStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Email")

public:
    explicit EmailPortalStandIn(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    uint response = 0;
    // Takes the call and never answers on the Request.
    bool hold = false;
    QStringList bodies;

public Q_SLOTS:
    QDBusObjectPath ComposeEmail(const QString &, const QVariantMap &options)
    {
        bodies << options.value(QStringLiteral("body")).toString();
        const QString handle = portalRequestPath(message().service(), options);
        if (!hold)
            answerPortalRequestLater(this, m_bus, handle, response);
        return QDBusObjectPath(handle);
    }

private:
    QDBusConnection m_bus;
};

} // namespace quorvel::test
