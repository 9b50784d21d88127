// The drag handle on a real X11 window (a child process on a private Xvfb): a press that stays within
// 3 px is a click and leaves the window; a drag moves it by exactly the pointer's offset and ends as a
// drag, also when the pointer comes back to where it started.
#include "PrivateXServer.h"

#include <QtCore/QProcess>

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

} // namespace
