/*
 * Starts a desktop shell's programs one after another and tells when they are usable. The
 * constructor waits for each program's bus names before starting the next, then for a tray host
 * and for the panel to shrink the work area; the first step that fails leaves its reason in
 * m_problem and ends the setup. Bus queries use short-lived named connections to the session's own
 * bus, and the work area is read by running xprop. The destructor stops the programs in reverse
 * order of their start.
 */
#include "PlasmaShell.h"

#include "EventWait.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

using namespace Qt::StringLiterals;

namespace quorvel::test {

namespace {

// The first login lays out the panel and loads its applets in software: well over ten seconds on a busy machine.
constexpr int shellStartCeilingMs = 90000;

// The activity manager lives outside PATH (in the architecture's libexec folder): where the bus's activation file
// points.
QString plasmaActivityManager()
{
    QFile service(u"/usr/share/dbus-1/services/org.kde.ActivityManager.service"_s);
    // An empty path, from here or from a file with no Exec line, makes the constructor report the
    // shell as not installed.
    if (!service.open(QIODevice::ReadOnly))
        return {};
    // The first Exec line wins. The five characters of "Exec=" are cut off and the rest is taken
    // whole as the program's path, so a line with arguments would fail the constructor's check for
    // an executable file.
    for (const QByteArray &line : service.readAll().split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5).trimmed());
    }
    return {};
}

} // namespace

PlasmaShell::PlasmaShell(const QProcessEnvironment &session, const QString &logFolder, QSize screen)
    : m_session(session)
    , m_logFolder(logFolder)
    , m_screen(screen)
{
    // Plasma 5 is a Qt 5 program: its own choice of platform, not the one a Qt 6 test may have set.
    m_session.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    // Looked up on the PATH of the test process, not the one in `session`.
    const QString shell = QStandardPaths::findExecutable(u"plasmashell"_s);
    const QString kded = QStandardPaths::findExecutable(u"kded5"_s);
    const QString activities = plasmaActivityManager();
    if (shell.isEmpty() || kded.isEmpty() || activities.isEmpty() || !QFileInfo(activities).isExecutable()) {
        m_problem = u"Plasma's shell is not installed (scripts/setup installs plasma-workspace and plasma-desktop)"_s;
        return;
    }
    // The shell stops at start without the activity manager; the tray has no watcher without kded5's module.
    if (!start(activities, {}, u"kactivitymanagerd"_s) || !namesServed({u"org.kde.ActivityManager"_s})
        || !start(kded, {}, u"kded5"_s) || !namesServed({u"org.kde.StatusNotifierWatcher"_s})
        || !start(shell, {u"--no-respawn"_s}, u"plasmashell"_s)
        || !namesServed({u"org.freedesktop.Notifications"_s, u"org.kde.plasmashell"_s}))
        return;
    const QString connectionName = u"plasma-shell-tray-host"_s;
    QDBusConnection bus = QDBusConnection::connectToBus(m_session.value(u"DBUS_SESSION_BUS_ADDRESS"_s), connectionName);
    // A watcher on the bus is not enough: tray icons are shown only once a host has registered
    // with it, which can come after plasmashell's own names appear.
    const bool hosted = waitUntil([&] {
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s,
                                                           u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        // Get takes the interface and the property name, and answers with the value wrapped in a
        // variant, hence the unwrapping below.
        call << u"org.kde.StatusNotifierWatcher"_s << u"IsStatusNotifierHostRegistered"_s;
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
    }, shellStartCeilingMs);
    QDBusConnection::disconnectFromBus(connectionName);
    if (!hosted) {
        m_problem = u"Plasma's tray registered no host with the watcher\n"_s + log();
        return;
    }
    // Until the panel reserves its strip, the work area is as large as the screen, so any other
    // size is taken as the panel being in place.
    if (!workAreaBecomes([this](const QRect &area) { return area.size() != m_screen; }))
        m_problem = u"Plasma's panel did not take its place from the work area\n"_s + log();
}

PlasmaShell::~PlasmaShell()
{
    // The shell first, then what it leans on.
    for (auto at = m_processes.rbegin(); at != m_processes.rend(); ++at) {
        QProcess &process = **at;
        if (process.state() == QProcess::NotRunning)
            continue;
        process.terminate();
        // Up to ten seconds to end by itself, then it is killed and waited for, so that the
        // QProcess is not destroyed with its program still running.
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

bool PlasmaShell::start(const QString &program, const QStringList &arguments, const QString &logName)
{
    // Stored before it is started, so the destructor reaches it whatever happens next. The
    // reference stays good when the vector grows, because the vector holds pointers.
    QProcess &process = *m_processes.emplace_back(std::make_unique<QProcess>());
    process.setProcessEnvironment(m_session);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // log() finds these files by the same names; a program started under a new name has to be
    // added to its list.
    process.setStandardOutputFile(m_logFolder + u"/"_s + logName + u".log"_s);
    process.start(program, arguments);
    // Started means only that the program was launched; namesServed tells when it is ready to
    // answer.
    if (process.waitForStarted(10000))
        return true;
    m_problem = u"%1 did not start: %2"_s.arg(logName, process.errorString());
    return false;
}

bool PlasmaShell::namesServed(const QStringList &names)
{
    const QString connectionName = u"plasma-shell-names"_s;
    QDBusConnection bus = QDBusConnection::connectToBus(m_session.value(u"DBUS_SESSION_BUS_ADDRESS"_s), connectionName);
    QString missing;
    // Covers all programs started so far, not just the latest: none of them is expected to exit
    // while the shell runs.
    const auto anyEnded = [&] {
        for (const std::unique_ptr<QProcess> &process : m_processes) {
            if (process->state() == QProcess::NotRunning)
                return true;
        }
        return false;
    };
    // The wait also ends when a program has died, rather than running to the ceiling, so `missing`
    // is checked again afterwards to tell success from that early end.
    const bool served = waitUntil([&] {
        missing.clear();
        for (const QString &name : names) {
            // Without a connection there is no interface to ask, and the name counts as missing.
            if (!bus.interface() || !bus.interface()->isServiceRegistered(name).value()) {
                missing = name;
                break;
            }
        }
        return missing.isEmpty() || anyEnded();
    }, shellStartCeilingMs) && missing.isEmpty();
    QDBusConnection::disconnectFromBus(connectionName);
    if (!served)
        m_problem = u"Plasma's %1 did not come on the session bus%2\n"_s.arg(missing, anyEnded() ? u" (a program of the shell ended)"_s : QString())
            + log();
    return served;
}

std::optional<QRect> PlasmaShell::workArea() const
{
    // KWin sets XWayland's _NET_WORKAREA from the panel's exclusive zone.
    static const QRegularExpression area(u"= (\\d+), (\\d+), (\\d+), (\\d+)"_s);
    QProcess xprop;
    xprop.setProcessEnvironment(m_session);
    xprop.start(u"xprop"_s, {u"-display"_s, m_session.value(u"DISPLAY"_s), u"-root"_s, u"_NET_WORKAREA"_s});
    // Also reached when xprop could not be started; callers that poll simply ask again.
    if (!xprop.waitForFinished(5000))
        return std::nullopt;
    // The property holds four numbers for each virtual desktop, and the pattern takes the first
    // four: "= 0, 0, 1280, 676" becomes a 1280 by 676 area at the origin.
    const QRegularExpressionMatch read = area.match(QString::fromUtf8(xprop.readAllStandardOutput()));
    if (!read.hasMatch())
        return std::nullopt;
    return QRect(read.captured(1).toInt(), read.captured(2).toInt(), read.captured(3).toInt(), read.captured(4).toInt());
}

bool PlasmaShell::workAreaBecomes(const std::function<bool(const QRect &)> &condition)
{
    return waitUntil([&] {
        const std::optional<QRect> area = workArea();
        return area && condition(*area);
    }, shellStartCeilingMs);
}

QString PlasmaShell::movePanelTo(const QString &edge)
{
    static const QStringList edges{u"top"_s, u"bottom"_s, u"left"_s, u"right"_s};
    // `edge` is pasted into a script below, so only these four words may pass.
    if (!edges.contains(edge))
        return u"no panel edge \"%1\""_s.arg(edge);
    const QString connectionName = u"plasma-shell-script"_s;
    QDBusConnection bus = QDBusConnection::connectToBus(m_session.value(u"DBUS_SESSION_BUS_ADDRESS"_s), connectionName);
    // Plasma's desktop scripting, as its panel settings move a panel.
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.kde.plasmashell"_s, u"/PlasmaShell"_s, u"org.kde.PlasmaShell"_s,
                                                       u"evaluateScript"_s);
    // Only the first panel is moved. The script prints the location it reads back, and that output
    // is the reply; with no panel nothing is printed, and the comparison with `edge` fails.
    call << u"var found = panels(); if (found.length > 0) { found[0].location = \"%1\"; print(found[0].location); }"_s.arg(edge);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 20000);
    QDBusConnection::disconnectFromBus(connectionName);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().value(0).toString() != edge)
        return u"Plasma's panel could not be moved to the %1: %2 %3"_s.arg(edge, reply.errorMessage(), reply.arguments().value(0).toString());
    const QSize screen = m_screen;
    // The bottom and right cases also need the opposite side at 0. QRect's bottom() is top +
    // height - 1, hence the + 1: on a 720-high screen, an area of height 676 at the top has
    // bottom() 675, and 676 < 720 shows room below.
    const bool room = workAreaBecomes([&](const QRect &area) {
        return edge == u"top"_s      ? area.top() > 0
            : edge == u"bottom"_s    ? area.top() == 0 && area.bottom() + 1 < screen.height()
            : edge == u"left"_s      ? area.left() > 0
                                     : area.left() == 0 && area.right() + 1 < screen.width();
    });
    return room ? QString() : u"the work area made no room for the panel at the %1\n"_s.arg(edge) + log();
}

QList<qint64> PlasmaShell::processIds() const
{
    QList<qint64> ids;
    for (const std::unique_ptr<QProcess> &process : m_processes) {
        // Programs that have ended or never started are left out, as they have no process id to
        // give.
        if (process->state() == QProcess::Running)
            ids << process->processId();
    }
    return ids;
}

QString PlasmaShell::log() const
{
    QString all;
    // In starting order. A file that can't be opened is skipped, and only the last 4000 bytes of
    // each are kept, so a failure message stays readable.
    for (const QString &name : {u"kactivitymanagerd"_s, u"kded5"_s, u"plasmashell"_s}) {
        QFile file(m_logFolder + u"/"_s + name + u".log"_s);
        if (file.open(QIODevice::ReadOnly))
            all += name + u":\n"_s + QString::fromUtf8(file.readAll().right(4000)) + u"\n"_s;
    }
    return all;
}

} // namespace quorvel::test
