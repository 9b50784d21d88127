// The meeting graph's keep-alive: a silent stream of this process into the recorded sink, which a device
// event can restart alone while the capture goes on.
#include "PulseServer.h"

#include "audio/PulseCaptureGraphHost.h"
#include "audio/PulseStatusText.h"
#include "EventWait.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace quorvel;

namespace {

// Counts the capture cycles that reach it and ignores their audio. The count is atomic because the
// test reads it while cycles are still being delivered.
class CountingSink final : public CaptureCycleSink
{
public:
    quint64 beginGraph(quint32, double) override { return 1; }
    void handleInput(std::span<const CaptureBuffer>, const CaptureTimestamp &, quint64) override { ++cycles; }
    std::atomic<int> cycles{0};
};

class MeetingGraphKeepAliveTest : public test::PulseServerTest
{
protected:
    // Asks the sound server for its sink inputs instead of trusting the graph's own flag, so the
    // two can be checked against each other. A control command that gives no output reads as not
    // listed.
    bool keepAliveListed() const
    {
        const std::optional<QString> inputs = server->control({QStringLiteral("list"), QStringLiteral("sink-inputs")});
        return inputs && inputs->contains(QStringLiteral("media.name = \"Keep-alive\""));
    }
};

} // namespace

TEST_F(MeetingGraphKeepAliveTest, TheKeepAliveStopsAndRestartsAloneWhileTheCaptureGoesOn)
{
    PulseCaptureGraphHost host;
    auto sink = std::make_shared<CountingSink>();
    std::unique_ptr<LiveCaptureGraph> graph = host.buildGraph(sink, std::nullopt);
    EXPECT_TRUE(graph->keepAliveRunning());
    EXPECT_TRUE(keepAliveListed());

    graph->stopKeepAlive();
    EXPECT_FALSE(graph->keepAliveRunning());
    EXPECT_TRUE(test::waitUntil([&] { return !keepAliveListed(); }, 10000));
    // The baseline is taken once the stream has left the server's list, so the cycles counted from
    // here came without it. With 40 cycles before, the wait ends at 46.
    const int before = sink->cycles;
    EXPECT_TRUE(test::waitUntil([&] { return sink->cycles > before + 5; }, 10000)) << "the capture stopped with it";

    graph->startKeepAlive();
    EXPECT_TRUE(graph->keepAliveRunning());
    EXPECT_TRUE(keepAliveListed());
    EXPECT_FALSE(graph->connectionLost());

    // Tearing down the graph must also take the restarted stream off the server.
    graph->tearDown();
    EXPECT_TRUE(test::waitUntil([&] { return !keepAliveListed(); }, 10000));
}

TEST(PulseStatusTextTest, StatusesReadAsTheServerNamesThem)
{
    EXPECT_EQ(osStatusText(0), QStringLiteral("noErr"));
    EXPECT_EQ(osStatusText(6), QStringLiteral("Connection refused (6)"));
    EXPECT_EQ(osStatusText(-50), QStringLiteral("-50"));
    EXPECT_EQ(osStatusText(4242), QStringLiteral("4242"));
}
