// The executable on a private X server with a window manager (openbox), closed as a user closes it (the
// window manager's WM_DELETE_WINDOW). Without a tray (no StatusNotifierWatcher: no session bus; no XEmbed tray
// on the display) the process ends; with an XEmbed tray on the display it stays, and the tray leads back.
#include "TestEnvironment.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A private X server with openbox managing it; `problem()` says why there is none.
class ManagedXServer
{
public:
    // Starts the server, connects to it, then starts openbox, each step needing the one before. A
    // step that fails sets m_problem and returns, leaving the later members at their defaults,
    // which the destructor allows for.
    ManagedXServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty()) {
            m_problem = QStringLiteral("needs Xvfb and openbox (scripts/setup installs them)");
            return;
        }
        // With -displayfd 1 Xvfb picks a free display itself and writes its number to standard
        // output once it is ready, so runs side by side do not collide. -noreset keeps it from
        // resetting when its last client leaves.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24")});
        // The wait also ends when Xvfb exits, so a failed start does not cost the full 20 seconds;
        // the number is then empty and the check further down reports it.
        if (!m_server.waitForStarted(10000)
            || !quorvel::test::waitUntil(
                [this] { return m_server.canReadLine() || m_server.state() != QProcess::Running; }, 20000)) {
            m_problem = QStringLiteral("Xvfb did not start");
            return;
        }
        const QByteArray number = m_server.readLine().trimmed();
        // Xvfb's line "99" becomes the display name ":99".
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        m_connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        // xcb_connect does not return null on failure but a connection in an error state, and that
        // one too has to go through xcb_disconnect, as the destructor does.
        if (number.isEmpty() || xcb_connection_has_error(m_connection)) {
            m_problem = QStringLiteral("no connection to Xvfb");
            return;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // The rest of the environment is kept, but DISPLAY is replaced so that openbox manages the
        // private server and not the display the tests were started from.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        m_windowManager.setProcessEnvironment(environment);
        // Both channels in one, so the message for a failed start carries whatever openbox
        // printed.
        m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
        m_windowManager.start(openbox, {});
        // openbox is in charge once it names itself on the root window.
        if (!quorvel::test::waitUntil(
                [this] {
                    // Stops waiting when openbox has exited; the state check after the wait turns
                    // that into a problem.
                    return hasProperty(m_root, "_NET_SUPPORTING_WM_CHECK")
                        || m_windowManager.state() == QProcess::NotRunning;
                },
                20000)
            || m_windowManager.state() != QProcess::Running)
            m_problem = QStringLiteral("openbox did not start: ") + QString::fromLocal8Bit(m_windowManager.readAll());
    }
    ~ManagedXServer()
    {
        // openbox goes first because it is a client of the server. Each gets five seconds to end
        // on its own before it is killed.
        for (QProcess *process : {&m_windowManager, &m_server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            // Collects a process that had to be killed; for one that already ended this returns at
            // once.
            process->waitForFinished(5000);
        }
        // Null when the constructor returned before it connected.
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    const QString &display() const { return m_display; }
    const QString &problem() const { return m_problem; }
    xcb_connection_t *connection() const { return m_connection; }

    xcb_atom_t atom(const char *name) const
    {
        // The 0 means an atom nobody has named yet is created, so a missing name is no failure.
        // The reply is allocated for the caller, hence the free, which also accepts null.
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    bool hasProperty(xcb_window_t window, const char *name) const
    {
        // Length 1 asks for at most four bytes, enough since only presence matters. A property
        // that is not there still gets a reply, with the type set to none; a null reply means the
        // request failed, for instance because the window is gone.
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
        const bool present = reply && reply->type != XCB_ATOM_NONE;
        std::free(reply);
        return present;
    }

    // A viewable window with this title anywhere in the tree (openbox puts clients inside its frames), at least
    // the main window's minimum width (the tray's icon and popup windows carry the app's name too).
    xcb_window_t findWindow(const QByteArray &title, xcb_window_t parent = XCB_WINDOW_NONE) const
    {
        // The default argument stands for the whole tree, starting at the root.
        if (parent == XCB_WINDOW_NONE)
            parent = m_root;
        // Windows can vanish between two requests, so a failed query counts as a branch with
        // nothing in it.
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr);
        if (!tree)
            return XCB_WINDOW_NONE;
        xcb_window_t found = XCB_WINDOW_NONE;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int index = 0; index < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++index) {
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[index]), nullptr);
            // Viewable means mapped together with all its ancestors. Below a window that is not
            // viewable nothing else can be, so its whole branch is skipped.
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable)
                continue;
            // Any type is accepted because a title may be stored as STRING or as UTF8_STRING. 256
            // counts units of four bytes, so up to 1024 bytes of title are read.
            xcb_get_property_reply_t *name = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, children[index], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr);
            if (name && QByteArray(static_cast<const char *>(xcb_get_property_value(name)), xcb_get_property_value_length(name)) == title) {
                xcb_get_geometry_reply_t *geometry =
                    xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[index]), nullptr);
                // A window with the right title but, say, 22 pixels wide is not taken, though its
                // children are still searched.
                if (geometry && geometry->width >= 900)
                    found = children[index];
                std::free(geometry);
            }
            std::free(name);
            // Depth first: the children of this window are searched before its next sibling, and
            // the first match ends the loops on every level.
            if (found == XCB_WINDOW_NONE)
                found = findWindow(title, children[index]);
        }
        std::free(tree);
        return found;
    }

    // What the window manager's close button sends.
    void requestClose(xcb_window_t window) const
    {
        // Zeroed, so the data words not set below are sent as 0.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        // The type says this is a window manager protocol message; the first data word says which
        // protocol.
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the X server delivers the event to the client that created the
        // window. It therefore has to be the app's own window, not a frame openbox put around it.
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        // xcb buffers requests, and nothing here waits for a reply that would push this one out.
        xcb_flush(m_connection);
    }

    // Becomes an XEmbed system tray: owns the display's tray selection.
    bool actAsTray()
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_tray = xcb_generate_id(m_connection);
        // A 1x1 window that is never mapped: it is only there to own the selection.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_tray, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        // The trailing 0 is the screen number, and this server has just the one screen.
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(m_connection, m_tray, selection, XCB_CURRENT_TIME);
        // Setting the owner has no reply of its own, so the owner is read back to learn whether it
        // worked.
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
        const bool owned = owner && owner->owner == m_tray;
        std::free(owner);
        // Tells clients a tray came (MANAGER client message on the root window).
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_root;
        event.type = atom("MANAGER");
        // The words are the time, the selection and its owner, in the order clients expect of a
        // MANAGER message.
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = selection;
        event.data.data32[2] = m_tray;
        // Sent on the root with the structure mask, it reaches the clients that watch the root for
        // it. An app started later finds the tray by asking for the selection's owner instead.
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
        return owned;
    }

private:
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
    QString m_problem;
    // Stays open for the object's lifetime: the tray window, and with it the selection, would go
    // when the connection closes.
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_tray = XCB_WINDOW_NONE;
};

// Each test gets its own X server, its own home folder and an environment pointing at both. The
// environment is complete after SetUp, so tests start the app and any second copy with it or with
// a copy of it.
class QuitWithoutTrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here also keeps the test body from running, so no test has to ask whether there
        // is a server.
        if (!server.problem().isEmpty())
            GTEST_SKIP() << server.problem().toStdString();
        ASSERT_TRUE(home.isValid());
        const QString runtime = home.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        // A runtime folder must be open to its owner alone, which mkpath under the usual umask
        // does not give.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        // Called before the inserts below, so that they have the last word on any variable both
        // set.
        quorvel::test::detachFromTheDesktop(environment, runtime);
        environment.insert(QStringLiteral("HOME"), home.path());
        // XDG_DATA_HOME, for one, becomes the folder xdg_data_home inside the temporary home.
        for (const char *folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.insert(QString::fromLatin1(folder), home.filePath(QString::fromLatin1(folder).toLower()));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("DISPLAY"), server.display());
        // Named outright so that Qt does not pick Wayland when the tests run inside a Wayland
        // session.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    void TearDown() override
    {
        // Still running after a test that expects the app to stay, or after an assertion that left
        // the test early.
        if (app.state() == QProcess::NotRunning)
            return;
        app.terminate();
        if (!app.waitForFinished(10000))
            app.kill();
        app.waitForFinished(10000);
    }

    // Starts the app and waits for its main window; answers the client window.
    xcb_window_t launch()
    {
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(TUVO_APP_EXECUTABLE), {});
        if (!app.waitForStarted(10000))
            return XCB_WINDOW_NONE;
        xcb_window_t window = XCB_WINDOW_NONE;
        // The result is not needed: a window still at none tells the caller that the app ended or
        // that the 60 seconds ran out.
        [[maybe_unused]] const bool settled = quorvel::test::waitUntil(
            [&] {
                window = server.findWindow("Tuvo Cortivane");
                return window != XCB_WINDOW_NONE || app.state() == QProcess::NotRunning;
            },
            60000);
        return window;
    }

    // readAll empties the process's buffer, so what was read is kept and the whole text returned.
    // Calling this in a failure message loses nothing for a later check.
    QString output() { return m_output += QString::fromLocal8Bit(app.readAll()); }

    ManagedXServer server;
    QTemporaryDir home;
    QProcessEnvironment environment;
    QProcess app;
    QString m_output;
};

TEST_F(QuitWithoutTrayTest, ClosingTheWindowWithoutATrayEndsTheProcess)
{
    const xcb_window_t window = launch();
    ASSERT_NE(window, XCB_WINDOW_NONE) << output().toStdString();
    server.requestClose(window);
    // Ending is awaited and not checked at once, since the app handles the close message in its
    // own time.
    ASSERT_TRUE(quorvel::test::waitUntil([&] { return app.state() == QProcess::NotRunning; }, 60000))
        << "still running after its window closed without a tray:\n"
        << output().toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    // Exit code 0 alone would not tell why the app ended; this line shows it was for want of a
    // tray.
    EXPECT_TRUE(output().contains(QStringLiteral("there is no tray to come back through: quitting"))) << output().toStdString();
}

// The desktop ending the session (logout, `systemctl --user stop`) takes the way of Ctrl+Q: the clean-up
// runs and the process ends on its own, with status 0.
TEST_F(QuitWithoutTrayTest, TerminationSignalsQuitThroughTheCleanUp)
{
    // Both rounds use the same QProcess, which can be started again because the first round waited
    // for its end.
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        // Without this the first round's lines could satisfy the second round's checks.
        m_output.clear();
        const xcb_window_t window = launch();
        ASSERT_NE(window, XCB_WINDOW_NONE) << output().toStdString();
        ::kill(pid_t(app.processId()), signal);
        ASSERT_TRUE(quorvel::test::waitUntil([&] { return app.state() == QProcess::NotRunning; }, 60000)) << output().toStdString();
        // A process that dies of the signal's default action is reported as CrashExit, so
        // NormalExit means the app caught it.
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "not killed by the signal";
        EXPECT_EQ(app.exitCode(), 0);
        const QString said = output();
        EXPECT_TRUE(said.contains(signal == SIGTERM ? QStringLiteral("SIGTERM received: quitting") : QStringLiteral("SIGHUP received: quitting")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Every piece of work finished; ending"))) << said.toStdString();
    }
}

// The same signal while the app is still starting (a logout just after login): the process is held at its
// first start-up step, signalled and let go, and still ends through its clean-up rather than where it stood.
TEST_F(QuitWithoutTrayTest, ATerminationSignalDuringTheStartQuitsThroughTheCleanUp)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        m_output.clear();
        // A copy, so the extra logging stays out of the fixture's environment.
        QProcessEnvironment traced = environment;
        traced.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quorvel.startup.debug=true"));
        app.setProcessEnvironment(traced);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(TUVO_APP_EXECUTABLE), {});
        ASSERT_TRUE(app.waitForStarted(10000));
        bool held = false;
        // The 60 seconds run anew for each piece of output. The wait fails when they pass in
        // silence or the process ends, and that leaves the loop with held still false.
        while (!held && app.waitForReadyRead(60000)) {
            // The text searched is everything read so far, so a marker split over two reads is
            // still found.
            if (output().contains(QStringLiteral("startup 1/"))) {
                ::kill(pid_t(app.processId()), SIGSTOP);
                held = true;
            }
        }
        // A signal sent to a stopped process stays pending until SIGCONT. Sending the termination
        // signal first means it is already waiting when the process resumes, before start-up can
        // get any further.
        ASSERT_TRUE(held) << output().toStdString();
        ::kill(pid_t(app.processId()), signal);
        ::kill(pid_t(app.processId()), SIGCONT);
        ASSERT_TRUE(quorvel::test::waitUntil([&] { return app.state() == QProcess::NotRunning; }, 60000)) << output().toStdString();
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "ended by the signal where it stood";
        EXPECT_EQ(app.exitCode(), 0);
        const QString said = output();
        EXPECT_TRUE(said.contains(QStringLiteral("Every piece of work finished; ending"))) << said.toStdString();
    }
}

// What a killed run of the app left: a coding job's process still alive (its row in the run file) and a plan
// run's tool configuration with its bearer. The next start ends the one and removes the other.
TEST_F(QuitWithoutTrayTest, AStartEndsWhatAKilledRunLeftBehind)
{
    // The process carries this marker in its environment and its row in the run file carries the
    // same one beside the pid, so the two can be matched.
    const QString marker = QStringLiteral("5e1f0c3a9b7d4e2f8a6c1b0d9e8f7a6b");
    QProcess leftover;
    QProcessEnvironment leftoverEnvironment = QProcessEnvironment::systemEnvironment();
    leftoverEnvironment.insert(QStringLiteral("QUORVEL_CHILD_RUN"), marker);
    leftover.setProcessEnvironment(leftoverEnvironment);
    // The trailing `:` keeps the shell from replacing itself with sleep as its last command. 300
    // seconds is well beyond the waits below, at most 10 for the start, 60 for the window and 20
    // for the end, so it cannot finish by itself in time.
    leftover.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 300; :")});
    ASSERT_TRUE(leftover.waitForStarted(10000));
    const QString stateFolder = environment.value(QStringLiteral("XDG_STATE_HOME")) + QStringLiteral("/Quorvel");
    QDir().mkpath(stateFolder);
    QFile runs(stateFolder + QStringLiteral("/child-runs.json"));
    ASSERT_TRUE(runs.open(QIODevice::WriteOnly));
    // A list with a single row; %1 takes the marker and %2 the pid of the shell started above.
    runs.write(QStringLiteral(R"([{"marker":"%1","pid":%2,"kind":"coding job","owner":"7a000000-0000-4000-8000-000000000001",)"
                              R"("started_at":"2026-01-05T09:00:00.000Z"}])")
                   .arg(marker)
                   .arg(leftover.processId())
                   .toUtf8());
    // Closed before the launch so that the row is on disk when the app starts.
    runs.close();
    const QString configurations = environment.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/quorvel-mcp");
    const QString leftConfiguration = configurations + QStringLiteral("/run-Ab12Cd");
    QDir().mkpath(leftConfiguration);
    QFile::setPermissions(configurations, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile configuration(leftConfiguration + QStringLiteral("/mcp.json"));
    ASSERT_TRUE(configuration.open(QIODevice::WriteOnly));
    // An empty table is enough, since the test only asks whether the folder goes.
    configuration.write(R"({"mcpServers":{}})");
    configuration.close();
    // The killed run held the folder's lock file; the kernel let go of the lock with the process.
    QFile ownerLock(leftConfiguration + QStringLiteral("/.owner"));
    ASSERT_TRUE(ownerLock.open(QIODevice::WriteOnly));
    ownerLock.close();

    const xcb_window_t window = launch();
    ASSERT_NE(window, XCB_WINDOW_NONE) << output().toStdString();
    // The leftover is a child of this test and not of the app, so its QProcess is what shows that
    // it ended.
    EXPECT_TRUE(quorvel::test::waitUntil([&] { return leftover.state() == QProcess::NotRunning; }, 20000))
        << "the leftover ends on the stop's interrupt:\n" << output().toStdString();
    EXPECT_TRUE(quorvel::test::waitUntil([&] { return !QFile::exists(runs.fileName()); }, 20000));
    // Checked without a wait: the folder has to be gone by the time the waits above are over.
    EXPECT_FALSE(QFile::exists(leftConfiguration));
    EXPECT_TRUE(output().contains(QStringLiteral("the last run of the app left behind"))) << output().toStdString();
}

TEST_F(QuitWithoutTrayTest, WithATrayTheProcessStaysAfterTheWindowCloses)
{
    // Has to come before the launch, so that the app finds a tray from its first look.
    ASSERT_TRUE(server.actAsTray());
    const xcb_window_t window = launch();
    ASSERT_NE(window, XCB_WINDOW_NONE) << output().toStdString();
    server.requestClose(window);
    // findWindow sees viewable windows only, so one that is merely hidden counts as closed too.
    ASSERT_TRUE(quorvel::test::waitUntil([&] { return server.findWindow("Tuvo Cortivane") == XCB_WINDOW_NONE; }, 60000))
        << "the window did not close";
    // Starting it again hands "activate" to the copy that stayed, which shows its window again.
    QProcess again;
    // The same home, runtime folder and display as the first copy, so that the two can find each
    // other.
    again.setProcessEnvironment(environment);
    again.setProcessChannelMode(QProcess::MergedChannels);
    again.start(QStringLiteral(TUVO_APP_EXECUTABLE), {});
    ASSERT_TRUE(again.waitForStarted(10000));
    ASSERT_TRUE(quorvel::test::waitUntil([&] { return again.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(again.exitCode(), 0) << "handed over to the running copy: " << again.readAll().toStdString();
    EXPECT_TRUE(quorvel::test::waitUntil([&] { return server.findWindow("Tuvo Cortivane") != XCB_WINDOW_NONE; }, 60000))
        << output().toStdString();
    // The window must have come back from the first process, which therefore has to be running
    // still.
    EXPECT_EQ(app.state(), QProcess::Running);
    // The message expected when there is no tray contains this word, so its absence shows the app
    // never set out to end.
    EXPECT_FALSE(output().contains(QStringLiteral("quitting"))) << output().toStdString();
}

} // namespace
