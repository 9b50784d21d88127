// The app started as a user starts it, on an X server with a window manager: the graphics driver it loads on a
// worker while the main window's QML is read leaves Qt Quick the same answer it would have found by itself, so
// the main window draws with the threaded render loop a software driver allows, and draws its first frame.
#include "AppLaunch.h"
#include "EventWait.h"

#include <gtest/gtest.h>

using quorvel::test::AppLaunch;

TEST(GraphicsDriverAheadUnderXvfbTest, TheMainWindowDrawsItsFirstFrameOnTheThreadedRenderLoop)
{
    // Xvfb and openbox come with scripts/setup: a machine without them fails here rather than passing a skip.
    AppLaunch launch;
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    launch.setEnvironment(QStringLiteral("QT_LOGGING_RULES"),
                          QStringLiteral("qt.scenegraph.general=true;qt.scenegraph.time.renderloop=true"));
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();

    // The user-interface thread reports a frame once the first one is swapped.
    const bool drawn = quorvel::test::waitUntil(
        [&] { return launch.output().contains(QStringLiteral("Frame prepared")) || launch.app().state() == QProcess::NotRunning; },
        60000);
    const QString output = launch.output();
    launch.stop();
    ASSERT_TRUE(drawn && output.contains(QStringLiteral("Frame prepared"))) << output.right(4000).toStdString();
    // An answer read before the worker finished would say threads are not supported: the basic loop.
    EXPECT_TRUE(output.contains(QStringLiteral("threaded render loop"))) << output.left(4000).toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("basic render loop"))) << output.left(4000).toStdString();
}
