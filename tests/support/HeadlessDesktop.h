#pragma once

#include "PrivateSessionBus.h"

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <vector>

class QDBusConnection;
class QDBusVirtualObject;

namespace quorvel::test {

class PlasmaShell;

// A desktop most users run, headless with its XWayland, on buses of its own: GNOME Shell (with a logind stand-in
// on a private system bus, without which it stops at start, and a GDM stand-in, without which it has no screen
// shield), KDE Plasma's KWin alone, or KWin with Plasma's shell (its notification server, tray host and panel;
// PlasmaShell). It draws a virtual screen of 1440x900 in software and runs in a home and XDG
// folders of its own; its session bus is the one given (the app's, so the desktop's own services, GNOME Shell's
// notification server and screen shield among them, are where the app looks for them).
// Stopped, by the process id it started, with the object.
class HeadlessDesktop
{
public:
    enum class Kind { gnomeShell, kwin, plasma };
    static QString name(Kind kind)
    {
        return kind == Kind::gnomeShell ? QStringLiteral("GNOME Shell")
            : kind == Kind::kwin        ? QStringLiteral("KWin")
                                        : QStringLiteral("KDE Plasma");
    }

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
    // The desktop's own processes: the compositor, GNOME Shell's notification and screen saver services and
    // Plasma's shell (the session bus starts them when asked for on a desktop; here the bus is the app's, which
    // starts nothing, so they are started with the desktop).
    QList<qint64> processIds() const;
    // Plasma's shell on that kind, else null.
    PlasmaShell *plasma() const { return m_plasma.get(); }

private:
    bool startGnomeShell(QProcessEnvironment environment);
    bool startKWin(QProcessEnvironment environment);

    Kind m_kind;
    QString m_sessionBus;
    // GNOME Shell's system bus and the logind and GDM stand-ins that answer on it.
    std::unique_ptr<PrivateSessionBus> m_systemBus;
    std::unique_ptr<QDBusConnection> m_logindConnection;
    std::unique_ptr<QDBusVirtualObject> m_logind;
    std::unique_ptr<QDBusVirtualObject> m_displayManager;
    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
    QProcess m_compositor;
    // GNOME Shell's services of their own.
    std::vector<std::unique_ptr<QProcess>> m_services;
    std::unique_ptr<PlasmaShell> m_plasma;
    QString m_display;
    QString m_xauthority;
    QString m_problem;
};

} // namespace quorvel::test
