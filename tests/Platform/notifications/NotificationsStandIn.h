/*
 * Answers the notification service's calls from memory, so a test can read back exactly what a
 * client sent. Calls come in through the slots once the object is exported on a bus, and the test
 * reads the recorded lists from the same object. It sends no signals of its own; a test has to
 * send those itself.
 */
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

namespace quorvel::test {

// org.freedesktop.Notifications for a private bus: records Notify and CloseNotification calls and answers
// ids the way a desktop's service does (a replaced notification keeps its id).
class NotificationsStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct NotifyCall
    {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    QList<NotifyCall> notifies;
    QList<uint> closed;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    uint lastId = 40;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        notifies.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        // Zero means a new notification: 41 first, then 42. Any other value comes straight back,
        // without a check that it was ever given out.
        return replacesId != 0 ? replacesId : ++lastId;
    }

    void CloseNotification(uint id) { closed.append(id); }

    QStringList GetCapabilities() { return capabilities; }

    // QtDBus sends the return value first and then the three reference parameters, four strings in
    // one reply.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("Tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("stand-in");
    }
};

} // namespace quorvel::test
