#include "SessionLockWatch.h"

#include <QtCore/QCoreApplication>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString logind = u"org.freedesktop.login1"_s;
const QString logindSession = u"org.freedesktop.login1.Session"_s;
const QString lockedHint = u"LockedHint"_s;

// The screen savers that say when they cover the screen: (object path, interface).
const QList<std::pair<QString, QString>> &screenSavers()
{
    static const QList<std::pair<QString, QString>> savers{
        {u"/org/freedesktop/ScreenSaver"_s, u"org.freedesktop.ScreenSaver"_s},
        {u"/ScreenSaver"_s, u"org.freedesktop.ScreenSaver"_s},
        {u"/org/gnome/ScreenSaver"_s, u"org.gnome.ScreenSaver"_s},
    };
    return savers;
}

} // namespace

SessionLockWatch::SessionLockWatch(QDBusConnection system, QDBusConnection session, QObject *parent)
    : QObject(parent)
    , m_system(std::move(system))
    , m_session(std::move(session))
{
    // Any session's change is heard (the signal comes from the session's own object path, which "auto" is not);
    // the hint is then asked of this process's session.
    if (m_system.isConnected())
        m_system.connect(logind, QString(), u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s, this,
                         SLOT(logindPropertiesChanged(QString, QVariantMap, QStringList)));
    if (m_session.isConnected()) {
        for (const auto &[path, interface] : screenSavers())
            m_session.connect(QString(), path, interface, u"ActiveChanged"_s, this, SLOT(screenSaverActiveChanged(bool)));
    }
    askLogind();
    askScreenSaver();
}

SessionLockWatch &SessionLockWatch::shared()
{
    static SessionLockWatch *watch = new SessionLockWatch(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), qApp);
    return *watch;
}

void SessionLockWatch::logindPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                               const QStringList &invalidated)
{
    if (interface == logindSession && (changed.contains(lockedHint) || invalidated.contains(lockedHint)))
        askLogind();
}

void SessionLockWatch::screenSaverActiveChanged(bool active)
{
    m_screenSaverHeard = true;
    m_screenSaverActive = active;
    update();
}

void SessionLockWatch::askLogind()
{
    if (!m_system.isConnected())
        return;
    QDBusMessage get = QDBusMessage::createMethodCall(logind, u"/org/freedesktop/login1/session/auto"_s,
                                                      u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << logindSession << lockedHint;
    const quint64 ask = ++m_logindAsks;
    auto *watcher = new QDBusPendingCallWatcher(m_system.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, ask] {
        watcher->deleteLater();
        if (ask != m_logindAsks)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        // No logind, or no session of ours: it says nothing, and what it said last stands.
        if (reply.isError())
            return;
        const QVariant value = reply.value().variant();
        m_logindLocked = value.typeId() == QMetaType::Bool && value.toBool();
        update();
    });
}

void SessionLockWatch::askScreenSaver()
{
    if (!m_session.isConnected())
        return;
    for (const auto &[path, interface] : screenSavers()) {
        const QString service = interface;
        auto *watcher = new QDBusPendingCallWatcher(
            m_session.asyncCall(QDBusMessage::createMethodCall(service, path, interface, u"GetActive"_s)), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            watcher->deleteLater();
            const QDBusPendingReply<bool> reply = *watcher;
            // Only a saver that covers the screen counts: another one answering "no" takes nothing back, and
            // a signal heard since is newer than any answer.
            if (!reply.isError() && reply.value() && !m_screenSaverHeard) {
                m_screenSaverActive = true;
                update();
            }
        });
    }
}

void SessionLockWatch::update()
{
    const bool locked = m_logindLocked || m_screenSaverActive;
    if (locked == m_locked)
        return;
    m_locked = locked;
    Q_EMIT lockedChanged(locked);
}

} // namespace quorvel
