#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <qcoro/qcorotask.h>

namespace quorvel {

// One request to the desktop portal (org.freedesktop.portal.Desktop): a method call whose options carry a
// handle token, then the portal's Response on the request object. UI thread; one request per object.
class DesktopPortalRequest final : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        // False when the portal could not be asked (none runs, or it lacks the interface); `error` names why
        // (the D-Bus error name) and `errorMessage` says it.
        bool asked = false;
        QString error;
        QString errorMessage;
        // 0 done, 1 cancelled by the user, 2 ended otherwise.
        uint response = 2;
        QVariantMap results;
    };

    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");

    explicit DesktopPortalRequest(QDBusConnection bus, QObject *parent = nullptr);

    // An object path in a portal's results ("session_handle"), sent as "o" or, by older portals, as "s".
    static QString objectPathIn(const QVariant &value);

    // `arguments` come before the options, which gain "handle_token".
    QCoro::Task<Answer> call(QString interface, QString method, QVariantList arguments, QVariantMap options);
    // Ends the request under way; call() answers "cancelled".
    void close();

Q_SIGNALS:
    void answered();

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results);

private:
    bool listen(const QString &path);
    void stopListening();

    QDBusConnection m_bus;
    QString m_requestPath;
    bool m_done = false;
    uint m_response = 2;
    QVariantMap m_results;
};

} // namespace quorvel
