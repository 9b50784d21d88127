/*
 * Runs GNOME Shell or KWin without a screen, on the given session bus and with home and runtime
 * folders of its own, and describes the running session to clients. The constructor does the whole
 * start and leaves the reason for a failure in `m_problem`. The X display is known only once the
 * compositor runs: GNOME Shell's is read from its log, KWin's from a file that its first program
 * writes. `giveSessionTo` passes that display on, so it depends on a start that succeeded. Plasma
 * is KWin with `PlasmaShell` started on top, and the destructor ends the clients before the
 * compositor.
 */
#include "HeadlessDesktop.h"

#include "EventWait.h"
#include "PlasmaShell.h"
#include "TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusUnixFileDescriptor>
#include <QtDBus/QDBusVariant>
#include <QtDBus/QDBusVirtualObject>

#include <optional>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {

namespace {

// Bounds each wait by itself, so a start that goes through several of them may take longer than
// this in all.
constexpr int startCeilingMs = 60000;

// What GNOME Shell asks of logind as it starts: a sleep inhibitor (a pipe end it holds) and the user's session,
// which there is none of (it carries on without one). Every other call is answered as an unknown session.
class LogindStandIn final : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override
    {
        return u"<interface name=\"org.freedesktop.login1.Manager\">"
               "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
               "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"h\" direction=\"out\"/></method>"
               "</interface>"_s;
    }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        if (message.member() == u"Inhibit"_s) {
            int ends[2];
            if (::pipe(ends) != 0)
                return false;
            // QDBusUnixFileDescriptor keeps a duplicate, so both original ends can be closed at
            // once; the reply carries the duplicate, and this process's copy closes when the last
            // object sharing it goes.
            const QDBusUnixFileDescriptor held(ends[0]);
            ::close(ends[0]);
            ::close(ends[1]);
            connection.send(message.createReply(QVariant::fromValue(held)));
            return true;
        }
        connection.send(message.createErrorReply(u"org.freedesktop.login1.NoSuchSession"_s, u"no session here"_s));
        return true;
    }
};

// GDM as GNOME Shell asks after it: its version (the shell builds its screen shield, and serves
// org.gnome.ScreenSaver, only where a display manager that can unlock is there) and the session's registration.
class DisplayManagerStandIn final : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override
    {
        return u"<interface name=\"org.gnome.DisplayManager.Manager\">"
               "<method name=\"RegisterSession\"><arg type=\"a{sv}\" direction=\"in\"/></method>"
               "<property name=\"Version\" type=\"s\" access=\"read\"/></interface>"_s;
    }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        // A property read comes as Get(interface, property), hence argument 1. The Properties
        // interface returns a variant, so the text is wrapped in a QDBusVariant; a bare string
        // would give the reply another signature.
        if (message.member() == u"Get"_s && message.arguments().value(1).toString() == u"Version"_s)
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(u"43.0"_s))));
        else if (message.member() == u"RegisterSession"_s)
            connection.send(message.createReply());
        else
            connection.send(message.createErrorReply(u"org.freedesktop.DBus.Error.UnknownMethod"_s, message.member()));
        return true;
    }
};

// A file that can't be opened reads as empty text, so the polling loops can ask for a log before
// it exists.
QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

HeadlessDesktop::HeadlessDesktop(Kind kind, const QString &sessionBus)
    : m_kind(kind)
    , m_sessionBus(sessionBus)
{
    // The XDG base directory specification wants the runtime folder open to its owner alone
    // (0700).
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    giveHomeOfItsOwn(environment, m_home.path());
    // One runtime folder for the desktop and its clients: its Wayland socket and XWayland's authority live there.
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, sessionBus);
    m_compositor.setProcessChannelMode(QProcess::MergedChannels);
    // Output goes to a file, not a pipe: nothing has to drain it, and `log` can read it from the
    // start again and again while the compositor runs. `startGnomeShell` looks for its ready
    // messages there, with standard error merged in.
    m_compositor.setStandardOutputFile(m_runtime.filePath(u"compositor.log"_s));
    if (kind == Kind::gnomeShell ? startGnomeShell(environment) : startKWin(environment)) {
        if (kind != Kind::plasma)
            return;
        // Plasma's shell runs as one of KWin's programs, in the desktop's own home.
        QProcessEnvironment session = environment;
        // Has to follow a successful `startKWin`, which is where the display and authority file it
        // hands out are learned.
        giveSessionTo(session);
        m_plasma = std::make_unique<PlasmaShell>(session, m_runtime.path(), screen());
        m_problem = m_plasma->problem();
        return;
    }
    // Some failures return false without a text, such as a compositor that exits early; they get
    // this general one. The compositor's log is added in either case.
    if (m_problem.isEmpty())
        m_problem = name(kind) + u" did not start"_s;
    m_problem += u"\n"_s + log();
}

HeadlessDesktop::~HeadlessDesktop()
{
    m_plasma.reset();
    for (const std::unique_ptr<QProcess> &service : m_services) {
        if (service->state() == QProcess::NotRunning)
            continue;
        // Each process is asked to end before it is killed, which gives it time to clean up: 5
        // seconds for a service, 15 for the compositor.
        service->terminate();
        if (!service->waitForFinished(5000)) {
            service->kill();
            service->waitForFinished(5000);
        }
    }
    if (m_compositor.state() != QProcess::NotRunning) {
        m_compositor.terminate();
        if (!m_compositor.waitForFinished(15000)) {
            m_compositor.kill();
            m_compositor.waitForFinished(5000);
        }
    }
    // Set only where `startGnomeShell` got as far as its private system bus; a KWin desktop has
    // none.
    if (m_logindConnection) {
        m_logindConnection->unregisterObject(u"/org/freedesktop/login1"_s);
        m_logindConnection->unregisterObject(u"/org/gnome/DisplayManager/Manager"_s);
        m_logindConnection->unregisterService(u"org.gnome.DisplayManager"_s);
        m_logindConnection->unregisterService(u"org.freedesktop.login1"_s);
    }
}

bool HeadlessDesktop::startGnomeShell(QProcessEnvironment environment)
{
    const QString shell = QStandardPaths::findExecutable(u"gnome-shell"_s);
    if (shell.isEmpty()) {
        m_problem = u"gnome-shell is not installed (scripts/setup installs it)"_s;
        return false;
    }
    m_systemBus = std::make_unique<PrivateSessionBus>();
    if (!m_systemBus->running()) {
        m_problem = u"no private system bus could start"_s;
        return false;
    }
    m_logindConnection = m_systemBus->connect(u"headless-desktop-logind"_s);
    m_logind = std::make_unique<LogindStandIn>();
    m_displayManager = std::make_unique<DisplayManagerStandIn>();
    if (!m_logindConnection->registerService(u"org.freedesktop.login1"_s)
        || !m_logindConnection->registerVirtualObject(u"/org/freedesktop/login1"_s, m_logind.get(),
                                                      QDBusConnection::SubPath)
        || !m_logindConnection->registerService(u"org.gnome.DisplayManager"_s)
        || !m_logindConnection->registerVirtualObject(u"/org/gnome/DisplayManager/Manager"_s, m_displayManager.get())) {
        m_problem = u"the logind and GDM stand-ins could not take their names"_s;
        return false;
    }
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, m_systemBus->address());
    // Settings in a file of its own home: the welcome tour a first login shows is seen already, and no screen
    // blanks or locks on its own while a test runs.
    environment.insert(u"GSETTINGS_BACKEND"_s, u"keyfile"_s);
    // Built from the environment the shell is given, so the file lies where GSettings' keyfile
    // backend looks for it by default.
    const QString settings = environment.value(u"XDG_CONFIG_HOME"_s) + u"/glib-2.0/settings/keyfile"_s;
    QDir().mkpath(QFileInfo(settings).absolutePath());
    QFile keyfile(settings);
    if (!keyfile.open(QIODevice::WriteOnly)
        || keyfile.write("[org/gnome/shell]\nwelcome-dialog-last-shown-version='999'\n\n"
                         "[org/gnome/desktop/session]\nidle-delay=uint32 0\n\n"
                         "[org/gnome/desktop/screensaver]\nlock-enabled=false\nidle-activation-enabled=false\n")
            < 0) {
        m_problem = u"GNOME Shell's settings could not be written"_s;
        return false;
    }
    // QFile buffers what it writes; closing puts the text on disk before the shell reads it.
    keyfile.close();
    environment.insert(u"XDG_CURRENT_DESKTOP"_s, u"GNOME"_s);
    environment.insert(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
    m_compositor.setProcessEnvironment(environment);
    // `giveSessionTo` hands clients this socket name as WAYLAND_DISPLAY and `startKWin` uses it
    // too, so all three places change together.
    m_compositor.start(shell, {u"--headless"_s, u"--wayland"_s, u"--virtual-monitor"_s, u"1440x900"_s,
                               u"--wayland-display"_s, u"tuvo-desktop"_s});
    if (!m_compositor.waitForStarted(10000))
        return false;
    const QRegularExpression public_(u"Using public X11 display (:\\d+)"_s);
    const QRegularExpression started(u"GNOME Shell started at"_s);
    // Both messages are needed: one carries the X display, the other tells that the shell is up.
    // The wait also ends when the process does, so an early exit doesn't use up the ceiling; the
    // second state check then tells that exit from success.
    if (!waitUntil([&] {
            return (public_.match(log()).hasMatch() && started.match(log()).hasMatch())
                || m_compositor.state() == QProcess::NotRunning;
        }, startCeilingMs)
        || m_compositor.state() == QProcess::NotRunning)
        return false;
    // From "Using public X11 display :3" the group captures ":3", colon included, which is the
    // form DISPLAY takes.
    m_display = public_.match(log()).captured(1);
    // A session begins in the overview, which shows no window as it is: closed, as a user closes it on logging in.
    {
        const QString connectionName = u"headless-desktop-overview"_s;
        QDBusConnection bus = QDBusConnection::connectToBus(m_sessionBus, connectionName);
        // What counts is whether `set` holds a value, not which one: `overviewActive(false)` sends
        // Set with false, `overviewActive(std::nullopt)` sends Get. The result has meaning for a
        // Get; a Set returns false whatever the reply.
        const auto overviewActive = [&](std::optional<bool> set) {
            QDBusMessage call = QDBusMessage::createMethodCall(u"org.gnome.Shell"_s, u"/org/gnome/Shell"_s,
                                                               u"org.freedesktop.DBus.Properties"_s, set ? u"Set"_s : u"Get"_s);
            call << u"org.gnome.Shell"_s << u"OverviewActive"_s;
            if (set)
                call << QVariant::fromValue(QDBusVariant(*set));
            const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
            return reply.type() == QDBusMessage::ReplyMessage && !set
                && reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
        };
        // Every round sets the property again before reading it, so a Set that came too early for
        // the shell is repeated.
        const bool closed = waitUntil([&] {
            overviewActive(false);
            return !overviewActive(std::nullopt);
        }, startCeilingMs);
        QDBusConnection::disconnectFromBus(connectionName);
        if (!closed) {
            m_problem = u"GNOME Shell's overview did not close"_s;
            return false;
        }
    }
    // GNOME Shell's notification server (org.freedesktop.Notifications, shown by the shell) and its screen saver
    // (org.gnome.ScreenSaver, which locks with the shell's shield) are services of their own, as the session bus
    // starts them.
    const QString gjs = QStandardPaths::findExecutable(u"gjs"_s);
    for (const QString &name : {u"org.freedesktop.Notifications"_s, u"org.gnome.ScreenSaver"_s}) {
        // The notification service's file isn't named after its bus name:
        // org.freedesktop.Notifications is served by the file org.gnome.Shell.Notifications. The
        // screen saver uses one name for both.
        const QString service = u"/usr/share/gnome-shell/"_s
            + (name == u"org.freedesktop.Notifications"_s ? u"org.gnome.Shell.Notifications"_s : name);
        if (gjs.isEmpty() || !QFileInfo::exists(service)) {
            m_problem = u"GNOME Shell's %1 cannot run (scripts/setup installs gjs)"_s.arg(name);
            return false;
        }
        // Stored before it starts, so the destructor ends it even when a later step fails. The
        // reference stays valid as the container grows, because the QProcess itself is on the
        // heap.
        QProcess &process = *m_services.emplace_back(std::make_unique<QProcess>());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        const QString logged = m_runtime.filePath(name + u".log"_s);
        process.setStandardOutputFile(logged);
        process.start(gjs, {service});
        const QString connectionName = u"headless-desktop-service"_s;
        QDBusConnection bus = QDBusConnection::connectToBus(m_sessionBus, connectionName);
        // Ends on either the name being taken or the process ending; the check for Running after
        // it makes the second a failure.
        const bool serving = waitUntil([&] {
            return (bus.interface() && bus.interface()->isServiceRegistered(name).value())
                || process.state() == QProcess::NotRunning;
        }, startCeilingMs) && process.state() == QProcess::Running;
        // Both rounds use the same connection name, and connectToBus returns the existing
        // connection for a name in use; dropping it here gives the next round a fresh one.
        QDBusConnection::disconnectFromBus(connectionName);
        if (!serving) {
            m_problem = u"GNOME Shell's %1 did not start: "_s.arg(name) + fileText(logged);
            return false;
        }
    }
    // Mutter hands XWayland's clients an authority file of its own in the runtime folder.
    const QStringList authorities = QDir(m_runtime.path()).entryList({u".mutter-Xwaylandauth.*"_s}, QDir::Files | QDir::Hidden);
    // No such file is no failure: `m_xauthority` stays empty and `giveSessionTo` leaves XAUTHORITY
    // alone. The names start with a dot, which is why the listing asks for hidden files.
    if (!authorities.isEmpty())
        m_xauthority = m_runtime.filePath(authorities.constFirst());
    return true;
}

// The file written by KWin's first program does two jobs: its appearance tells that KWin is up and
// starting programs, and its two lines give the X display and the authority file.
bool HeadlessDesktop::startKWin(QProcessEnvironment environment)
{
    const QString installed = QStandardPaths::findExecutable(u"kwin_wayland"_s);
    if (installed.isEmpty()) {
        m_problem = u"kwin_wayland is not installed (scripts/setup installs kwin-wayland)"_s;
        return false;
    }
    // The packaged program carries a file capability (to raise its own limits) that an unprivileged exec may
    // refuse; a copy has none.
    const QString kwin = m_runtime.filePath(u"kwin_wayland"_s);
    if (!QFile::copy(installed, kwin) || !QFile::setPermissions(kwin, QFile::ReadOwner | QFile::ExeOwner)) {
        m_problem = u"kwin_wayland could not be copied"_s;
        return false;
    }
    // KWin tells only the programs it starts where its XWayland is: the first writes it down.
    const QString told = m_runtime.filePath(u"xwayland-display"_s);
    const QString teller = m_runtime.filePath(u"tell-display"_s);
    QFile script(teller);
    // The script writes to a temporary name and then renames it within the folder, which happens
    // in one step. The wait below checks only that the file exists, so without the rename it could
    // read a half-written one.
    if (!script.open(QIODevice::WriteOnly)
        || script.write("#!/bin/sh\nprintf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > \"$0.tmp\" && mv \"$0.tmp\" \""
                        + told.toUtf8() + "\"\n")
            < 0
        || !script.setPermissions(QFile::ReadOwner | QFile::ExeOwner)) {
        m_problem = u"KWin's first program could not be written"_s;
        return false;
    }
    // Linux refuses to execute a file that is still open for writing, so the script is closed
    // before KWin starts it.
    script.close();
    environment.insert(u"XDG_CURRENT_DESKTOP"_s, u"KDE"_s);
    environment.insert(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
    environment.insert(u"KDE_FULL_SESSION"_s, u"true"_s);
    environment.insert(u"KDE_SESSION_VERSION"_s, u"5"_s);
    m_compositor.setProcessEnvironment(environment);
    m_compositor.start(kwin, {u"--virtual"_s, u"--xwayland"_s, u"--socket"_s, u"tuvo-desktop"_s, u"--width"_s,
                              u"1440"_s, u"--height"_s, u"900"_s, teller});
    if (!m_compositor.waitForStarted(10000))
        return false;
    if (!waitUntil([&] { return QFileInfo::exists(told) || m_compositor.state() == QProcess::NotRunning; }, startCeilingMs)
        || m_compositor.state() == QProcess::NotRunning)
        return false;
    // ":1\n/run/auth\n" splits into ":1", "/run/auth" and an empty last part. `value` gives an
    // empty string for a line that isn't there, so a short file causes no index error.
    const QStringList lines = fileText(told).split(u'\n');
    m_display = lines.value(0);
    m_xauthority = lines.value(1);
    // An empty first line means the program was given no DISPLAY. X11 clients would have nowhere
    // to connect, so this counts as a failed start even though KWin runs.
    if (m_display.isEmpty()) {
        m_problem = u"KWin started no XWayland"_s;
        return false;
    }
    return true;
}

void HeadlessDesktop::giveSessionTo(QProcessEnvironment &environment) const
{
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    environment.insert(u"WAYLAND_DISPLAY"_s, u"tuvo-desktop"_s);
    environment.insert(u"DISPLAY"_s, m_display);
    if (!m_xauthority.isEmpty())
        environment.insert(u"XAUTHORITY"_s, m_xauthority);
    environment.insert(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_sessionBus);
    // Every kind but gnomeShell runs on KWin, so clients of plain KWin and of Plasma are told the
    // same KDE session.
    if (m_kind == Kind::gnomeShell) {
        environment.insert(u"XDG_CURRENT_DESKTOP"_s, u"GNOME"_s);
        environment.insert(u"XDG_SESSION_DESKTOP"_s, u"gnome"_s);
        environment.insert(u"DESKTOP_SESSION"_s, u"gnome"_s);
    } else {
        environment.insert(u"XDG_CURRENT_DESKTOP"_s, u"KDE"_s);
        environment.insert(u"XDG_SESSION_DESKTOP"_s, u"KDE"_s);
        environment.insert(u"DESKTOP_SESSION"_s, u"plasmawayland"_s);
        environment.insert(u"KDE_FULL_SESSION"_s, u"true"_s);
        environment.insert(u"KDE_SESSION_VERSION"_s, u"5"_s);
    }
}

QList<qint64> HeadlessDesktop::processIds() const
{
    // The compositor comes first in the list whatever its state; QProcess gives 0 as the id of a
    // process that isn't running. Services are listed only while they run.
    QList<qint64> ids{m_compositor.processId()};
    for (const std::unique_ptr<QProcess> &service : m_services) {
        if (service->state() == QProcess::Running)
            ids << service->processId();
    }
    if (m_plasma)
        ids << m_plasma->processIds();
    return ids;
}

QString HeadlessDesktop::log() const
{
    // Read afresh on each call, so a caller sees what has been written up to that moment.
    return fileText(m_runtime.filePath(u"compositor.log"_s));
}

} // namespace quorvel::test
