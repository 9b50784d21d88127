#pragma once

#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel::test {

// KDE Plasma's shell inside a running KWin session, as a Plasma login starts it: the activity manager, kded5 (which
// holds the tray's StatusNotifierWatcher) and plasmashell (the desktop's notification server, the tray's host and
// the default bottom panel, which KWin turns into the work area). The session bus is the launch's, which starts
// nothing by name, so each is started here. Up once the notification server, the watcher and a host answer and
// the panel has shrunk XWayland's _NET_WORKAREA; stopped, by the ids it started, with the object.
class PlasmaShell
{
public:
    // `session`: what KWin gives its programs (its Wayland socket, XWayland's display and authority, the session
    // bus) over a home of the desktop's own, so the shell lays out its first-login panel there; `logFolder` holds
    // each program's output; `screen`, the size of KWin's screen, which the panel's work area is smaller than.
    PlasmaShell(const QProcessEnvironment &session, const QString &logFolder, QSize screen);
    ~PlasmaShell();
    PlasmaShell(const PlasmaShell &) = delete;
    PlasmaShell &operator=(const PlasmaShell &) = delete;

    // Why the shell is not up, or empty.
    QString problem() const { return m_problem; }
    QList<qint64> processIds() const;
    QString log() const;

    // Moves the panel to `edge` ("top", "bottom", "left" or "right"), as a user drags it there, and waits until the
    // work area has made room for it there. Empty, or why it did not.
    QString movePanelTo(const QString &edge);

private:
    bool start(const QString &program, const QStringList &arguments, const QString &logName);
    bool namesServed(const QStringList &names);
    // XWayland's _NET_WORKAREA as an X client of the session reads it, once it is set.
    std::optional<QRect> workArea() const;
    bool workAreaBecomes(const std::function<bool(const QRect &)> &condition);

    QProcessEnvironment m_session;
    QString m_logFolder;
    QSize m_screen;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QString m_problem;
};

} // namespace quorvel::test
