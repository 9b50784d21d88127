#include "ScreenLockState.h"

#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Asked on the UI thread while a watch dictation waits: a logind that hangs must not freeze the window.
constexpr int lockQueryTimeoutMs = 500;

} // namespace

bool sessionIsLocked(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1/session/auto"_s,
                                                      u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << u"org.freedesktop.login1.Session"_s << u"LockedHint"_s;
    const QDBusMessage reply = bus.call(get, QDBus::Block, lockQueryTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace quorvel
