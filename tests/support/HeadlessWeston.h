#pragma once

#include "ChildRun.h"
#include "EventWait.h"
#include "PrivateXServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace quorvel::test {

using namespace Qt::StringLiterals;

// weston drawing in software so its screen can be grabbed: on its headless back end with XWayland, or, for
// native Wayland clients, as a window of a private X server. The headless back end has no seat, and Qt 6.4's
// Wayland platform does not survive a compositor without one (its input method reads the missing seat as the
// first label is made); a desktop always has one, and weston on X takes its keyboard and pointer from the server.
class HeadlessWeston
{
public:
    // none and seatWithXWayland draw as a window of a private X server, which gives them a seat (a keyboard,
    // a pointer, and with them a clipboard); seatWithXWayland also runs XWayland.
    enum class X { withXWayland, none, seatWithXWayland };

    // `arguments` go to weston after the ones it always gets (an idle time, a configuration file).
    // TUVO_WESTON_WM_LOG set adds its X window manager's log to `log()`.
    explicit HeadlessWeston(X x = X::withXWayland, const QStringList &arguments = {})
    {
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString weston = QStandardPaths::findExecutable(u"weston"_s);
        if (weston.isEmpty()) {
            m_problem = u"weston is not installed (scripts/setup installs it)"_s;
            return;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
        environment.remove(u"WAYLAND_DISPLAY"_s);
        environment.remove(u"DISPLAY"_s);
        const bool onX = x != X::withXWayland;
        if (onX) {
            m_server = std::make_unique<PrivateXServer>(QStringList{}, u"1280x800x24"_s);
            if (!m_server->problem().isEmpty()) {
                m_problem = m_server->problem();
                return;
            }
            environment.insert(u"DISPLAY"_s, QString::fromLatin1(m_server->display()));
        }
        m_weston.setProcessEnvironment(environment);
        m_weston.setProcessChannelMode(QProcess::MergedChannels);
        QStringList all{onX ? u"--backend=x11-backend.so"_s : u"--backend=headless-backend.so"_s,
                              u"--use-pixman"_s, u"--socket=tuvo-wayland"_s,
                              u"--width=1280"_s, u"--height=800"_s,
                              // The screen grab below needs weston's screenshooter, which only this enables.
                              u"--debug"_s, u"--log="_s + logPath()};
        if (x != X::none)
            all << u"--xwayland"_s;
        // What its X window manager does with each window, in the same log, for a run that is looked into.
        if (qEnvironmentVariableIsSet("TUVO_WESTON_WM_LOG") && x != X::none)
            all << u"--logger-scopes=log,xwm-wm-x11"_s;
        m_weston.start(weston, all + arguments);
        if (!m_weston.waitForStarted(10000)) {
            m_problem = u"weston did not start: "_s + m_weston.errorString();
            return;
        }
        if (x == X::none) {
            if (!waitUntil([&] { return QFileInfo::exists(waylandDisplay()) || m_weston.state() == QProcess::NotRunning; }, 30000)
                || !QFileInfo::exists(waylandDisplay()))
                m_problem = u"weston did not open its socket:\n"_s + log() + QString::fromUtf8(m_weston.readAll());
            return;
        }
        const QRegularExpression listening(u"xserver listening on display (:\\d+)"_s);
        if (!waitUntil([&] { return listening.match(log()).hasMatch() || m_weston.state() == QProcess::NotRunning; }, 30000)
            || !listening.match(log()).hasMatch()) {
            m_problem = u"weston's XWayland did not start:\n"_s + log() + QString::fromUtf8(m_weston.readAll());
            return;
        }
        m_display = listening.match(log()).captured(1);
    }

    ~HeadlessWeston()
    {
        if (m_weston.state() != QProcess::NotRunning) {
            m_weston.terminate();
            if (!m_weston.waitForFinished(10000)) {
                m_weston.kill();
                m_weston.waitForFinished(5000);
            }
        }
    }

    QString problem() const { return m_problem; }
    // The environment of a Wayland client of this compositor.
    QProcessEnvironment clientEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
        environment.insert(u"WAYLAND_DISPLAY"_s, u"tuvo-wayland"_s);
        environment.insert(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
        return environment;
    }
    QString waylandDisplay() const { return m_runtime.filePath(u"tuvo-wayland"_s); }
    QString display() const { return m_display; }
    // The private X server weston draws on and takes its seat from (X::none, X::seatWithXWayland): keys typed
    // there through XTEST reach the Wayland client weston gives the keyboard to.
    QString seatDisplay() const { return m_server ? QString::fromLatin1(m_server->display()) : QString(); }
    QString logPath() const { return m_runtime.filePath(u"weston.log"_s); }
    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The compositor's whole screen, as the user sees it, saved to `path`. None while its output sleeps (weston
    // draws nothing then, and the shot waits for a frame): given up after `seconds`.
    bool grab(const QString &path, int seconds = 20) { return grabCompositorScreen(clientEnvironment(), path, seconds); }

    // The same from a client of the compositor (a child the test started with `clientEnvironment`).
    static bool grabCompositorScreen(const QProcessEnvironment &client, const QString &path, int seconds = 20)
    {
        QTemporaryDir folder;
        QProcess shooter;
        shooter.setProcessEnvironment(client);
        shooter.setWorkingDirectory(folder.path());
        shooter.start(u"timeout"_s, {u"-k"_s, u"2"_s, QString::number(seconds), u"weston-screenshooter"_s});
        if (!shooter.waitForFinished((seconds + 10) * 1000) || shooter.exitStatus() != QProcess::NormalExit
            || shooter.exitCode() != 0)
            return false;
        const QStringList pictures = QDir(folder.path()).entryList({u"*.png"_s});
        if (pictures.isEmpty())
            return false;
        QFile::remove(path);
        return QFile::copy(folder.filePath(pictures.constFirst()), path);
    }

    // A test's child program run on this compositor's XWayland as the app runs in a Wayland session (its X11
    // platform, TUVO_SEAT_DISPLAY naming the seat's X server).
    ChildRun runOnXWayland(const QString &program, const QStringList &arguments = {}) const
    {
        QProcessEnvironment environment = clientEnvironment();
        environment.insert(u"DISPLAY"_s, m_display);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"TUVO_SEAT_DISPLAY"_s, seatDisplay());
        return runChild(program, environment, arguments);
    }

    // Mapped top-level X windows of XWayland named `title`, as "x y width height".
    QStringList windowsNamed(const QString &title) const
    {
        QProcess info;
        info.start(u"xwininfo"_s, {u"-display"_s, m_display, u"-root"_s, u"-tree"_s});
        if (!info.waitForFinished(10000))
            return {};
        QStringList found;
        // "     0x200003 "Capture island": ("tuvo-cortivane" "tuvo-cortivane")  520x460+380+0  +380+0"
        const QRegularExpression line(u"\"([^\"]*)\".*\\s(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)"_s);
        for (const QString &row : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n')) {
            const QRegularExpressionMatch match = line.match(row);
            if (match.hasMatch() && match.captured(1) == title)
                found << u"%1 %2 %3 %4"_s.arg(match.captured(4), match.captured(5), match.captured(2), match.captured(3));
        }
        return found;
    }

private:
    // Declared first, so that it outlives the weston that draws into it.
    std::unique_ptr<PrivateXServer> m_server;
    QTemporaryDir m_runtime;
    QProcess m_weston;
    QString m_display;
    QString m_problem;
};

} // namespace quorvel::test
