#pragma once

#include "PortalRequests.h"

#include <QtCore/QList>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>

namespace quorvel::test {

// The desktop portal's FileChooser on a private bus: records each call and answers on its request object
// with the scripted response once the call has returned, as a real portal does when the user chose.
class PortalFileChooserStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    struct Call
    {
        QString method;
        QString parentWindow;
        QString title;
        QVariantMap options;
    };

    explicit PortalFileChooserStandIn(QDBusConnection &bus)
        : m_bus(bus)
    {
    }

    QList<Call> calls;
    uint response = 0;
    QStringList uris;

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options,
                             const QDBusMessage &message)
    {
        return answer(QStringLiteral("OpenFile"), parentWindow, title, options, message);
    }
    QDBusObjectPath SaveFile(const QString &parentWindow, const QString &title, const QVariantMap &options,
                             const QDBusMessage &message)
    {
        return answer(QStringLiteral("SaveFile"), parentWindow, title, options, message);
    }

private:
    QDBusObjectPath answer(const QString &method, const QString &parentWindow, const QString &title,
                           const QVariantMap &options, const QDBusMessage &message)
    {
        calls.append({method, parentWindow, title, options});
        const QString path = portalRequestPath(message.service(), options);
        answerPortalRequestLater(this, m_bus, path, response, {{QStringLiteral("uris"), uris}});
        return QDBusObjectPath(path);
    }

    QDBusConnection &m_bus;
};

} // namespace quorvel::test
