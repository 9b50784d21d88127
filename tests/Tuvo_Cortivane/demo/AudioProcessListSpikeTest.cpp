#include "AudioProcessListSpike.h"

#include "audio/ActiveInputStreams.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

RecordingStreamListing listingOf(std::vector<RecordingStream> streams)
{
    return {std::nullopt, std::move(streams)};
}

} // namespace

TEST(AudioProcessListSpikeTest, PollsAnnounceStartsAndStopsPerProgramAndListEveryStream)
{
    QStringList printed;
    const auto print = [&printed](const QString &line) { printed << line; };
    const QSet<QString> previous{QStringLiteral("firefox")};

    // Two streams of one program announce it once but list twice; a held stream is listed, not recording.
    QSet<QString> active = AudioProcessListSpike::pollAudioProcesses(
        previous,
        listingOf({{41, QStringLiteral("zoom"), false}, {42, QStringLiteral("zoom"), false}, {43, QStringLiteral("arecord"), true}}),
        print);
    EXPECT_EQ(active, QSet<QString>{QStringLiteral("zoom")});
    EXPECT_EQ(printed, (QStringList{QStringLiteral("🎤 INPUT STARTED: zoom"), QStringLiteral("🔇 input stopped: firefox"),
                                    QStringLiteral("3 recording streams; active:\n"
                                                   "  pid=41 bundle=zoom running=true input=true\n"
                                                   "  pid=42 bundle=zoom running=true input=true\n"
                                                   "  pid=43 bundle=arecord running=true input=false")}));

    // A failed listing keeps what was known, so the next good poll announces every change since.
    printed.clear();
    active = AudioProcessListSpike::pollAudioProcesses(active, RecordingStreamListing{6, {}}, print);
    EXPECT_EQ(active, QSet<QString>{QStringLiteral("zoom")});
    EXPECT_EQ(printed, QStringList{QStringLiteral("listing the recording streams failed: 6")});

    // Nameless programs share "?": one of them stopping while another records announces nothing.
    printed.clear();
    active = AudioProcessListSpike::pollAudioProcesses(active, listingOf({{-1, QString(), false}, {7, QString(), false}}), print);
    printed.clear();
    active = AudioProcessListSpike::pollAudioProcesses(active, listingOf({{7, QString(), false}}), print);
    EXPECT_EQ(printed, QStringList{QStringLiteral("1 recording streams; active:\n  pid=7 bundle=? running=true input=true")});

    // Nobody recording: only the stop, no list.
    printed.clear();
    active = AudioProcessListSpike::pollAudioProcesses(active, listingOf({}), print);
    EXPECT_TRUE(active.isEmpty());
    EXPECT_EQ(printed, QStringList{QStringLiteral("🔇 input stopped: ?")});
}
