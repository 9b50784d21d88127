#pragma once

#include <QtCore/QList>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel::test {

class CallRecord;

// One well-known name of the desktop on the launch's bus, on a connection of its own so every call is known by
// the name it was sent to. It takes every call on every path and interface and answers after the delay (an error:
// no service stands behind it to say more) or never. With a service behind it (the keyring), each call goes there
// and its answer comes back after the delay; until the sign-in has been handed over (the first secret read) it
// answers at once, since a keyring that never answered would leave no signed-in app to stall.
class StandInName : public QDBusVirtualObject
{
    Q_OBJECT

public:
    struct Setup
    {
        QString busAddress;
        QString name;
        // Empty: never answers.
        std::optional<int> answerAfterMs;
        // The bus where the real service answers under the same name, or empty.
        QString behindAddress;
        bool handsOverSignIn = false;
        // The process id behind a sender's unique name.
        std::function<qint64(const QString &)> pidOf;
    };

    StandInName(Setup setup, CallRecord &record);
    ~StandInName() override;

    // Whether the name is this stand-in's on the bus.
    bool claimed() const { return m_claimed; }
    QString uniqueName() const;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    void take(const QDBusMessage &message);
    void forward(const QDBusMessage &message, int delayMs, bool signInRead);
    void answerLate(const QDBusMessage &message);
    void note(const QString &what, const QDBusMessage &message);

    Setup m_setup;
    CallRecord &m_record;
    QString m_connectionName;
    QString m_behindName;
    std::unique_ptr<QDBusConnection> m_connection;
    std::unique_ptr<QDBusConnection> m_behind;
    bool m_claimed = false;
    bool m_signInHandedOver = false;
    // Calls that will never be answered, kept so the caller's wait is a real one.
    QList<QDBusMessage> m_held;
};

} // namespace quorvel::test
