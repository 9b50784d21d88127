// The tray icon as a desktop panel sees it: a StatusNotifierItem registered with a stand-in watcher on a private
// session bus, the child drawing on Xvfb. And the panel's task list: of every window the app has the window
// manager show, only the main window is in it, under openbox and on weston's XWayland, where every window is also
// typed a normal window.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "PrivateSessionBus.h"
#include "EventWait.h"
#include "HeadlessWeston.h"
#include "StatusNotifierWatcherStandIn.h"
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

using quorvel::test::StatusNotifierWatcherStandIn;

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

    bool connected() const { return !xcb_connection_has_error(m_connection); }

    QList<ManagedWindow> ofProcess(qint64 pid)
    {
        QList<ManagedWindow> found;
        for (quint32 id : values(m_root, "_NET_CLIENT_LIST")) {
            if (ownedBy(id, pid))
                found << read(id);
        }
        return found;
    }

    // The same for a window manager that keeps no client list (weston's): every mapped window of the process among
    // the root's children and their children (the manager's frames hold the clients).
    QList<ManagedWindow> shownOfProcess(qint64 pid)
    {
        QList<ManagedWindow> found;
        for (xcb_window_t top : children(m_root)) {
            for (xcb_window_t id : QList<xcb_window_t>{top} + children(top)) {
                if (ownedBy(id, pid) && isViewable(id))
                    found << read(id);
            }
        }
        return found;
    }

private:
    bool ownedBy(xcb_window_t id, qint64 pid)
    {
        const QList<quint32> owner = values(id, "_NET_WM_PID");
        return !owner.isEmpty() && qint64(owner.constFirst()) == pid;
    }
    bool isViewable(xcb_window_t id)
    {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, id), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }
    QList<xcb_window_t> children(xcb_window_t parent)
    {
        QList<xcb_window_t> found;
        if (xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr)) {
            const xcb_window_t *ids = xcb_query_tree_children(tree);
            found = QList<xcb_window_t>(ids, ids + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        return found;
    }
    ManagedWindow read(xcb_window_t id)
    {
        ManagedWindow window{.id = id};
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr);
        if (geometry)
            window.size = QSize(geometry->width, geometry->height);
        std::free(geometry);
        for (quint32 atom : values(id, "_NET_WM_WINDOW_TYPE"))
            window.types << name(atom);
        for (quint32 atom : values(id, "_NET_WM_STATE"))
            window.states << name(atom);
        return window;
    }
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

QString described(const QList<ManagedWindow> &windows)
{
    QString seen;
    for (const ManagedWindow &window : windows)
        seen += u"\n  0x%1 %2x%3 %4 [%5]"_s.arg(window.id, 0, 16).arg(window.size.width()).arg(window.size.height())
                    .arg(window.types.join(u' '), window.states.join(u' '));
    return seen;
}

// The app signed in with a panel's tray on its bus, the first run's coach card hanging under the island and the
// tray popup opened from the tray.
class AppWithCardAndPopup
{
public:
    explicit AppWithCardAndPopup(quorvel::test::AppLaunch::Display display)
        : launch(display)
    {
        backend.on("GET", "/auth/v1/user", quorvel::test::ScriptedReply::json(200, {{"id", userId}, {"email", "panel@example.test"}}));
    }

    // Starts it and opens the popup once the card is up; false (and a message) if that never came.
    bool start(std::string &problem)
    {
        launch.useBackend(backend.url(), quorvel::test::storedSession(userId));
        launch.answerFirstRunPrompts();
        panel = QDBusConnection::connectToBus(launch.busAddress(), panelName);
        if (!panel.registerService(u"org.kde.StatusNotifierWatcher"_s)
            || !panel.registerObject(u"/StatusNotifierWatcher"_s, &watcher,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
            problem = "the watcher stand-in could not register";
            return false;
        }
        if (!launch.start({u"--demo-island-card"_s, u"dictate:reacting"_s, u"--debug-island-trace"_s})) {
            problem = launch.problem().toStdString();
            return false;
        }
        if (!quorvel::test::waitUntil(
                [&] { return launch.output().contains(u"[HangingPanel onboarding-card] presentIfAnchored wants=true"_s); }, 120000)
            || !quorvel::test::waitUntil([&] { return !watcher.registered.isEmpty(); }, 120000)) {
            problem = launch.output().toStdString();
            return false;
        }
        panel.call(QDBusMessage::createMethodCall(watcher.registered.constFirst(), u"/StatusNotifierItem"_s,
                                                  u"org.kde.StatusNotifierItem"_s, u"Activate"_s)
                       << 640 << 10,
                   QDBus::NoBlock);
        return true;
    }

    ~AppWithCardAndPopup() { QDBusConnection::disconnectFromBus(panelName); }

    static constexpr const char *userId = "4f1c2d3e-0000-4000-8000-00000000e7a5";
    // Each run's bus is a new one: a connection of the same name would still be the last run's.
    inline static const QString panelName = u"task-list-panel"_s;
    quorvel::test::BackendDouble backend;
    quorvel::test::AppLaunch launch;
    QDBusConnection panel{QString()};
    StatusNotifierWatcherStandIn watcher;
};

// The main window, the island, its card and the popup.
constexpr qsizetype shownWindows = 4;

// The main window is the largest.
QList<ManagedWindow>::const_iterator mainWindowOf(const QList<ManagedWindow> &windows)
{
    return std::max_element(windows.cbegin(), windows.cend(), [](const ManagedWindow &a, const ManagedWindow &b) {
        return a.size.width() * a.size.height() < b.size.width() * b.size.height();
    });
}

// Under openbox every window it manages for the app but the main window stays out of the task list and the pager,
// and the main window is in both.
TEST(PanelTaskListUnderOpenboxTest, EveryWindowButTheMainWindowStaysOutOfTheTaskListAndThePager)
{
    AppWithCardAndPopup app(quorvel::test::AppLaunch::Display::WindowManaged);
    // scripts/setup installs Xvfb and openbox: a machine without them fails here rather than passing unseen.
    ASSERT_FALSE(app.launch.missingTool()) << app.launch.problem().toStdString();
    std::string problem;
    ASSERT_TRUE(app.start(problem)) << problem;

    ManagedWindows windows(app.launch.display());
    QList<ManagedWindow> managed;
    const bool allShown = quorvel::test::waitUntil(
        [&] { return (managed = windows.ofProcess(app.launch.pid())).size() >= shownWindows; }, 120000);
    const QString seen = described(managed);
    ASSERT_TRUE(allShown) << "managed:" << seen.toStdString() << "\n" << app.launch.output().toStdString();
    std::printf("managed:%s\n", qPrintable(seen));
    const auto largest = mainWindowOf(managed);
    for (auto window = managed.cbegin(); window != managed.cend(); ++window) {
        const bool skips = window->states.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s)
            && window->states.contains(u"_NET_WM_STATE_SKIP_PAGER"_s);
        if (window == largest)
            EXPECT_FALSE(window->states.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s)) << "the main window is in the task list:" << seen.toStdString();
        else
            EXPECT_TRUE(skips) << "0x" << std::hex << window->id << " is in the task list or the pager:" << seen.toStdString();
    }
    app.launch.stop();
}

// On weston's XWayland, whose lock screen covers only the normal windows its manager holds, every window the app
// shows there reads back as a normal window, and every one but the main window still stays out of task lists and
// pagers.
TEST(PanelTaskListUnderWestonTest, EveryShownWindowIsTypedNormalAndAllButTheMainWindowStayOutOfTheTaskList)
{
    quorvel::test::HeadlessWeston weston;
    ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();
    AppWithCardAndPopup app(quorvel::test::AppLaunch::Display::Offscreen);
    app.launch.setEnvironment(u"WAYLAND_DISPLAY"_s, weston.waylandDisplay());
    app.launch.setEnvironment(u"DISPLAY"_s, weston.display());
    app.launch.setEnvironment(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
    // As on a desktop: no platform chosen, so the app takes XWayland by itself.
    app.launch.setEnvironment(u"QT_QPA_PLATFORM"_s, QString());
    std::string problem;
    ASSERT_TRUE(app.start(problem)) << problem << "\nweston:\n" << weston.log().toStdString();

    ManagedWindows windows(weston.display().toLatin1());
    ASSERT_TRUE(windows.connected());
    const auto typedNormal = [](const ManagedWindow &window) {
        return window.types == QStringList{u"_NET_WM_WINDOW_TYPE_NORMAL"_s};
    };
    const auto skips = [](const ManagedWindow &window) {
        return window.states.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s) && window.states.contains(u"_NET_WM_STATE_SKIP_PAGER"_s);
    };
    QList<ManagedWindow> shown;
    const bool allShown = quorvel::test::waitUntil(
        [&] { return (shown = windows.shownOfProcess(app.launch.pid())).size() >= shownWindows; }, 120000);
    ASSERT_TRUE(allShown) << "shown:" << described(shown).toStdString() << "\n" << app.launch.output().toStdString();
    // The manager writes a window's states as it maps it, and the app answers once the window shows.
    quorvel::test::waitUntil([&] {
        shown = windows.shownOfProcess(app.launch.pid());
        const auto largest = mainWindowOf(shown);
        for (auto window = shown.cbegin(); window != shown.cend(); ++window) {
            if (!typedNormal(*window) || (window != largest && !skips(*window)))
                return false;
        }
        return true;
    }, 30000);
    const QString seen = described(shown);
    std::printf("shown:%s\n", qPrintable(seen));
    const auto largest = mainWindowOf(shown);
    for (auto window = shown.cbegin(); window != shown.cend(); ++window) {
        EXPECT_TRUE(typedNormal(*window)) << "0x" << std::hex << window->id << " is not typed a normal window:" << seen.toStdString();
        if (window != largest)
            EXPECT_TRUE(skips(*window)) << "0x" << std::hex << window->id << " is in the task list or the pager:" << seen.toStdString();
    }
    if (::testing::Test::HasFailure())
        std::printf("weston:\n%s\n", qPrintable(weston.log()));
    app.launch.stop();
}

} // namespace

