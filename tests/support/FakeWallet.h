#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtDBus/QDBusVirtualObject>

#include <optional>

class QDBusConnection;

namespace quorvel::test {

// The desktop wallet's D-Bus service (KWallet's "org.kde.kwalletd5") on a private bus, held in memory, so a
// launched app finds a stored sign-in in its keyring. The secret store's library speaks this protocol when no
// libsecret is installed, as here; every call is recorded by method name.
class FakeWallet final : public QDBusVirtualObject
{
public:
    // Claims the service name and object path on `connection`; false when either is taken.
    bool registerOn(QDBusConnection &connection);

    void put(const QString &folder, const QString &key, const QByteArray &value);
    std::optional<QByteArray> entry(const QString &folder, const QString &key) const;
    const QStringList &calls() const { return m_calls; }

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    using Address = QPair<QString, QString>;
    QHash<Address, QByteArray> m_entries;
    QHash<Address, bool> m_isPassword;
    QStringList m_folders;
    QStringList m_calls;
};

} // namespace quorvel::test
