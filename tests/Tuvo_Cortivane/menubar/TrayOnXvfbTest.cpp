// The tray icon as a desktop panel sees it: a StatusNotifierItem registered with a stand-in watcher on a private
// session bus, the child drawing on Xvfb. And the panel's task list: of every window the app has the window
// manager show, only the main window is in it.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "PrivateSessionBus.h"
#include "EventWait.h"
#include "StoredSession.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>

#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The panel's side: takes the registrations of status notifier items and says a host is there.
class StatusNotifierWatcherStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    QStringList registered;
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return registered; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service) { registered.append(service); }
    void RegisterStatusNotifierHost(const QString &) {}
};

class TrayOnXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"xvfb-run"_s).isEmpty())
            GTEST_SKIP() << "xvfb-run is not installed (package xvfb)";
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon could start";
        watcherConnection = bus.connect(u"watcher-stand-in"_s);
        ASSERT_TRUE(watcherConnection->registerService(u"org.kde.StatusNotifierWatcher"_s));
        ASSERT_TRUE(watcherConnection->registerObject(u"/StatusNotifierWatcher"_s, &watcher,
                                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.remove(u"DISPLAY"_s);
        child.setProcessEnvironment(environment);
        child.start(u"xvfb-run"_s, {u"-a"_s, QStringLiteral(TUVO_TRAY_CHILD)});
        ASSERT_TRUE(child.waitForStarted(10000));
    }

    void TearDown() override
    {
        if (child.state() != QProcess::NotRunning) {
            child.closeWriteChannel();
            if (!child.waitForFinished(10000)) {
                child.kill();
                child.waitForFinished(10000);
            }
        }
    }

    bool waitForOutput(const QString &text)
    {
        return quorvel::test::waitUntil(
                   [&] {
                       output += QString::fromUtf8(child.readAllStandardOutput());
                       return output.contains(text) || child.state() == QProcess::NotRunning;
                   },
                   30000)
            && output.contains(text);
    }

    // What a panel reads of the item, as dbus-send prints it.
    QString itemCall(const QStringList &call)
    {
        QProcess send;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
        send.setProcessEnvironment(environment);
        send.start(u"dbus-send"_s, QStringList{u"--session"_s, u"--print-reply"_s, u"--dest="_s + watcher.registered.value(0),
                                                u"/StatusNotifierItem"_s} + call);
        send.waitForFinished(10000);
        return QString::fromUtf8(send.readAllStandardOutput() + send.readAllStandardError());
    }
    QString toolTip()
    {
        return itemCall({u"org.freedesktop.DBus.Properties.Get"_s, u"string:org.kde.StatusNotifierItem"_s, u"string:ToolTip"_s});
    }

    quorvel::test::PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> watcherConnection;
    StatusNotifierWatcherStandIn watcher;
    QProcess child;
    QString output;
};

TEST_F(TrayOnXvfbTest, RegistersFollowsTheStateAndOpensThePopupOnActivate)
{
    ASSERT_TRUE(waitForOutput(u"tray available"_s)) << output.toStdString() << child.readAllStandardError().toStdString();
    ASSERT_TRUE(quorvel::test::waitUntil([&] { return !watcher.registered.isEmpty(); }, 10000))
        << "the item registers with the watcher";
    EXPECT_EQ(watcher.registered.size(), 1) << watcher.registered.join(u' ').toStdString();
    EXPECT_TRUE(toolTip().contains(u"\"Tuvo Cortivane\""_s)) << toolTip().toStdString();

    const struct
    {
        const char *command;
        const char *tooltip;
    } steps[] = {
        {"recording", "Tuvo Cortivane — Recording"},
        {"focus 24:10", "Tuvo Cortivane — Focus 24:10"},
        {"paused 3:05", "Tuvo Cortivane — Focus paused 3:05"},
        {"logo", "Tuvo Cortivane"},
    };
    for (const auto &step : steps) {
        child.write(QByteArray(step.command) + "\n");
        ASSERT_TRUE(waitForOutput(u"label "_s + QString::fromUtf8(step.tooltip) + u"\n"_s)) << output.toStdString();
        EXPECT_TRUE(toolTip().contains(u"\""_s + QString::fromUtf8(step.tooltip) + u"\""_s)) << toolTip().toStdString();
    }

    itemCall({u"org.kde.StatusNotifierItem.Activate"_s, u"int32:200"_s, u"int32:10"_s});
    EXPECT_TRUE(waitForOutput(u"popup shown"_s)) << output.toStdString();
}


// What a task list (tint2's, a pager) reads of the windows openbox manages: its client list, each client's
// process, size, type and states.
struct ManagedWindow
{
    xcb_window_t id = 0;
    QSize size;
    QStringList types;
    QStringList states;
};

class ManagedWindows
{
public:
    explicit ManagedWindows(const QByteArray &display)
        : m_connection(xcb_connect(display.constData(), nullptr))
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root)
    {
    }
    ~ManagedWindows() { xcb_disconnect(m_connection); }

    QList<ManagedWindow> ofProcess(qint64 pid)
    {
        QList<ManagedWindow> found;
        for (quint32 id : values(m_root, "_NET_CLIENT_LIST")) {
            const QList<quint32> owner = values(id, "_NET_WM_PID");
            if (owner.isEmpty() || qint64(owner.constFirst()) != pid)
                continue;
            ManagedWindow window{.id = id};
            xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr);
            if (geometry)
                window.size = QSize(geometry->width, geometry->height);
            std::free(geometry);
            for (quint32 atom : values(id, "_NET_WM_WINDOW_TYPE"))
                window.types << name(atom);
            for (quint32 atom : values(id, "_NET_WM_STATE"))
                window.states << name(atom);
            found << window;
        }
        return found;
    }

private:
    QList<quint32> values(xcb_window_t window, const char *property)
    {
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 1, uint16_t(std::strlen(property)), property), nullptr);
        const xcb_atom_t id = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        QList<quint32> read;
        if (id == XCB_ATOM_NONE)
            return read;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, id, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            read = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return read;
    }
    QString name(quint32 atom)
    {
        xcb_get_atom_name_reply_t *reply = xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr);
        const QString text = reply ? QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)) : QString();
        std::free(reply);
        return text;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
};

// The app signed in under openbox with a panel's tray on its bus, the first run's coach card hanging under the
// island and the tray popup opened from the tray: every window openbox manages for it but the main window (the
// largest) stays out of the task list and the pager, and the main window is in both.
TEST(PanelTaskListUnderOpenboxTest, EveryWindowButTheMainWindowStaysOutOfTheTaskListAndThePager)
{
    const char *const userId = "4f1c2d3e-0000-4000-8000-00000000e7a5";
    quorvel::test::BackendDouble backend;
    backend.on("GET", "/auth/v1/user", quorvel::test::ScriptedReply::json(200, {{"id", userId}, {"email", "panel@example.test"}}));
    quorvel::test::AppLaunch launch;
    // scripts/setup installs Xvfb and openbox: a machine without them fails here rather than passing unseen.
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    launch.useBackend(backend.url(), quorvel::test::storedSession(userId));
    launch.answerFirstRunPrompts();
    QDBusConnection panel = QDBusConnection::connectToBus(launch.busAddress(), u"task-list-panel"_s);
    StatusNotifierWatcherStandIn watcher;
    ASSERT_TRUE(panel.registerService(u"org.kde.StatusNotifierWatcher"_s));
    ASSERT_TRUE(panel.registerObject(u"/StatusNotifierWatcher"_s, &watcher,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(launch.start({u"--demo-island-card"_s, u"dictate:reacting"_s, u"--debug-island-trace"_s})) << launch.problem().toStdString();
    ASSERT_TRUE(quorvel::test::waitUntil(
        [&] { return launch.output().contains(u"[HangingPanel onboarding-card] presentIfAnchored wants=true"_s); }, 120000))
        << launch.output().toStdString();
    ASSERT_TRUE(quorvel::test::waitUntil([&] { return !watcher.registered.isEmpty(); }, 120000)) << launch.output().toStdString();
    panel.call(QDBusMessage::createMethodCall(watcher.registered.constFirst(), u"/StatusNotifierItem"_s,
                                              u"org.kde.StatusNotifierItem"_s, u"Activate"_s)
                   << 640 << 10,
               QDBus::NoBlock);

    // The main window, the island, its card and the popup.
    ManagedWindows windows(launch.display());
    QList<ManagedWindow> managed;
    const bool allShown = quorvel::test::waitUntil([&] { return (managed = windows.ofProcess(launch.pid())).size() >= 4; }, 120000);
    QString seen;
    for (const ManagedWindow &window : std::as_const(managed))
        seen += u"\n  0x%1 %2x%3 %4 [%5]"_s.arg(window.id, 0, 16).arg(window.size.width()).arg(window.size.height())
                    .arg(window.types.join(u' '), window.states.join(u' '));
    ASSERT_TRUE(allShown) << "managed:" << seen.toStdString() << "\n" << launch.output().toStdString();
    std::printf("managed:%s\n", qPrintable(seen));
    const auto largest = std::max_element(managed.cbegin(), managed.cend(), [](const ManagedWindow &a, const ManagedWindow &b) {
        return a.size.width() * a.size.height() < b.size.width() * b.size.height();
    });
    for (auto window = managed.cbegin(); window != managed.cend(); ++window) {
        const bool skips = window->states.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s)
            && window->states.contains(u"_NET_WM_STATE_SKIP_PAGER"_s);
        if (window == largest)
            EXPECT_FALSE(window->states.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s)) << "the main window is in the task list:" << seen.toStdString();
        else
            EXPECT_TRUE(skips) << "0x" << std::hex << window->id << " is in the task list or the pager:" << seen.toStdString();
    }
    launch.stop();
}

} // namespace

#include "TrayOnXvfbTest.moc"
