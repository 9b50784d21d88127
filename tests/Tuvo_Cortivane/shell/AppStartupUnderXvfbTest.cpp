// The executable as a user starts it on an X display: empty XDG folders, no backend. Its window shows, with a
// ceiling of 5 s of the program's own processor time against a runaway start-up, and the start-up trace lists
// all 31 steps in order. The ceiling is counted in processor time: on a loaded machine the wall clock also
// counts time spent waiting for a core, which says nothing about the start-up. How fast it starts is
// AppStartToWindowBench's question.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "TestEnvironment.h"
#include "ProcessCpu.h"
#include "EventWait.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A private X server on a display it picks itself.
class PrivateXServer
{
public:
    PrivateXServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // -noreset: the check below is a client too, and a server resets when its last client leaves.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x800x24")});
        if (!m_server.waitForStarted(5000))
            return;
        // Xvfb writes its display number once it accepts clients.
        (void)quorvel::test::waitUntil(
            [this] { return m_server.canReadLine() || m_server.state() != QProcess::Running; }, 10000);
        const QByteArray number = m_server.readLine().trimmed();
        if (number.isEmpty())
            return;
        const QString display = QStringLiteral(":") + QString::fromLatin1(number);
        // Ready once a client gets through.
        if (quorvel::test::waitUntil([&] { return accepts(display) || m_server.state() != QProcess::Running; }, 10000)
            && m_server.state() == QProcess::Running)
            m_display = display;
    }

    static bool accepts(const QString &display)
    {
        xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        const bool connected = !xcb_connection_has_error(connection);
        xcb_disconnect(connection);
        return connected;
    }

    QString errors() { return QString::fromLocal8Bit(m_server.readAllStandardError()); }
    ~PrivateXServer()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }

    const QString &display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

// Whether a viewable top-level window with this title is on the display.
bool windowShown(const QString &display, const QByteArray &title)
{
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    bool found = false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    if (xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int index = 0; index < xcb_query_tree_children_length(tree) && !found; ++index) {
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[index]), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable)
                continue;
            xcb_get_property_reply_t *name = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, children[index], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr);
            if (name) {
                const QByteArray text(static_cast<const char *>(xcb_get_property_value(name)),
                                      xcb_get_property_value_length(name));
                found = text == title;
                std::free(name);
            }
        }
        std::free(tree);
    }
    xcb_disconnect(connection);
    return found;
}

// As a user's session has it: empty XDG folders under `home`, no backend, no session bus.
QProcessEnvironment launchEnvironment(const QTemporaryDir &home, const QString &display)
{
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    quorvel::test::detachFromTheDesktop(environment, runtime);
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const char *folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.insert(QString::fromLatin1(folder), home.filePath(QString::fromLatin1(folder).toLower()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // A normal launch clears its leftover chunk folders from the temporary folder: a private one here.
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

void endApp(QProcess &app)
{
    app.terminate();
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished(10000);
    }
}

TEST(AppStartupUnderXvfbTest, TheWindowShowsAfterTheWholeStartUp)
{
    PrivateXServer server;
    if (server.display().isEmpty())
        GTEST_SKIP() << "no X server could start (package xvfb)";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = launchEnvironment(home, server.display());
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quorvel.startup.debug=true"));

    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    app.start(QStringLiteral(TUVO_APP_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted(10000)) << app.errorString().toStdString();

    // Waits on the other process and the display, with a ceiling far above the budget for loaded machines.
    const bool shown = quorvel::test::waitUntil(
        [&] { return windowShown(server.display(), "Tuvo Cortivane") || app.state() == QProcess::NotRunning; }, 60000);
    const qint64 elapsed = sinceLaunch.elapsed();
    const double cpuSeconds = quorvel::test::processCpuSeconds(app.processId());
    const bool stillRunning = app.state() == QProcess::Running;
    ::testing::Test::RecordProperty("wall_ms_until_shown", int(elapsed));
    (void)quorvel::test::waitUntil([&] { return app.bytesAvailable() > 0; }, 1000);
    const QString output = QString::fromLocal8Bit(app.readAll());
    endApp(app);
    ASSERT_TRUE(shown && stillRunning) << "no window within 60 s:\n"
                                       << output.toStdString() << "\nX server:\n" << server.errors().toStdString();
    ASSERT_GE(cpuSeconds, 0.0) << "the program's processor time could not be read";
    std::printf("the window showed %lld ms after the launch, after %.2f s of the program's processor time\n",
                static_cast<long long>(elapsed), cpuSeconds);
    // How fast the app starts is AppStartToWindowBench's question, on the optimised build: this only catches a
    // start-up that does far more than it should.
    EXPECT_LE(cpuSeconds, 5.0) << "a ceiling against a runaway start-up (about 0.2 s on a quiet machine); shown after " << elapsed << " ms";

    QStringList trace;
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("startup ")) && line.contains(QStringLiteral("/33 ")))
            trace.append(line.mid(line.indexOf(QStringLiteral("startup "))));
    ASSERT_EQ(trace.size(), 33) << output.toStdString();
    EXPECT_EQ(trace.first(), QStringLiteral("startup 1/33 startCrashReporting"));
    EXPECT_EQ(trace[22], QStringLiteral("startup 23/33 MacReminderScheduler.start"));
    EXPECT_EQ(trace.last(), QStringLiteral("startup 33/33 stateBindings"));
    EXPECT_FALSE(output.contains(QStringLiteral("skipped")));
    EXPECT_TRUE(output.contains(QStringLiteral("⚠️ [CrashReporting] TUVO_CRASH_ENDPOINT is missing from the build settings — crash reporting is off")))
        << output.toStdString();
}

// A demonstration asked for at launch runs while the main window loads: its panel shows all the same.
TEST(AppStartupUnderXvfbTest, AReadAloudDemonstrationAtLaunchShowsItsPanel)
{
    PrivateXServer server;
    if (server.display().isEmpty())
        GTEST_SKIP() << "no X server could start (package xvfb)";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess app;
    app.setProcessEnvironment(launchEnvironment(home, server.display()));
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(TUVO_APP_EXECUTABLE), {QStringLiteral("--demo-read-aloud"), QStringLiteral("chooser")});
    ASSERT_TRUE(app.waitForStarted(10000)) << app.errorString().toStdString();
    const bool shown = quorvel::test::waitUntil(
        [&] { return windowShown(server.display(), "Read aloud") || app.state() == QProcess::NotRunning; }, 60000);
    const bool stillRunning = app.state() == QProcess::Running;
    const QString output = QString::fromLocal8Bit(app.readAll());
    endApp(app);
    EXPECT_TRUE(shown && stillRunning) << output.toStdString();
}

} // namespace
