// The app started as a user starts it, on an X server with a window manager and Mesa's software OpenGL: the
// graphics driver it loads on a worker while the main window's QML is read tells it the renderer draws in
// software, so every window is drawn on the user-interface thread (the render threads of two windows fault in
// that driver), and the main window draws its first frame. So too with QSG_RENDER_LOOP set but empty, as a launcher
// that clears it leaves it: that names no loop.
#include "AppLaunch.h"
#include "EventWait.h"

#include <gtest/gtest.h>

using quorvel::test::AppLaunch;

TEST(GraphicsDriverAheadUnderXvfbTest, OnSoftwareOpenGLTheMainWindowDrawsItsFirstFrameOnTheUserInterfaceThread)
{
    for (const bool emptySetting : {false, true}) {
        SCOPED_TRACE(emptySetting ? "QSG_RENDER_LOOP empty" : "QSG_RENDER_LOOP not set");
        // Xvfb and openbox come with scripts/setup: a machine without them fails here rather than passing a skip.
        AppLaunch launch;
        ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
        launch.setEnvironment(QStringLiteral("QT_LOGGING_RULES"),
                              QStringLiteral("qt.scenegraph.general=true;qt.scenegraph.time.renderloop=true;qt.rhi.general=true"));
        if (emptySetting)
            launch.setEnvironment(QStringLiteral("QSG_RENDER_LOOP"), QString());
        ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();

        // The basic loop reports each frame it rendered, the threaded one each frame it prepared.
        const auto drew = [&] {
            const QString output = launch.output();
            return output.contains(QStringLiteral("frame rendered")) || output.contains(QStringLiteral("Frame prepared"));
        };
        const bool drawn = quorvel::test::waitUntil([&] { return drew() || launch.app().state() == QProcess::NotRunning; }, 60000);
        const QString output = launch.output();
        launch.stop();
        ASSERT_TRUE(drawn && drew()) << output.right(4000).toStdString();
        // Xvfb has no graphics hardware: Mesa draws with llvmpipe.
        ASSERT_TRUE(output.contains(QStringLiteral("llvmpipe"))) << output.left(4000).toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("basic render loop"))) << output.left(4000).toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("threaded render loop"))) << output.left(4000).toStdString();
    }
}
