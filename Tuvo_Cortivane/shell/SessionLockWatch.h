#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>

namespace quorvel {

// Whether the user's session is locked, followed live. Desktops tell it two ways, and either holds: logind's
// LockedHint of this login session (system bus), and a screen saver's ActiveChanged (org.freedesktop.ScreenSaver
// or org.gnome.ScreenSaver on the session bus), the only word some lockers give. Everything is asked
// asynchronously; until an answer comes the session counts as unlocked. A bus that is not there tells nothing.
class SessionLockWatch final : public QObject
{
    Q_OBJECT

public:
    SessionLockWatch(QDBusConnection system, QDBusConnection session, QObject *parent = nullptr);
    // Over the process's own system and session buses.
    static SessionLockWatch &shared();

    bool isLocked() const { return m_locked; }

Q_SIGNALS:
    void lockedChanged(bool locked);

private Q_SLOTS:
    void logindPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
    void screenSaverActiveChanged(bool active);

private:
    void askLogind();
    void askScreenSaver();
    void update();

    QDBusConnection m_system;
    QDBusConnection m_session;
    bool m_logindLocked = false;
    bool m_screenSaverActive = false;
    bool m_screenSaverHeard = false;
    // The newest question to logind wins.
    quint64 m_logindAsks = 0;
    bool m_locked = false;
};

} // namespace quorvel
