// Which render loop the app draws with, by the renderer's name: Mesa's software renderers get the loop that draws
// every window on the user-interface thread (with an alpha channel for the one context it shares), a hardware
// renderer keeps Qt's choice, and a loop the user named is never overridden (an empty setting names none). The
// launched app's own choice is `GraphicsDriverAheadUnderXvfbTest`'s.
#include "startup/RenderLoopChoice.h"

#include "LivePace.h"

#include <QtGui/QSurfaceFormat>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(RenderLoopChoiceTest, SoftwareRenderersDrawOnTheUserInterfaceThreadAndOthersKeepQtsChoice)
{
    struct Case
    {
        const char *renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"SWR (LLVM 11.0.1, 256 bits)", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"SVGA3D; build: RELEASE;  LLVM;", true},
        {"virgl", true},
        {"virgl (Intel(R) UHD Graphics 620 (KBL GT2))", true},
        {"D3D12 (NVIDIA GeForce RTX 3060)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.renderer);
        EXPECT_EQ(RenderLoopChoice::drawsInSoftware(each.renderer), each.software);
        const QByteArray loop = RenderLoopChoice::loopFor(each.renderer, false);
        EXPECT_EQ(loop, each.software ? QByteArray("basic") : QByteArray());
        // The basic loop's one context has the alpha channel the see-through windows need.
        EXPECT_EQ(RenderLoopChoice::formatFor(QSurfaceFormat(), loop).alphaBufferSize(), each.software ? 8 : -1);
        // A loop the user named stands.
        EXPECT_TRUE(RenderLoopChoice::loopFor(each.renderer, true).isEmpty());
    }
}

// What the start applies from the renderer and QSG_RENDER_LOOP: an empty setting (what a launcher that "clears" it
// leaves) names no loop, a trial context that failed (no renderer) takes the basic loop, and a named loop stands.
TEST(RenderLoopChoiceTest, AnEmptySettingOrAFailedTrialContextTakesTheBasicLoopAndANamedLoopStands)
{
    const QByteArray kept = qgetenv("QSG_RENDER_LOOP");
    const bool wasSet = qEnvironmentVariableIsSet("QSG_RENDER_LOOP");
    const QSurfaceFormat keptFormat = QSurfaceFormat::defaultFormat();
    const struct
    {
        const char *setting; // nullptr: not set
        const char *renderer;
        const char *loop;    // what QSG_RENDER_LOOP holds afterwards
        bool software;
    } cases[] = {
        {"", "llvmpipe (LLVM 15.0.6, 256 bits)", "basic", true},
        {"", "D3D12 (Microsoft Basic Render Driver)", "basic", true},
        {nullptr, "D3D12 (Microsoft Basic Render Driver)", "basic", true},
        {"", "", "basic", true},
        {nullptr, "", "basic", true},
        {"", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "", false},
        {"threaded", "llvmpipe (LLVM 15.0.6, 256 bits)", "threaded", true},
        {"threaded", "", "threaded", true},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(std::string(each.setting ? each.setting : "(not set)") + " / " + each.renderer);
        if (each.setting)
            qputenv("QSG_RENDER_LOOP", each.setting);
        else
            qunsetenv("QSG_RENDER_LOOP");
        QSurfaceFormat::setDefaultFormat(QSurfaceFormat());
        const QByteArray chosen = RenderLoopChoice::chooseFor(each.renderer);
        EXPECT_EQ(qgetenv("QSG_RENDER_LOOP"), QByteArray(each.loop));
        // The loop the app applied; none where Qt's or the user's choice stands.
        EXPECT_EQ(chosen, QByteArray(each.loop) == "basic" ? QByteArray("basic") : QByteArray());
        EXPECT_EQ(RenderLoopChoice::windowsDrawInSoftware(), each.software);
        EXPECT_EQ(LivePace::paced(), each.software) << "live values reach their displays at the software pace";
    }
    LivePace::setPaced(false);
    if (wasSet)
        qputenv("QSG_RENDER_LOOP", kept);
    else
        qunsetenv("QSG_RENDER_LOOP");
    QSurfaceFormat::setDefaultFormat(keptFormat);
}

} // namespace
} // namespace quorvel
