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

// org.freedesktop.portal.Screenshot for a private bus: answers each request on its Request path with the scripted
// response and picture, the way the portal does once the user is done.
class ScreenshotPortalStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    explicit ScreenshotPortalStandIn(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    uint response = 0;
    QString uri;
    // No answer until the request is closed.
    bool hold = false;
    QList<QVariantMap> requests;

public Q_SLOTS:
    QDBusObjectPath Screenshot(const QString &, const QVariantMap &options)
    {
        requests << options;
        Q_EMIT requested();
        const QString handle = portalRequestPath(message().service(), options);
        if (!hold) {
            QVariantMap results;
            if (!uri.isEmpty())
                results.insert(QStringLiteral("uri"), uri);
            answerPortalRequestLater(this, m_bus, handle, response, results);
        }
        return QDBusObjectPath(handle);
    }

Q_SIGNALS:
    void requested();

private:
    QDBusConnection m_bus;
};

} // namespace quorvel::test
