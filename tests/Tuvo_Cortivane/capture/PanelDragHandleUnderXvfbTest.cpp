// The drag handle on a real X11 window (a child process on a private Xvfb): a press that stays within
// 3 px is a click and leaves the window; a drag moves it by exactly the pointer's offset and ends as a
// drag, also when the pointer comes back to where it started.
#include "PrivateXServer.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(PanelDragHandleUnderXvfbTest, ClickBelowThreePixelsDragMovesByTheOffset)
{
    quorvel::test::PrivateXServer server({}, QStringLiteral("1024x768x24"));
    if (server.display().isEmpty())
        GTEST_SKIP() << server.problem().toStdString();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(TUVO_DRAG_HANDLE_CHILD), {});
    ASSERT_TRUE(child.waitForFinished(120000)) << "the child did not finish";
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString() << child.readAllStandardError().toStdString();
    const QStringList lines = output.trimmed().split(u'\n');
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("still clicks=1 drags=0 moved=0,0"),
                         QStringLiteral("within clicks=1 drags=0 moved=0,0"),
                         QStringLiteral("drag clicks=0 drags=1 moved=6,8"),
                         QStringLiteral("back clicks=0 drags=1 moved=0,0"),
                         QStringLiteral("far clicks=0 drags=1 moved=-35,120"),
                     }))
        << output.toStdString();
}

// Every floating card moves through this handle. Under openbox, with the X server's own pointer (XTEST): a
// press, 20 moves, the release and a further move leave the card where it was released, and no grab is
// left behind (a global shortcut's key grab needs the pointer and keyboard free).
TEST(PanelDragHandleUnderXvfbTest, UnderAWindowManagerTheCardLetsGoOnRelease)
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
    quorvel::test::PrivateXServer server({}, QStringLiteral("1024x768x24"));
    if (server.display().isEmpty())
        GTEST_SKIP() << server.problem().toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess manager;
    manager.setProcessEnvironment(environment);
    manager.setProcessChannelMode(QProcess::MergedChannels);
    manager.start(openbox, {});
    ASSERT_TRUE(manager.waitForStarted(10000));

    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(TUVO_DRAG_HANDLE_CHILD), {QStringLiteral("--xtest")});
    const bool finished = child.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    manager.terminate();
    if (!manager.waitForFinished(5000)) {
        manager.kill();
        manager.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << "the child did not finish";
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_EQ(output.trimmed(), QStringLiteral("xtest drags=1 released=60,40 after=60,40 pointer=free")) << output.toStdString();
}

} // namespace
