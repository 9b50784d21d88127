// The capture island on desktops with a panel along the top, in a child process (the tests' own application is
// offscreen): under openbox with a dock window that reserves the top with its struts (mapped after the island, as
// a panel starting late), and on weston's XWayland, whose X server reports no work area though weston's panel takes
// the top 32 px and the pointer over them. On both it hangs under the panel; under openbox it grows under the
// pointer and takes a press there.
#include "EventWait.h"
#include "HeadlessWeston.h"
#include "PrivateXServer.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(IslandUnderTopPanelTest, UnderAPanelThatReservesTheTopWithItsStrutsTheIslandHangsBelowItAndTakesThePointer)
{
    const QString openbox = QStandardPaths::findExecutable(u"openbox"_s);
    ASSERT_FALSE(openbox.isEmpty()) << "openbox is not installed (scripts/setup installs it)";
    PrivateXServer server({}, u"1024x768x24"_s);
    ASSERT_FALSE(server.display().isEmpty()) << server.problem().toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, QString::fromLatin1(server.display()));
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"XDG_SESSION_TYPE"_s, u"x11"_s);
    QProcess manager;
    manager.setProcessEnvironment(environment);
    manager.setProcessChannelMode(QProcess::MergedChannels);
    // openbox runs its start-up command once it manages the screen; windows made before that go unmanaged.
    QTemporaryDir marks;
    const QString ready = marks.filePath(u"openbox-ready"_s);
    manager.start(openbox, {u"--startup"_s, u"touch "_s + ready});
    ASSERT_TRUE(manager.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(ready) || manager.state() == QProcess::NotRunning; }, 30000)
                && QFile::exists(ready))
        << "openbox did not start: " << manager.readAll().toStdString();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    const ChildRun run = runChild(QStringLiteral(TUVO_ISLAND_TOP_PANEL_CHILD), environment, {u"--dock-panel"_s});
    manager.terminate();
    if (!manager.waitForFinished(5000)) {
        manager.kill();
        manager.waitForFinished(5000);
    }
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.lines.join(u'\n').toStdString() << run.errors.toStdString();
    EXPECT_EQ(run.lines, (QStringList{u"top 32"_s, u"hover grows"_s, u"click taken"_s})) << run.errors.toStdString();
}

TEST(IslandUnderTopPanelTest, OnWestonsXWaylandTheIslandHangsBelowWestonsPanel)
{
    HeadlessWeston weston;
    ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();
    // As the app runs on a Wayland desktop: its X11 platform on XWayland, in a Wayland session. Weston 10 here takes
    // no pointer motion from its seat's server, so only the place is read.
    QProcessEnvironment environment = weston.clientEnvironment();
    environment.insert(u"DISPLAY"_s, weston.display());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    const ChildRun run = runChild(QStringLiteral(TUVO_ISLAND_TOP_PANEL_CHILD), environment, {u"--placement-only"_s});
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.lines.join(u'\n').toStdString() << run.errors.toStdString();
    EXPECT_EQ(run.lines, QStringList{u"top 32"_s})
        << run.errors.toStdString() << "\nweston:\n" << weston.log().toStdString();
}

} // namespace
} // namespace quorvel::test
