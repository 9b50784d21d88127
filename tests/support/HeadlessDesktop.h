#pragma once

#include "PrivateSessionBus.h"

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>

class QDBusConnection;
class QDBusVirtualObject;

namespace quorvel::test {

// A desktop most users run, headless with its XWayland, on buses of its own: GNOME Shell (with a logind stand-in
// on a private system bus, without which it stops at start) or KDE Plasma's KWin. It draws a virtual screen of
// 1440x900 in software and runs in a home and XDG folders of its own; its session bus is the one given (the app's,
// so the desktop's own services, GNOME Shell's notification server among them, are where the app looks for them).
// Stopped, by the process id it started, with the object.
class HeadlessDesktop
{
public:
    enum class Kind { gnomeShell, kwin };
    static QString name(Kind kind) { return kind == Kind::gnomeShell ? QStringLiteral("GNOME Shell") : QStringLiteral("KWin"); }

    HeadlessDesktop(Kind kind, const QString &sessionBus);
    ~HeadlessDesktop();
    HeadlessDesktop(const HeadlessDesktop &) = delete;
    HeadlessDesktop &operator=(const HeadlessDesktop &) = delete;

    Kind kind() const { return m_kind; }
    // Why the desktop is not up, or empty.
    QString problem() const { return m_problem; }
    QSize screen() const { return {1440, 900}; }

    // What the desktop's session gives a program it starts: its Wayland socket, XWayland's display and
    // authority, the session type and the desktop's names (XDG_CURRENT_DESKTOP as the desktop's session sets it).
    // Set on a program's environment over its home of its own.
    void giveSessionTo(QProcessEnvironment &environment) const;
    QString display() const { return m_display; }
    QString xauthority() const { return m_xauthority; }
    QString log() const;
    // The desktop's own processes: the compositor, and GNOME Shell's notification service (the session bus starts it
    // when asked for on a desktop; here the bus is the app's, which starts nothing, so it is started with the shell).
    QList<qint64> processIds() const;

private:
    bool startGnomeShell(QProcessEnvironment environment);
    bool startKWin(QProcessEnvironment environment);

    Kind m_kind;
    QString m_sessionBus;
    // GNOME Shell's system bus and the logind stand-in that answers on it.
    std::unique_ptr<PrivateSessionBus> m_systemBus;
    std::unique_ptr<QDBusConnection> m_logindConnection;
    std::unique_ptr<QDBusVirtualObject> m_logind;
    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
    QProcess m_compositor;
    QProcess m_notifications;
    QString m_display;
    QString m_xauthority;
    QString m_problem;
};

} // namespace quorvel::test
