// A demonstration's window closed by the window manager while the script runs (what `wmctrl -c` or the title
// bar's close button does under openbox): the script stops, writes its report so far with a line saying the
// window was closed and a RESULT line that counts the stop as a failure, and the app keeps running until a user
// quits it with Ctrl+Q, with status 0. Ctrl+Q also quits from the demonstration's own window while the script runs.
// What the script typed before the close never reaches the signed-in account's files or backend.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "EventWait.h"
#include "NotePageDemoRequests.h"
#include "ProbeRunHelpers.h"
#include "StoredSession.h"
#include "XTestKeyboard.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <sys/inotify.h>
#include <unistd.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// A client of the run's display that finds windows by title and asks openbox to close them.
class DisplayClient
{
public:
    explicit DisplayClient(const QByteArray &display)
        : m_connection(xcb_connect(display.constData(), nullptr))
    {
        if (!xcb_connection_has_error(m_connection))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~DisplayClient() { xcb_disconnect(m_connection); }
    DisplayClient(const DisplayClient &) = delete;
    DisplayClient &operator=(const DisplayClient &) = delete;

    bool connected() const { return m_root != XCB_WINDOW_NONE; }
    xcb_connection_t *connection() const { return m_connection; }

    // The windows openbox manages (_NET_CLIENT_LIST).
    QList<xcb_window_t> clients() const
    {
        xcb_get_property_reply_t *list = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
        QList<xcb_window_t> windows;
        if (list) {
            const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(list));
            for (int i = 0; i < xcb_get_property_value_length(list) / 4; ++i)
                windows.append(ids[i]);
        }
        std::free(list);
        return windows;
    }
    // The managed window of that title, if any.
    xcb_window_t find(const QByteArray &title) const
    {
        for (const xcb_window_t window : clients())
            if (name(window) == title)
                return window;
        return XCB_WINDOW_NONE;
    }
    // The managed windows' titles, for a failure's message.
    std::string titles() const
    {
        QByteArrayList all;
        for (const xcb_window_t window : clients())
            all.append('"' + name(window) + '"');
        return all.join(", ").toStdString();
    }

    // The window that has the keyboard.
    xcb_window_t focus() const
    {
        xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t window = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return window;
    }

    // A request to the window manager about a client, as pagers and wmctrl send it.
    void ask(const char *request, xcb_window_t window) const
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom(request);
        event.data.data32[0] = 2; // from a pager: the window manager does as asked
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char *text) const
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(text)), text), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return value;
    }

    QByteArray name(xcb_window_t window) const
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom("_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        QByteArray text;
        if (reply)
            text = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        return text;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// A signed-in launch of the extras demonstration on a display with openbox, past its first extras.
class ExtrasDemoMidRun
{
public:
    ExtrasDemoMidRun()
    {
        backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "greta@example.org"}}));
    }

    // False (with the reason in `problem`) when the run never got that far.
    bool start() { return startUntil(u"2. \"+\" \u2192 Email draft"_s); }
    bool startUntil(const QString &heading)
    {
        if (!launch.problem().isEmpty())
            return fail(launch.problem());
        launch.useBackend(backend.url(), storedSession(userId, "greta@example.org"));
        if (!launch.start({u"--demo-entry-page"_s, u"extras"_s}))
            return fail(launch.problem());
        display = std::make_unique<DisplayClient>(launch.display());
        if (!display->connected())
            return fail(u"no connection to the run's display"_s);
        if (!waitUntil([&] { return launch.output().contains(heading); }, 180000))
            return fail(u"the script never reached \u201c"_s + heading + u"\u201d:\n"_s + launch.output());
        return true;
    }

    // Ctrl+Q typed at the keyboard into `window` once it has the keyboard; true once the app ended with status 0.
    ::testing::AssertionResult quitWithCtrlQ(xcb_window_t window)
    {
        if (!waitUntil([&] { return display->focus() == window; }, 20000))
            return ::testing::AssertionFailure() << "the window never got the keyboard";
        XTestKeyboard keys(display->connection());
        keys.chord({XK_Control_L, XK_q});
        keys.sync();
        if (!launch.waitForQuit(60000))
            return ::testing::AssertionFailure() << "still running after Ctrl+Q:\n" << launch.output().toStdString();
        if (launch.app().exitStatus() != QProcess::NormalExit || launch.app().exitCode() != 0)
            return ::testing::AssertionFailure() << "ended with status " << launch.app().exitCode() << ":\n"
                                                 << launch.output().toStdString();
        if (!launch.output().contains(u"Quitting"_s))
            return ::testing::AssertionFailure() << "not through the app's quit:\n" << launch.output().toStdString();
        return ::testing::AssertionSuccess();
    }

    const char *const userId = "9b2c1f00-0000-4000-8000-000000000002";
    BackendDouble backend;
    AppLaunch launch;
    std::unique_ptr<DisplayClient> display;
    QString problem;

private:
    bool fail(const QString &reason)
    {
        problem = reason;
        return false;
    }
};

TEST(DemoWindowClosedRunTest, TheExtrasDemoStopsWithItsReportAndTheAppRunsOnUntilCtrlQ)
{
    ExtrasDemoMidRun run;
    ASSERT_TRUE(run.start()) << run.problem.toStdString();
    DisplayClient &display = *run.display;
    AppLaunch &launch = run.launch;

    // Mid-run: the script is past its first extras when the window goes.
    const xcb_window_t demo = display.find("Entry page demo");
    ASSERT_NE(demo, XCB_WINDOW_NONE) << display.titles();
    display.ask("_NET_CLOSE_WINDOW", demo);

    ASSERT_TRUE(launch.waitForReportLine(u"entry-extras.txt"_s, u"FAILED \u2014 the demo window was closed"_s, 60000))
        << launch.output().toStdString();
    const QStringList lines = reportLines(launch, u"entry-extras.txt"_s);
    // The stop is the run's failure: the closed line, then a RESULT line that counts it.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(lines.size() - 2), u"FAILED \u2014 the demo window was closed; the run stopped here"_s)
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(QRegularExpression(u"^RESULT \\d+ PASS, [1-9]\\d* FAIL$"_s).match(lines.last()).hasMatch())
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(u"1. \"+\" \u2192 LinkedIn post"_s)) << "what ran before the close is kept";
    EXPECT_EQ(display.find("Entry page demo"), XCB_WINDOW_NONE);
    EXPECT_FALSE(launch.waitForQuit(2000)) << "the app keeps running:\n" << launch.output().toStdString();

    // The main window is still there; a user brings it forward (a click, Alt+Tab) and quits with Ctrl+Q.
    const xcb_window_t main = display.find("Dashboard");
    ASSERT_NE(main, XCB_WINDOW_NONE) << display.titles();
    display.ask("_NET_ACTIVE_WINDOW", main);
    EXPECT_TRUE(run.quitWithCtrlQ(main));
}

// The script keeps its window in front: Ctrl+Q there quits the app as it does in the main window.
TEST(DemoWindowClosedRunTest, CtrlQInTheDemoWindowQuitsMidRun)
{
    ExtrasDemoMidRun run;
    ASSERT_TRUE(run.start()) << run.problem.toStdString();
    const xcb_window_t demo = run.display->find("Entry page demo");
    ASSERT_NE(demo, XCB_WINDOW_NONE) << run.display->titles();
    run.display->ask("_NET_ACTIVE_WINDOW", demo);
    EXPECT_TRUE(run.quitWithCtrlQ(demo));
}

// Names of the files made or replaced in a folder while it is watched, transient ones too.
class FolderWrites
{
public:
    explicit FolderWrites(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FolderWrites()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderWrites(const FolderWrites &) = delete;
    FolderWrites &operator=(const FolderWrites &) = delete;

    bool watching() const { return m_watch >= 0; }
    QStringList names()
    {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0)
                    m_names.append(QFile::decodeName(event->name));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_names;
    }

private:
    int m_fd;
    int m_watch = -1;
    QStringList m_names;
};

QString accountFileName(const QString &name, const char *userId)
{
    return name + u'-' + QString::fromLatin1(QCryptographicHash::hash(QByteArray(userId), QCryptographicHash::Sha256).toHex())
           + u".json"_s;
}

// The window closed in the moment after the script typed into the e-mail draft (and, before that, into the
// LinkedIn post): the signed-in account's drafts file is as it was, no owed-edits file was ever written for it,
// and its backend was sent no change, also when the app quits (which sends what is owed).
TEST(DemoWindowClosedRunTest, ClosingTheExtrasDemoMidTypeLeavesTheAccountsFilesAndBackendAlone)
{
    ExtrasDemoMidRun run;
    AppLaunch &launch = run.launch;
    ASSERT_TRUE(QDir().mkpath(launch.dataFolder()));
    const QString draftsPath = QDir(launch.dataFolder()).filePath(accountFileName(u"composer-drafts"_s, run.userId));
    const QByteArray drafts = R"({"dashboard":"Call Greta about Thursday"})";
    {
        QFile file(draftsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(drafts);
    }
    FolderWrites writes(launch.dataFolder());
    ASSERT_TRUE(writes.watching());
    ASSERT_TRUE(run.startUntil(u"6. \u2026 \u2192 Remove Email, right after typing"_s)) << run.problem.toStdString();
    const xcb_window_t demo = run.display->find("Entry page demo");
    ASSERT_NE(demo, XCB_WINDOW_NONE) << run.display->titles();
    run.display->ask("_NET_CLOSE_WINDOW", demo);
    ASSERT_TRUE(launch.waitForReportLine(u"entry-extras.txt"_s, u"FAILED \u2014 the demo window was closed"_s, 60000))
        << launch.output().toStdString();

    const xcb_window_t main = run.display->find("Dashboard");
    ASSERT_NE(main, XCB_WINDOW_NONE) << run.display->titles();
    run.display->ask("_NET_ACTIVE_WINDOW", main);
    ASSERT_TRUE(run.quitWithCtrlQ(main));

    QFile kept(draftsPath);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), drafts);
    QStringList accountFiles;
    for (const QString &name : writes.names())
        if (name.startsWith(u"owed-edits-"_s) || name.startsWith(u"composer-drafts-"_s))
            accountFiles.append(name);
    accountFiles.removeDuplicates();
    EXPECT_EQ(accountFiles, QStringList()) << "written for the signed-in account";
    EXPECT_EQ(noteWrites(run.backend), QStringList()) << launch.output().toStdString();
}

} // namespace
} // namespace quorvel::test
