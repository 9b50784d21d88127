// The app on the desktops most users run, GNOME Shell and KDE Plasma's KWin, headless with their XWayland, started
// as the desktop starts a user's program (its Wayland socket, XWayland's display and authority, its names in
// XDG_CURRENT_DESKTOP, no Qt platform chosen) and on the desktop's own session bus. What a user meets there is read
// through XWayland with a client of the test's own, and the pointer is XTEST's through XWayland: the island docks
// in the work area under the desktop's top bar or panel, stays above a maximised program the user clicked and
// answers the pointer on its pill, a click there bringing the main window to the front and a drag moving it to a
// place that is saved; a new account's first beat is done by hovering it, and its whole first run by the coach card's
// buttons; the main window is the only
// window of the app in the task list; the desktop's own lock (GNOME Shell's screen shield, KWin's locker) leaves none
// of the app's windows kept above others on the screen nor under the pointer; a reminder reaches GNOME Shell's own
// notification server (KWin alone has none: Plasma's shell serves notifications there); with no shortcuts portal on
// either, the app binds no keys and points to its commands. With Plasma's shell in KWin (its panel, tray host and
// notification server), the reminder reaches Plasma's server, the tray icon is hosted and a click on it hangs the
// tray's window inside the work area, the island docks in the work area with the panel at the bottom, at the top,
// or moved there while the app runs, and only the main window is in the task list.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "ControlWalkRun.h"
#include "EventWait.h"
#include "FirstRunWalk.h"
#include "HeadlessDesktop.h"
#include "PlasmaShell.h"
#include "StoredSession.h"
#include "WalkAccounts.h"
#include "XScreenReader.h"
#include "XTestPointer.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>

#include <xcb/shape.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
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
    // `walk`: the control walk loaded into the app, to press what a plan's script names; `staged`: called once the
    // account is staged, before the app starts (for routes of the backend that the account's would replace).
    void launchOn(HeadlessDesktop::Kind kind, Account account = Account::used, const ControlWalkPlan *walk = nullptr,
                  const std::function<void()> &staged = {})
    {
        launch = std::make_unique<AppLaunch>(AppLaunch::Display::Offscreen);
        if (account == Account::new_) {
            ASSERT_TRUE(walk_accounts::stageNewAccount(*launch, backend)) << launch->problem().toStdString();
        } else if (account == Account::reminding) {
            signed_in_app::serveAccount(backend, desktopUserId, {"journal_tasks"});
            // Due ten seconds after the app first reads its tasks, however long the desktop and the app took to
            // start on a busy machine: a reminder already past when it is read is not scheduled.
            std::shared_ptr<std::string> due = std::make_shared<std::string>();
            backend.on("GET", "/rest/v1/journal_tasks", [due](const RecordedRequest &) {
                if (due->empty())
                    *due = QDateTime::currentDateTimeUtc().addSecs(10).toString(Qt::ISODate).toStdString();
                const nlohmann::ordered_json task{{"id", "4f1c2d3e-0000-4000-8000-0000000d35c1"},
                                                  {"user_id", desktopUserId},
                                                  {"title", "Call the printer about the proofs"},
                                                  {"priority", "medium"},
                                                  {"order", 0},
                                                  {"is_completed", false},
                                                  {"added_to_todo_list", true},
                                                  {"remind_at", *due},
                                                  {"created_at", "2026-12-01T10:00:00+00:00"},
                                                  {"journal_entries", nullptr}};
                return ScriptedReply::json(200, nlohmann::ordered_json::array({task}));
            });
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
        if (staged)
            staged();
        desktop = std::make_unique<HeadlessDesktop>(kind, launch->busAddress());
        ASSERT_TRUE(desktop->problem().isEmpty()) << desktop->problem().toStdString();
        if (!plasmaPanelEdge.isEmpty()) {
            ASSERT_TRUE(desktop->plasma());
            const QString moved = desktop->plasma()->movePanelTo(plasmaPanelEdge);
            ASSERT_TRUE(moved.isEmpty()) << moved.toStdString();
        }
        QProcessEnvironment session;
        desktop->giveSessionTo(session);
        for (const QString &name : session.keys())
            launch->setEnvironment(name, session.value(name));
        // As the desktop starts it: no platform chosen, so the app makes its own choice.
        launch->setEnvironment(u"QT_QPA_PLATFORM"_s, QString());
        if (walk)
            ASSERT_TRUE(prepareControlWalk(*launch, *walk)) << launch->problem().toStdString();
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
        if (terminal.state() != QProcess::NotRunning) {
            terminal.terminate();
            terminal.waitForFinished(5000);
        }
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
        const QList<quint32> area = XScreenReader::cardinals(reader->property(reader->root(), reader->atom("_NET_WORKAREA")));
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
            for (const quint32 atom : XScreenReader::cardinals(reader->property(window, reader->atom(property)))) {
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

    // Every shown window of the app's process, straight under the root (XWayland's managers frame none of them
    // here, and a frame would hold the client's _NET_WM_PID only on the client).
    QList<xcb_window_t> shownWindowsOfTheApp() const { return reader->shownWindowsOf(launch->pid(), 2); }

    // A maximised terminal, clicked into as a user does.
    void clickIntoAMaximisedTerminal(XTestPointer &pointer)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        desktop->giveSessionTo(environment);
        terminal.setProcessEnvironment(environment);
        terminal.start(u"xterm"_s, {u"-maximized"_s, u"-T"_s, u"Maximised terminal"_s});
        ASSERT_TRUE(waitUntil([&] {
            terminalWindow = reader->windowTitled("Maximised terminal");
            return terminalWindow && reader->frameOf(terminalWindow).height() > desktop->screen().height() / 2;
        }, 30000)) << "the terminal did not show maximised";
        pointer.moveTo(reader->frameOf(terminalWindow).center());
        pointer.press();
        pointer.release();
        // GNOME Shell activates a window on a click its own pointer made: XTEST's, inside XWayland, is not one, so
        // the terminal is activated as a dock's icon activates it.
        if (!waitUntil([&] { return activeWindow() == terminalWindow; }, 3000)) {
            xcb_client_message_event_t activate;
            std::memset(&activate, 0, sizeof(activate));
            activate.response_type = XCB_CLIENT_MESSAGE;
            activate.format = 32;
            activate.window = terminalWindow;
            activate.type = reader->atom("_NET_ACTIVE_WINDOW");
            activate.data.data32[0] = 2;
            xcb_send_event(reader->connection(), 0, reader->root(),
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char *>(&activate));
            xcb_flush(reader->connection());
        }
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == terminalWindow; }, 10000))
            << "the clicked terminal is not the active window: " << describe(activeWindow());
    }
    xcb_window_t activeWindow() const
    {
        const QList<quint32> active = XScreenReader::cardinals(reader->property(reader->root(), reader->atom("_NET_ACTIVE_WINDOW")));
        return active.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : xcb_window_t(active.constFirst());
    }
    // The island's place as the app saved it, once it has: the top centre it reads back at its next start.
    std::optional<QPointF> savedIslandPlace() const
    {
        QSettings preferences(launch->homeFile(u"xdg_config_home/Quorvel/preferences.conf"_s), QSettings::IniFormat);
        const QVariantMap saved = preferences.value(u"quickActionsWidget.topCenter"_s).toMap();
        if (!saved.contains(u"x"_s) || !saved.contains(u"y"_s))
            return std::nullopt;
        return QPointF(saved.value(u"x"_s).toDouble(), saved.value(u"y"_s).toDouble());
    }

    void islandDocksAndStaysAboveAClickedMaximisedProgram();
    void pillOpensTheMainWindowAndDragsToAPlaceItKeeps();
    void shortcutsGoThroughThePortalOrNameTheCommands();
    void firstRunIsDoneByTheCardsButtons(HeadlessDesktop::Kind kind);
    // The lock is not ended: both desktops end it only at their greeters, once the user is known.
    void theLockCoversEveryWindowAndTakesEveryClick(const QString &service, const QString &path, const QString &interface);
    void onlyTheMainWindowIsInTheTaskList();
    void firstBeatIsDoneByHovering();
    void reminderReachesTheDesktopsNotificationServer();
    void trayIconIsHostedAndOpensItsWindow(const QString &hostCall);

    // Where Plasma's panel is moved before the app starts, as a user's own panel may be; empty, where it is laid out.
    QString plasmaPanelEdge;
    BackendDouble backend;
    std::unique_ptr<AppLaunch> launch;
    std::unique_ptr<HeadlessDesktop> desktop;
    std::unique_ptr<XWaylandForTheTest> x;
    std::unique_ptr<XScreenReader> reader;
    QProcess monitor;
    QString monitored;
    QProcess terminal;
    xcb_window_t terminalWindow = XCB_WINDOW_NONE;
    xcb_window_t island = XCB_WINDOW_NONE;
    xcb_window_t mainWindow = XCB_WINDOW_NONE;
};

// The same sessions, for what the desktop's pointer and lock do to the app: a suite of its own, so each suite ends
// within the ceiling one run of a suite has.
class DesktopSessionsInputTest : public DesktopSessionsLaunchTest
{
};

void DesktopSessionsLaunchTest::islandDocksAndStaysAboveAClickedMaximisedProgram()
{
    // KWin without Plasma's panel keeps no _NET_WORKAREA: there the work area is the whole screen.
    QRect area;
    waitUntil([&] { return !(area = workArea()).isEmpty(); }, 5000);
    if (area.isEmpty())
        area = QRect(QPoint(), desktop->screen());
    if (desktop->kind() == HeadlessDesktop::Kind::plasma)
        ASSERT_NE(area, QRect(QPoint(), desktop->screen())) << "Plasma's panel took nothing from the work area";
    const std::optional<QRect> drawn = restingPill();
    ASSERT_TRUE(drawn) << launch->output().toStdString();
    EXPECT_TRUE(area.contains(*drawn)) << "pill " << drawn->x() << "," << drawn->y() << " " << drawn->width() << "x"
                                       << drawn->height() << " outside the work area " << area.x() << "," << area.y() << " "
                                       << area.width() << "x" << area.height();
    EXPECT_LE(std::abs(drawn->center().x() - (area.x() + area.width() / 2)), 3)
        << "not at the top centre: pill at " << drawn->x() << "," << drawn->y() << " " << drawn->width() << "x" << drawn->height()
        << " in the island's window " << describe(island);
    EXPECT_LE(drawn->top() - area.top(), 40) << "not docked at the top of the work area";

    XTestPointer pointer(desktop->display().toLocal8Bit());
    ASSERT_NO_FATAL_FAILURE(clickIntoAMaximisedTerminal(pointer));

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
}

void DesktopSessionsLaunchTest::onlyTheMainWindowIsInTheTaskList()
{
    // The island and its cards are windows of the app too: every client window of the app's process.
    const xcb_atom_t pidAtom = reader->atom("_NET_WM_PID");
    const xcb_atom_t skip = reader->atom("_NET_WM_STATE_SKIP_TASKBAR");
    QStringList listed;
    const auto inTaskList = [&] {
        listed.clear();
        for (const quint32 window : XScreenReader::cardinals(reader->property(reader->root(), reader->atom("_NET_CLIENT_LIST")))) {
            const QList<quint32> pid = XScreenReader::cardinals(reader->property(window, pidAtom));
            if (pid.isEmpty() || qint64(pid.constFirst()) != launch->pid())
                continue;
            if (XScreenReader::cardinals(reader->property(window, reader->atom("_NET_WM_STATE"))).contains(skip))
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
        for (const quint32 window : XScreenReader::cardinals(reader->property(reader->root(), reader->atom("_NET_CLIENT_LIST")))) {
            const QList<quint32> pid = XScreenReader::cardinals(reader->property(window, reader->atom("_NET_WM_PID")));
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

// Over a maximised program the user clicked, a click on the pill brings the main window to the front (what a click
// opens while nothing is recording); a drag moves the island with the pointer, and the place it is let go is saved.
void DesktopSessionsLaunchTest::pillOpensTheMainWindowAndDragsToAPlaceItKeeps()
{
    const std::optional<QRect> drawn = restingPill();
    ASSERT_TRUE(drawn) << launch->output().toStdString();
    XTestPointer pointer(desktop->display().toLocal8Bit());
    ASSERT_NO_FATAL_FAILURE(clickIntoAMaximisedTerminal(pointer));
    const xcb_atom_t stackingAtom = reader->atom("_NET_CLIENT_LIST_STACKING");
    const auto aboveTheTerminal = [&] {
        const QList<quint32> stacking = XScreenReader::cardinals(reader->property(reader->root(), stackingAtom));
        return stacking.indexOf(quint32(mainWindow)) > stacking.indexOf(quint32(terminalWindow));
    };
    ASSERT_FALSE(aboveTheTerminal()) << "the main window is above the maximised terminal before the click";

    pointer.moveTo(drawn->center() + QPoint(0, 1));
    pointer.moveTo(drawn->center());
    pointer.press();
    pointer.release();
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == mainWindow && aboveTheTerminal(); }, 20000))
        << "after a click on the pill the active window is " << describe(activeWindow()) << " and the main window is "
        << (aboveTheTerminal() ? "above" : "under") << " the terminal:\n" << launch->output().toStdString();

    // A hand's drag: pressed on the pill, moved down and right in steps, each followed before the next.
    const QRect before = reader->frameOf(island);
    const QPoint step(8, 12);
    constexpr int steps = 15;
    pointer.moveTo(drawn->center());
    pointer.press();
    QPoint at = drawn->center();
    bool followed = true;
    for (int i = 0; i < steps && followed; ++i) {
        at += step;
        pointer.moveTo(at);
        followed = waitUntil([&] { return reader->frameOf(island).topLeft() - before.topLeft() == at - drawn->center(); }, 10000);
    }
    pointer.release();
    const QRect after = reader->frameOf(island);
    EXPECT_TRUE(followed) << "the island did not follow the pointer: moved by " << (after.x() - before.x()) << ","
                          << (after.y() - before.y()) << " with the pointer moved by " << (at - drawn->center()).x() << ","
                          << (at - drawn->center()).y() << "\n" << launch->output().toStdString();
    // Let go, it stays where it was dropped, and that place is saved as its top centre.
    const QPointF dropped = QPointF(drawn->center().x() + steps * step.x(), drawn->top() + steps * step.y());
    std::optional<QPointF> saved;
    EXPECT_TRUE(waitUntil([&] {
        saved = savedIslandPlace();
        return saved && std::abs(saved->x() - dropped.x()) <= 2 && std::abs(saved->y() - dropped.y()) <= 2;
    }, 20000)) << "dropped with the pill's top centre at " << dropped.x() << "," << dropped.y() << ", saved "
               << (saved ? u"%1,%2"_s.arg(saved->x()).arg(saved->y()).toStdString() : std::string("nothing"));
    // (The pill itself takes its floating form once off the dock: the window's place is what stays.)
    EXPECT_TRUE(waitUntil([&] { return reader->frameOf(island).topLeft() == before.topLeft() + (at - drawn->center()); }, 5000))
        << "the island did not stay where it was dropped: " << describe(island);
}

// The desktop's own locker, asked to lock as a user's shortcut asks it; the app's windows were all shown and took the
// pointer before.
void DesktopSessionsLaunchTest::theLockCoversEveryWindowAndTakesEveryClick(const QString &service, const QString &path,
                                                                           const QString &interface)
{
    const std::optional<QRect> drawn = restingPill();
    ASSERT_TRUE(drawn) << launch->output().toStdString();
    const QList<xcb_window_t> before = shownWindowsOfTheApp();
    ASSERT_TRUE(before.contains(island) && before.contains(mainWindow));
    // A connection of its own, let go however the test ends (a name still held would hand the next test this bus).
    const QString connectionName = u"desktop-sessions-locker"_s;
    const std::unique_ptr<const QString, void (*)(const QString *)> release(
        &connectionName, [](const QString *name) { QDBusConnection::disconnectFromBus(*name); });
    QDBusConnection bus = QDBusConnection::connectToBus(launch->busAddress(), connectionName);
    const auto locker = [&](const QString &member, const QVariantList &arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, member);
        call.setArguments(arguments);
        return bus.call(call, QDBus::Block, 10000);
    };
    const QDBusMessage locked = locker(u"Lock"_s);
    ASSERT_EQ(locked.type(), QDBusMessage::ReplyMessage) << locked.errorMessage().toStdString() << "\n" << desktop->log().toStdString();
    ASSERT_TRUE(waitUntil([&] {
        const QDBusMessage active = locker(u"GetActive"_s);
        return active.type() == QDBusMessage::ReplyMessage && active.arguments().value(0).toBool();
    }, 30000)) << "the desktop's locker did not lock:\n" << desktop->log().toStdString();

    // Only the main window, which the compositor keeps under its lock, may stay mapped: nothing the app keeps above
    // others is left on the screen.
    QStringList left;
    const bool curtained = waitUntil([&] {
        left.clear();
        for (const xcb_window_t window : shownWindowsOfTheApp()) {
            if (window != mainWindow)
                left << QString::fromStdString(describe(window));
        }
        return left.isEmpty();
    }, 20000);
    EXPECT_TRUE(curtained) << "shown while locked: " << left.join(u"; "_s).toStdString();

    // The hand on the pill, pressing: no window of the app is under it, and the island hears nothing. (XWayland
    // routes XTEST's pointer among its own windows without the compositor, whose lock is a surface of its own: the
    // main window, under the lock, is still XWayland's window under that pointer, while a user's pointer, the
    // compositor's, reaches only the lock. What the app must do itself is take its windows kept above others off
    // the screen.)
    const qsizetype heard = launch->output().size();
    XTestPointer pointer(desktop->display().toLocal8Bit());
    pointer.moveTo(drawn->center() + QPoint(0, 1));
    pointer.moveTo(drawn->center());
    pointer.press();
    pointer.release();
    xcb_window_t under = XCB_WINDOW_NONE;
    // A round trip to the server: the pointer has reached its place when it answers.
    waitUntil([&] { return (under = windowUnderPointer(reader->connection(), reader->root())) != XCB_WINDOW_NONE; }, 5000);
    EXPECT_FALSE(shownWindowsOfTheApp().contains(under)) << "while locked the pill's place is " << describe(under);
    EXPECT_FALSE(launch->output().mid(heard).contains(u"mouseEntered"_s))
        << "the island took the pointer while locked:\n" << launch->output().mid(heard).toStdString();
}

TEST_F(DesktopSessionsInputTest, OnGnomeShellAClickOnThePillOpensTheMainWindowAndADragMovesTheIslandToAPlaceItKeeps)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::gnomeShell));
    pillOpensTheMainWindowAndDragsToAPlaceItKeeps();
}

TEST_F(DesktopSessionsInputTest, OnKWinAClickOnThePillOpensTheMainWindowAndADragMovesTheIslandToAPlaceItKeeps)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::kwin));
    pillOpensTheMainWindowAndDragsToAPlaceItKeeps();
}

TEST_F(DesktopSessionsInputTest, OnGnomeShellTheScreenShieldCoversEveryWindowAndTakesEveryClick)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::gnomeShell));
    theLockCoversEveryWindowAndTakesEveryClick(u"org.gnome.ScreenSaver"_s, u"/org/gnome/ScreenSaver"_s, u"org.gnome.ScreenSaver"_s);
}

TEST_F(DesktopSessionsInputTest, OnKWinTheLockerCoversEveryWindowAndTakesEveryClick)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::kwin));
    theLockCoversEveryWindowAndTakesEveryClick(u"org.freedesktop.ScreenSaver"_s, u"/ScreenSaver"_s,
                                               u"org.freedesktop.ScreenSaver"_s);
}

// Keys pressed in other programs reach an XWayland client only while one of its windows has the keyboard, so the app
// asks the desktop's shortcuts portal, and where the session has none (GNOME Shell 43 offers no GlobalShortcuts
// portal; KDE's needs Plasma's key daemon) it binds nothing and names the "--action" commands to bind in the
// desktop's keyboard settings.
void DesktopSessionsLaunchTest::shortcutsGoThroughThePortalOrNameTheCommands()
{
    QDBusConnection bus = QDBusConnection::connectToBus(launch->busAddress(), u"desktop-sessions-portal"_s);
    const bool portal = bus.interface() && bus.interface()->isServiceRegistered(u"org.freedesktop.portal.Desktop"_s).value();
    QDBusConnection::disconnectFromBus(u"desktop-sessions-portal"_s);
    ASSERT_FALSE(portal) << "a portal runs here: the test would see it bind";
    EXPECT_TRUE(waitUntil([&] {
        return launch->output().contains(u"The desktop portal offers no global shortcuts"_s)
            && launch->output().contains(u"bind the \"--action\" commands in the desktop's keyboard settings"_s);
    }, 30000)) << "the app did not ask the portal and fall back to the commands:\n" << launch->output().toStdString();
}

TEST_F(DesktopSessionsInputTest, OnGnomeShellWithoutAShortcutsPortalTheAppBindsNoKeysAndPointsToTheCommands)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::gnomeShell));
    shortcutsGoThroughThePortalOrNameTheCommands();
}

TEST_F(DesktopSessionsInputTest, OnKWinWithoutAShortcutsPortalTheAppBindsNoKeysAndPointsToTheCommands)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::kwin));
    shortcutsGoThroughThePortalOrNameTheCommands();
}

// A new account's first run done to its end with the desktop's pointer (XTEST through XWayland, never Qt's own
// events), each beat by its card's own buttons and the practice note the whole way through the backend
// (FirstRunWalk.h).
void DesktopSessionsLaunchTest::firstRunIsDoneByTheCardsButtons(HeadlessDesktop::Kind kind)
{
    const ControlWalkPlan plan = first_run_walk::plan(QString());
    std::optional<first_run_walk::Backend> firstRun;
    ASSERT_NO_FATAL_FAILURE(launchOn(kind, Account::new_, &plan, [&] { firstRun.emplace(backend); }));
    bool dictationSent = false;
    const ControlWalkResult result = first_run_walk::walkToTheEnd(*launch, *firstRun, plan, &dictationSent);
    launch->stop();
    first_run_walk::expectDone(*launch, *firstRun, result, dictationSent);
}

TEST_F(DesktopSessionsInputTest, OnGnomeShellTheFirstRunIsDoneToItsEndByTheCoachCardsButtons)
{
    firstRunIsDoneByTheCardsButtons(HeadlessDesktop::Kind::gnomeShell);
}

TEST_F(DesktopSessionsInputTest, OnKWinTheFirstRunIsDoneToItsEndByTheCoachCardsButtons)
{
    firstRunIsDoneByTheCardsButtons(HeadlessDesktop::Kind::kwin);
}

// The desktop's own server answers the reminder: the Notify call that carries the task's title is answered, by a
// process of the desktop (GNOME Shell's notification service, Plasma's shell).
void DesktopSessionsLaunchTest::reminderReachesTheDesktopsNotificationServer()
{
    // "method call … serial=N … member=Notify", answered by "method return … reply_serial=N".
    const QRegularExpression notify(u"method call .* serial=(\\d+) .*member=Notify"_s);
    const QRegularExpression messageStart(u"\n(?:method call|method return|signal|error) "_s);
    bool answered = false;
    QString asked;
    const bool shown = waitUntil([&] {
        monitored += QString::fromUtf8(monitor.readAllStandardOutput());
        QRegularExpressionMatchIterator calls = notify.globalMatch(monitored);
        while (calls.hasNext()) {
            const QRegularExpressionMatch call = calls.next();
            const QString serial = call.captured(1);
            asked = serial;
            // The call of the reminder: the app may show another notification first (a busy start, a sign-in).
            const QString body = monitored.mid(call.capturedEnd(0)).section(messageStart, 0, 0);
            if (!body.contains(u"Call the printer about the proofs"_s))
                continue;
            if (monitored.contains(u"method return"_s) && monitored.contains(u"reply_serial="_s + serial + u"\n"_s)) {
                answered = true;
                return true;
            }
        }
        return launch->app().state() == QProcess::NotRunning;
    }, 90000);
    EXPECT_TRUE(shown && answered) << (asked.isEmpty() ? "the app never called Notify" : "Notify was not answered")
                                   << "\non the bus:\n" << monitored.toStdString() << "\napp:\n" << launch->output().toStdString();
    EXPECT_TRUE(monitored.contains(u"Call the printer about the proofs"_s)) << "the Notify call did not carry the task:\n"
                                                                            << monitored.toStdString();
    // The server that answered is the desktop's own.
    QProcess owner;
    owner.start(u"dbus-send"_s, {u"--bus="_s + launch->busAddress(), u"--print-reply"_s, u"--dest=org.freedesktop.DBus"_s,
                                 u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus.GetConnectionUnixProcessID"_s,
                                 u"string:org.freedesktop.Notifications"_s});
    ASSERT_TRUE(owner.waitForFinished(10000));
    const qint64 pid = QString::fromUtf8(owner.readAllStandardOutput()).section(u"uint32 "_s, 1).trimmed().toLongLong();
    EXPECT_TRUE(desktop->processIds().contains(pid)) << "org.freedesktop.Notifications is served by process " << pid;
}

// Plasma's tray as its host sees the app's icon: an item registered with the watcher, of the app's process, shown
// (Active, so not folded away in the tray's hidden row), with the app's name; a click on it, which the host passes
// as Activate (a left click) or ContextMenu (a right click: the icon has no menu of its own), opens the tray's
// window, with the pointer on the panel where the icon sits, inside the work area.
void DesktopSessionsLaunchTest::trayIconIsHostedAndOpensItsWindow(const QString &hostCall)
{
    const QString connectionName = u"desktop-sessions-tray"_s;
    const std::unique_ptr<const QString, void (*)(const QString *)> release(
        &connectionName, [](const QString *name) { QDBusConnection::disconnectFromBus(*name); });
    QDBusConnection bus = QDBusConnection::connectToBus(launch->busAddress(), connectionName);
    const auto property = [&](const QString &service, const QString &path, const QString &interface, const QString &name) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        call << interface << name;
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).value<QDBusVariant>().variant() : QVariant();
    };
    // Entries are "service/path" (a unique or well-known name), or a bare service on /StatusNotifierItem.
    QString service;
    QString path;
    QStringList registered;
    const bool found = waitUntil([&] {
        registered = property(u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s, u"org.kde.StatusNotifierWatcher"_s,
                              u"RegisteredStatusNotifierItems"_s).toStringList();
        for (const QString &entry : registered) {
            const qsizetype slash = entry.indexOf(u'/');
            const QString name = slash < 0 ? entry : entry.left(slash);
            if (bus.interface()->servicePid(name).value() == uint(launch->pid())) {
                service = name;
                path = slash < 0 ? u"/StatusNotifierItem"_s : entry.mid(slash);
                return true;
            }
        }
        return launch->app().state() == QProcess::NotRunning;
    }, 60000) && !service.isEmpty();
    ASSERT_TRUE(found) << "the watcher holds no item of the app: [" << registered.join(u", "_s).toStdString() << "]\n"
                       << launch->output().toStdString();
    const QString item = u"org.kde.StatusNotifierItem"_s;
    EXPECT_EQ(property(service, path, item, u"Status"_s).toString(), u"Active"_s);
    EXPECT_TRUE(property(service, path, item, u"Title"_s).toString().contains(u"Tuvo Cortivane"_s)
                || property(service, path, item, u"Id"_s).toString().contains(u"tuvo"_s, Qt::CaseInsensitive))
        << "the item does not name the app";

    // Plasma's panel, with its tray at the right end, lies at the top or bottom of the screen, outside the work area.
    const QRect area = workArea();
    const int screenHeight = desktop->screen().height();
    ASSERT_TRUE(!area.isEmpty() && (area.top() > 0 || area.bottom() + 1 < screenHeight))
        << "no panel above or under the work area";
    const QPoint onTheTray(desktop->screen().width() - 60,
                           area.top() > 0 ? area.top() / 2 : (area.bottom() + 1 + screenHeight) / 2);
    XTestPointer pointer(desktop->display().toLocal8Bit());
    pointer.moveTo(onTheTray);
    QDBusMessage activate = QDBusMessage::createMethodCall(service, path, item, hostCall);
    activate << onTheTray.x() << onTheTray.y();
    const QDBusMessage activated = bus.call(activate, QDBus::Block, 10000);
    EXPECT_EQ(activated.type(), QDBusMessage::ReplyMessage) << activated.errorMessage().toStdString();
    xcb_window_t popup = XCB_WINDOW_NONE;
    QRect frame;
    const bool shown = waitUntil([&] {
        for (const xcb_window_t window : shownWindowsOfTheApp()) {
            if (reader->windowTitle(window) == "Tuvo Cortivane") {
                popup = window;
                frame = reader->frameOf(window);
                return frame.height() > 1;
            }
        }
        return false;
    }, 20000);
    ASSERT_TRUE(shown) << "the host's " << hostCall.toStdString() << " on the tray icon opened no window:\n"
                       << launch->output().toStdString();
    // Its height follows the rows it loads: held still, it is inside the work area, over the panel's right end.
    QRect seen;
    QElapsedTimer held;
    waitUntil([&] {
        frame = reader->frameOf(popup);
        if (frame != seen) {
            seen = frame;
            held.start();
        }
        return held.elapsed() >= 500;
    }, 20000);
    EXPECT_TRUE(area.contains(frame)) << "the tray's window " << describe(popup) << " runs outside the work area "
                                      << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
}

TEST_F(DesktopSessionsLaunchTest, OnGnomeShellAReminderReachesTheShellsNotificationServer)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::gnomeShell, Account::reminding));
    reminderReachesTheDesktopsNotificationServer();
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

// Plasma's shell in KWin: its panel at the bottom, its tray, its notification server. A suite of its own, so each
// suite ends within the ceiling one run of a suite has.
class DesktopSessionsPlasmaTest : public DesktopSessionsLaunchTest
{
};

TEST_F(DesktopSessionsPlasmaTest, OnPlasmaAReminderReachesPlasmasNotificationServer)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::plasma, Account::reminding));
    reminderReachesTheDesktopsNotificationServer();
}

TEST_F(DesktopSessionsPlasmaTest, OnPlasmaTheTrayIconIsHostedAndAClickOpensTheTraysWindowInsideTheWorkArea)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::plasma));
    trayIconIsHostedAndOpensItsWindow(u"Activate"_s);
}

TEST_F(DesktopSessionsPlasmaTest, OnPlasmaTheIslandDocksInTheWorkAreaOverThePanelAndStaysAboveAClickedMaximisedProgram)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::plasma));
    islandDocksAndStaysAboveAClickedMaximisedProgram();
}

TEST_F(DesktopSessionsPlasmaTest, OnPlasmaWithItsPanelAtTheTopTheIslandDocksUnderThePanelAndStaysAboveAClickedMaximisedProgram)
{
    plasmaPanelEdge = u"top"_s;
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::plasma));
    islandDocksAndStaysAboveAClickedMaximisedProgram();
}

TEST_F(DesktopSessionsPlasmaTest, OnPlasmaWithItsPanelAtTheTopARightClickOnTheTrayIconHangsItsWindowUnderThePanel)
{
    plasmaPanelEdge = u"top"_s;
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::plasma));
    trayIconIsHostedAndOpensItsWindow(u"ContextMenu"_s);
}

// A user moves the panel to the top while the app runs: the work area gives way, and the docked island moves under
// the panel.
TEST_F(DesktopSessionsPlasmaTest, OnPlasmaThePanelMovedToTheTopWhileTheAppRunsTheIslandDocksUnderItThere)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::plasma));
    const std::optional<QRect> before = restingPill();
    ASSERT_TRUE(before) << launch->output().toStdString();
    ASSERT_EQ(workArea().top(), 0);
    const QString moved = desktop->plasma()->movePanelTo(u"top"_s);
    ASSERT_TRUE(moved.isEmpty()) << moved.toStdString();
    const QRect area = workArea();
    ASSERT_GT(area.top(), 0);
    std::optional<QRect> drawn;
    EXPECT_TRUE(waitUntil([&] {
        drawn = pill();
        return drawn && area.contains(*drawn) && drawn->top() - area.top() <= 40;
    }, 20000)) << "with the panel's work area from " << area.top() << " the island stays at " << describe(island) << "\n"
               << launch->output().toStdString();
}

TEST_F(DesktopSessionsPlasmaTest, OnPlasmaOnlyTheMainWindowIsInTheTaskList)
{
    ASSERT_NO_FATAL_FAILURE(launchOn(HeadlessDesktop::Kind::plasma));
    onlyTheMainWindowIsInTheTaskList();
}

} // namespace
} // namespace quorvel::test
