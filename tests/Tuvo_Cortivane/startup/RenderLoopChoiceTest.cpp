// Which render loop the app draws with, by the renderer's name: Mesa's software renderers get the loop that draws
// every window on the user-interface thread (with an alpha channel for the one context it shares), a hardware
// renderer keeps Qt's choice, and a loop the user named is never overridden. The launched app's own choice is
// `GraphicsDriverAheadUnderXvfbTest`'s.
#include "startup/RenderLoopChoice.h"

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
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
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

} // namespace
} // namespace quorvel
