// The app on the desktops most users run, GNOME Shell and KDE Plasma's KWin, headless with their XWayland, started
// as the desktop starts a user's program (its Wayland socket, XWayland's display and authority, its names in
// XDG_CURRENT_DESKTOP, no Qt platform chosen) and on the desktop's own session bus. What a user meets there is read
// through XWayland with a client of the test's own, and the pointer is XTEST's through XWayland: the island docks
// in the work area under the desktop's top bar or panel, stays above a maximised program the user clicked and
// answers the pointer on its pill; a new account's first beat is done by hovering it; the main window is the only
// window of the app in the task list; a reminder reaches GNOME Shell's own notification server (KWin alone has none:
// Plasma's shell serves notifications there).
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "EventWait.h"
#include "HeadlessDesktop.h"
#include "StoredSession.h"
#include "WalkAccounts.h"
#include "XScreenReader.h"
#include "XTestPointer.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include <xcb/shape.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const char *const desktopUserId = "4f1c2d3e-0000-4000-8000-00000000d35c";

// The test's own X clients (XScreenReader, XTestPointer) reach the desktop's XWayland while the object lives.
class XWaylandForTheTest
{
public:
    explicit XWaylandForTheTest(const HeadlessDesktop &desktop)
        : m_authority(qgetenv("XAUTHORITY"))
        , m_hadAuthority(qEnvironmentVariableIsSet("XAUTHORITY"))
    {
        if (!desktop.xauthority().isEmpty())
            qputenv("XAUTHORITY", desktop.xauthority().toLocal8Bit());
    }
    ~XWaylandForTheTest()
    {
        if (m_hadAuthority)
            qputenv("XAUTHORITY", m_authority);
        else
            qunsetenv("XAUTHORITY");
    }
    XWaylandForTheTest(const XWaylandForTheTest &) = delete;
    XWaylandForTheTest &operator=(const XWaylandForTheTest &) = delete;

private:
    QByteArray m_authority;
    bool m_hadAuthority;
};

QList<quint32> cardinals(const QByteArray &value)
{
    QList<quint32> numbers;
    for (qsizetype at = 0; at + 4 <= value.size(); at += 4) {
        quint32 number;
        std::memcpy(&number, value.constData() + at, 4);
        numbers.append(number);
    }
    return numbers;
}

// The deepest window under the pointer as XWayland routes it.
xcb_window_t windowUnderPointer(xcb_connection_t *connection, xcb_window_t root)
{
    xcb_window_t at = root;
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, at), nullptr);
        const xcb_window_t child = reply ? reply->child : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        if (child == XCB_WINDOW_NONE)
            return at;
        at = child;
    }
    return at;
}

// The app launched signed in on a desktop of the table, with the desktop on the launch's session bus.
class DesktopSessionsLaunchTest : public ::testing::Test
{
protected:
    // used: signed in, the first run done on an earlier day; new_: a new account's first run; reminding: used, with
    // a task whose reminder is due seconds after the start.
    enum class Account { used, new_, reminding };
    void launchOn(HeadlessDesktop::Kind kind, Account account = Account::used)
    {
        launch = std::make_unique<AppLaunch>(AppLaunch::Display::Offscreen);
        if (account == Account::new_) {
            ASSERT_TRUE(walk_accounts::stageNewAccount(*launch, backend)) << launch->problem().toStdString();
        } else if (account == Account::reminding) {
            signed_in_app::serveAccount(backend, desktopUserId, {"journal_tasks"});
            const std::string due =
                QDateTime::currentDateTimeUtc().addSecs(10).toString(Qt::ISODate).toStdString();
            const nlohmann::ordered_json task{{"id", "4f1c2d3e-0000-4000-8000-0000000d35c1"},
                                              {"user_id", desktopUserId},
                                              {"title", "Call the printer about the proofs"},
                                              {"priority", "medium"},
                                              {"order", 0},
                                              {"is_completed", false},
                                              {"added_to_todo_list", true},
                                              {"remind_at", due},
                                              {"created_at", "2026-12-01T10:00:00+00:00"},
                                              {"journal_entries", nullptr}};
            backend.on("GET", "/rest/v1/journal_tasks", ScriptedReply::json(200, nlohmann::ordered_json::array({task})));
            launch->useBackend(backend.url(), storedSession(desktopUserId));
        } else {
            backend.on("GET", "/auth/v1/user",
                       ScriptedReply::json(200, {{"id", desktopUserId}, {"email", "desktop@example.test"}}));
            launch->useBackend(backend.url(), storedSession(desktopUserId));
        }
        if (account == Account::reminding) {
            // What passes on the session bus to and from the notification server, from before the app starts.
            monitor.start(u"dbus-monitor"_s, {u"--address"_s, launch->busAddress(),
                                               u"interface='org.freedesktop.Notifications'"_s, u"type='method_return'"_s,
                                               u"type='error'"_s});
            ASSERT_TRUE(monitor.waitForStarted(10000)) << "no dbus-monitor";
        }
        ASSERT_TRUE(launch->problem().isEmpty()) << launch->problem().toStdString();
        desktop = std::make_unique<HeadlessDesktop>(kind, launch->busAddress());
        ASSERT_TRUE(desktop->problem().isEmpty()) << desktop->problem().toStdString();
        QProcessEnvironment session;
        desktop->giveSessionTo(session);
        for (const QString &name : session.keys())
            launch->setEnvironment(name, session.value(name));
        // As the desktop starts it: no platform chosen, so the app makes its own choice.
        launch->setEnvironment(u"QT_QPA_PLATFORM"_s, QString());
        ASSERT_TRUE(launch->start({u"--debug-island-trace"_s})) << launch->problem().toStdString();
        x = std::make_unique<XWaylandForTheTest>(*desktop);
        reader = std::make_unique<XScreenReader>(desktop->display().toLocal8Bit());
        ASSERT_FALSE(xcb_connection_has_error(reader->connection())) << "no connection to XWayland " << desktop->display().toStdString();
        const bool shown = waitUntil([&] {
            island = reader->windowTitled("Capture island");
            mainWindow = reader->windowTitled("Dashboard");
            // A new account's first run shows its wizard, not the dashboard, in the main window.
            return (island && (mainWindow || account == Account::new_)) || launch->app().state() == QProcess::NotRunning;
        }, 120000);
        ASSERT_TRUE(shown && island && (mainWindow || account == Account::new_)) << "island " << island << ", main window " << mainWindow << "\n"
                                                   << launch->output().toStdString() << "\ndesktop:\n"
                                                   << desktop->log().toStdString();
    }
    void TearDown() override
    {
        if (monitor.state() != QProcess::NotRunning) {
            monitor.terminate();
            monitor.waitForFinished(5000);
        }
        if (launch)
            launch->stop();
        reader.reset();
        x.reset();
    }

    QRect workArea() const
    {
        const QList<quint32> area = cardinals(reader->property(reader->root(), reader->atom("_NET_WORKAREA")));
        return area.size() >= 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])) : QRect();
    }
    // The island's pill on the screen: its window takes the pointer only there (its input shape).
    std::optional<QRect> pill() const
    {
        xcb_connection_t *connection = reader->connection();
        xcb_shape_get_rectangles_reply_t *reply = xcb_shape_get_rectangles_reply(
            connection, xcb_shape_get_rectangles(connection, island, XCB_SHAPE_SK_INPUT), nullptr);
        if (!reply)
            return std::nullopt;
        QRect shape;
        const xcb_rectangle_t *rectangles = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            shape |= QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
        std::free(reply);
        const QRect frame = reader->frameOf(island);
        // Unshaped, the shape is the whole window: the island has not said where its surface is yet.
        if (shape.isEmpty() || shape.size() == frame.size())
            return std::nullopt;
        return shape.translated(frame.topLeft());
    }

    // A window as a reader of a failure needs it: its title, frame, type and states.
    std::string describe(xcb_window_t window) const
    {
        const auto names = [&](const char *property) {
            QStringList found;
            for (const quint32 atom : cardinals(reader->property(window, reader->atom(property)))) {
                xcb_get_atom_name_reply_t *name =
                    xcb_get_atom_name_reply(reader->connection(), xcb_get_atom_name(reader->connection(), atom), nullptr);
                if (name)
                    found << QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
                std::free(name);
            }
            return found.join(u' ');
        };
        const QRect frame = reader->frameOf(window);
        return u"\"%1\" %2,%3 %4x%5 type [%6] state [%7]"_s.arg(QString::fromUtf8(reader->windowTitle(window)))
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(names("_NET_WM_WINDOW_TYPE"), names("_NET_WM_STATE"))
            .toStdString();
    }

    // The pill at rest: its place held for half a second (the island grows in as it first shows).
    std::optional<QRect> restingPill() const
    {
        std::optional<QRect> drawn;
        std::optional<QRect> seen;
        QElapsedTimer held;
        const bool still = waitUntil([&] {
            drawn = pill();
            if (drawn != seen) {
                seen = drawn;
                held.start();
            }
            return drawn && held.elapsed() >= 500;
        }, 60000);
        return still ? drawn : std::nullopt;
    }

    void islandDocksAndStaysAboveAClickedMaximisedProgram();
    void onlyTheMainWindowIsInTheTaskList();
    void firstBeatIsDoneByHovering();

    BackendDouble backend;
    std::unique_ptr<AppLaunch> launch;
    std::unique_ptr<HeadlessDesktop> desktop;
    std::unique_ptr<XWaylandForTheTest> x;
    std::unique_ptr<XScreenReader> reader;
    QProcess monitor;
    QString monitored;
    xcb_window_t island = XCB_WINDOW_NONE;
    xcb_window_t mainWindow = XCB_WINDOW_NONE;
};

void DesktopSessionsLaunchTest::islandDocksAndStaysAboveAClickedMaximisedProgram()
{
    // KWin without Plasma's panel keeps no _NET_WORKAREA: there the work area is the whole screen.
    QRect area;
    waitUntil([&] { return !(area = workArea()).isEmpty(); }, 5000);
    if (area.isEmpty())
        area = QRect(QPoint(), desktop->screen());
    const std::optional<QRect> drawn = restingPill();
    ASSERT_TRUE(drawn) << launch->output().toStdString();
    EXPECT_TRUE(area.contains(*drawn)) << "pill " << drawn->x() << "," << drawn->y() << " " << drawn->width() << "x"
                                       << drawn->height() << " outside the work area " << area.x() << "," << area.y() << " "
                                       << area.width() << "x" << area.height();
    EXPECT_LE(std::abs(drawn->center().x() - (area.x() + area.width() / 2)), 3)
        << "not at the top centre: pill at " << drawn->x() << "," << drawn->y() << " " << drawn->width() << "x" << drawn->height()
        << " in the island's window " << describe(island);
    EXPECT_LE(drawn->top() - area.top(), 40) << "not docked at the top of the work area";

    // A maximised terminal, clicked into as a user does.
    QProcess terminal;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    desktop->giveSessionTo(environment);
    terminal.setProcessEnvironment(environment);
    terminal.start(u"xterm"_s, {u"-maximized"_s, u"-T"_s, u"Maximised terminal"_s});
    xcb_window_t other = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitUntil([&] {
        other = reader->windowTitled("Maximised terminal");
        return other && reader->frameOf(other).height() > desktop->screen().height() / 2;
    }, 30000)) << "the terminal did not show maximised";
    XTestPointer pointer(desktop->display().toLocal8Bit());
    const QRect terminalFrame = reader->frameOf(other);
    pointer.moveTo(terminalFrame.center());
    pointer.press();
    pointer.release();
    ASSERT_TRUE(waitUntil([&] { return windowUnderPointer(reader->connection(), reader->root()) != XCB_WINDOW_NONE; }, 5000));

    // The hand on the pill: the island's window takes it, and the island answers.
    const qsizetype before = launch->output().size();
    const QPoint onPill = pill()->center();
    pointer.moveTo(onPill + QPoint(0, 1));
    pointer.moveTo(onPill);
    xcb_window_t under = XCB_WINDOW_NONE;
    EXPECT_TRUE(waitUntil([&] { return (under = windowUnderPointer(reader->connection(), reader->root())) == island; }, 10000))
        << "over the pill at " << onPill.x() << "," << onPill.y() << " the pointer is over " << describe(under) << " (" << under
        << "), not the island " << describe(island);
    EXPECT_TRUE(waitUntil([&] { return launch->output().mid(before).contains(u"mouseEntered"_s); }, 10000))
        << "the island took no hover:\n" << launch->output().mid(before).toStdString();
    terminal.terminate();
    terminal.waitForFinished(5000);
}

void DesktopSessionsLaunchTest::onlyTheMainWindowIsInTheTaskList()
{
    // The island and its cards are windows of the app too: every client window of the app's process.
    const xcb_atom_t pidAtom = reader->atom("_NET_WM_PID");
    const xcb_atom_t skip = reader->atom("_NET_WM_STATE_SKIP_TASKBAR");
    QStringList listed;
    const auto inTaskList = [&] {
        listed.clear();
        for (const quint32 window : cardinals(reader->property(reader->root(), reader->atom("_NET_CLIENT_LIST")))) {
            const QList<quint32> pid = cardinals(reader->property(window, pidAtom));
            if (pid.isEmpty() || qint64(pid.constFirst()) != launch->pid())
                continue;
            if (cardinals(reader->property(window, reader->atom("_NET_WM_STATE"))).contains(skip))
                continue;
            listed << QString::fromUtf8(reader->windowTitle(window));
        }
        return listed == QStringList{u"Dashboard"_s};
    };
    EXPECT_TRUE(waitUntil(inTaskList, 20000)) << "in the task list: " << listed.join(u", "_s).toStdString();
}

void DesktopSessionsLaunchTest::firstBeatIsDoneByHovering()
{
    ASSERT_TRUE(waitUntil([&] {
        return launch->output().contains(u"[IslandOnboarding] begin island"_s) || launch->app().state() == QProcess::NotRunning;
    }, 120000)) << "the first run's island beat did not begin:\n" << launch->output().toStdString();
    const std::optional<QRect> drawn = restingPill();
    ASSERT_TRUE(drawn) << launch->output().toStdString();
    // The coach card hangs under the island, clear of its pill.
    QStringList others;
    const auto cardUnderIsland = [&] {
        others.clear();
        for (const quint32 window : cardinals(reader->property(reader->root(), reader->atom("_NET_CLIENT_LIST")))) {
            const QList<quint32> pid = cardinals(reader->property(window, reader->atom("_NET_WM_PID")));
            if (window == island || pid.isEmpty() || qint64(pid.constFirst()) != launch->pid())
                continue;
            const QRect frame = reader->frameOf(window);
            others << QString::fromStdString(describe(window));
            if (frame.top() >= drawn->bottom() && std::abs(frame.center().x() - drawn->center().x()) <= 3)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(cardUnderIsland, 20000)) << "no card under the pill; the app's other windows: "
                                                   << others.join(u"; "_s).toStdString();
    // "Move your mouse to the top of your screen.": the hand goes there, onto the pill, with the card showing.
    XTestPointer pointer(desktop->display().toLocal8Bit());
    pointer.moveTo(QPoint(desktop->screen().width() / 2, desktop->screen().height() - 100));
    pointer.moveTo(drawn->center());
    xcb_window_t under = XCB_WINDOW_NONE;
    EXPECT_TRUE(waitUntil([&] { return (under = windowUnderPointer(reader->connection(), reader->root())) == island; }, 10000))
        << "over the pill the pointer is over " << describe(under) << " (" << under << "), not the island " << describe(island);
    EXPECT_TRUE(waitUntil([&] { return launch->output().contains(u"island beat delivered"_s); }, 20000))
        << "the first beat was not done by hovering:\n" << launch->output().toStdString();
}

// GNOME Shell is the session's notification server itself: a task's reminder is shown there, the call answered.
TEST_F(DesktopSessionsLaunchTest, OnGnomeShellAReminderReachesTheShellsNotificationServer)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::gnomeShell, Account::reminding));
    // "method call … serial=N … member=Notify", answered by "method return … reply_serial=N".
    const QRegularExpression notify(u"method call .* serial=(\\d+) .*member=Notify"_s);
    bool answered = false;
    QString asked;
    const bool shown = waitUntil([&] {
        monitored += QString::fromUtf8(monitor.readAllStandardOutput());
        QRegularExpressionMatchIterator calls = notify.globalMatch(monitored);
        while (calls.hasNext()) {
            const QString serial = calls.next().captured(1);
            asked = serial;
            if (monitored.contains(u"method return"_s) && monitored.contains(u"reply_serial="_s + serial + u"\n"_s)) {
                answered = true;
                return true;
            }
        }
        return launch->app().state() == QProcess::NotRunning;
    }, 90000);
    EXPECT_TRUE(shown && answered) << (asked.isEmpty() ? "the app never called Notify" : "Notify was not answered")
                                   << "\non the bus:\n" << monitored.toStdString() << "\napp:\n" << launch->output().toStdString();
    // The server that answered is GNOME Shell's own.
    QProcess owner;
    owner.start(u"dbus-send"_s, {u"--bus="_s + launch->busAddress(), u"--print-reply"_s, u"--dest=org.freedesktop.DBus"_s,
                                 u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus.GetConnectionUnixProcessID"_s,
                                 u"string:org.freedesktop.Notifications"_s});
    ASSERT_TRUE(owner.waitForFinished(10000));
    const qint64 pid = QString::fromUtf8(owner.readAllStandardOutput()).section(u"uint32 "_s, 1).trimmed().toLongLong();
    EXPECT_TRUE(desktop->processIds().contains(pid)) << "org.freedesktop.Notifications is served by process " << pid;
}

TEST_F(DesktopSessionsLaunchTest, OnGnomeShellTheFirstBeatIsDoneByHoveringThePill)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::gnomeShell, Account::new_));
    firstBeatIsDoneByHovering();
}

TEST_F(DesktopSessionsLaunchTest, OnKWinTheFirstBeatIsDoneByHoveringThePill)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::kwin, Account::new_));
    firstBeatIsDoneByHovering();
}

TEST_F(DesktopSessionsLaunchTest, OnGnomeShellTheIslandDocksUnderTheTopBarAndStaysAboveAClickedMaximisedProgram)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::gnomeShell));
    islandDocksAndStaysAboveAClickedMaximisedProgram();
}

TEST_F(DesktopSessionsLaunchTest, OnKWinTheIslandDocksInTheWorkAreaAndStaysAboveAClickedMaximisedProgram)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::kwin));
    islandDocksAndStaysAboveAClickedMaximisedProgram();
}

TEST_F(DesktopSessionsLaunchTest, OnGnomeShellOnlyTheMainWindowIsInTheTaskList)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::gnomeShell));
    onlyTheMainWindowIsInTheTaskList();
}

TEST_F(DesktopSessionsLaunchTest, OnKWinOnlyTheMainWindowIsInTheTaskList)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::kwin));
    onlyTheMainWindowIsInTheTaskList();
}

} // namespace
} // namespace quorvel::test
