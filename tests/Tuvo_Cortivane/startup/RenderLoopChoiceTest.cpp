// Which render loop the app draws with, by the renderer's name: Mesa's software renderers get the loop that draws
// every window on the user-interface thread (with an alpha channel for the one context it shares), a hardware
// renderer keeps Qt's choice, and a loop the user named is never overridden.
#include "startup/RenderLoopChoice.h"

#include <QtGui/QSurfaceFormat>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Puts the environment and the default surface format back as the test found them.
class RenderLoopChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hadLoop = qEnvironmentVariableIsSet("QSG_RENDER_LOOP");
        m_loop = qgetenv("QSG_RENDER_LOOP");
        qunsetenv("QSG_RENDER_LOOP");
        m_format = QSurfaceFormat::defaultFormat();
    }
    void TearDown() override
    {
        if (m_hadLoop)
            qputenv("QSG_RENDER_LOOP", m_loop);
        else
            qunsetenv("QSG_RENDER_LOOP");
        QSurfaceFormat::setDefaultFormat(m_format);
    }

private:
    bool m_hadLoop = false;
    QByteArray m_loop;
    QSurfaceFormat m_format;
};

TEST_F(RenderLoopChoiceTest, SoftwareRenderersDrawOnTheUserInterfaceThreadAndOthersKeepQtsChoice)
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
        qunsetenv("QSG_RENDER_LOOP");
        QSurfaceFormat::setDefaultFormat(QSurfaceFormat());
        EXPECT_EQ(RenderLoopChoice::drawsInSoftware(each.renderer), each.software);
        const QByteArray chosen = RenderLoopChoice::chooseFor(each.renderer);
        EXPECT_EQ(chosen, each.software ? QByteArray("basic") : QByteArray());
        EXPECT_EQ(qgetenv("QSG_RENDER_LOOP"), chosen);
        // The basic loop's one context has the alpha channel the see-through windows need.
        EXPECT_EQ(QSurfaceFormat::defaultFormat().alphaBufferSize(), each.software ? 8 : -1);
    }
}

TEST_F(RenderLoopChoiceTest, ALoopTheUserNamedStands)
{
    for (const char *named : {"threaded", "basic", ""}) {
        SCOPED_TRACE(named);
        qputenv("QSG_RENDER_LOOP", named);
        EXPECT_TRUE(RenderLoopChoice::chooseFor("llvmpipe (LLVM 15.0.6, 256 bits)").isEmpty());
        EXPECT_EQ(qgetenv("QSG_RENDER_LOOP"), QByteArray(named));
    }
}

} // namespace
} // namespace quorvel
