// The player's libraries, opened on the first playback: every function it calls is in the installed GStreamer, and
// libraries that cannot be used fail the player with a sentence, not a crash. That runs in a child run of this
// program, with a stand-in for libgstreamer found first on LD_LIBRARY_PATH (the table is opened once a process).

#include "ChildSays.h"
#include "LibraryStandIn.h"
#include "TaskRunner.h"

#include "audio/GStreamerAudioPlayer.h"
#include "audio/GStreamerLibraries.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

constexpr char standInVariable[] = "TUVO_GSTREAMER_STAND_IN";

TEST(GStreamerLibrariesTest, EveryFunctionThePlayerCallsIsInTheInstalledLibraries)
{
    const OpenedFunctions<gstreamer::Functions> &opened = gstreamer::opened();
    EXPECT_NE(opened.whole(), nullptr) << opened.problem.toStdString();
}

TEST(GStreamerLibrariesTest, LibrariesThatCannotBeUsedFailThePlayerWithASentenceNamingWhatIsMissing)
{
    const struct
    {
        test::LibraryStandIn standIn;
        QString named;
    } cases[] = {
        {test::libraryStandIns()[0], u"library gstreamer-1.0"_s},
        {test::libraryStandIns()[1], u"gst_init_check"_s},
    };
    for (const auto &each : cases) {
        const test::ChildRun run = test::runOverStandIn(each.standIn, u"libgstreamer-1.0.so.0"_s, standInVariable,
                                                        u"DISABLED_GStreamerStandInChild.*"_s);
        ASSERT_TRUE(run.finished) << each.standIn.name << ": " << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 0) << each.standIn.name << "\n" << run.lines.join(u'\n').toStdString()
                                   << run.errors.toStdString();
        QString failure;
        for (const QString &line : run.lines)
            if (line.startsWith(u"failure "_s))
                failure = line.mid(8);
        EXPECT_TRUE(failure.startsWith(u"GStreamer could not be opened: "_s)) << each.standIn.name << ": "
                                                                                << failure.toStdString();
        EXPECT_TRUE(failure.contains(each.named)) << each.standIn.name << ": " << failure.toStdString();
    }
}

// Run by the test above, with the stand-in found first.
TEST(DISABLED_GStreamerStandInChild, ThePlayerFailsAndStaysHarmless)
{
    if (qEnvironmentVariableIsEmpty(standInVariable))
        GTEST_FAIL() << "run by LibrariesThatCannotBeUsedFailThePlayerWithASentenceNamingWhatIsMissing";
    GStreamerAudioPlayer player(QUrl::fromLocalFile(u"/nonexistent/tone.m4a"_s));
    EXPECT_EQ(player.status(), AudioPlayer::Status::failed);
    // What a caller does with a player it was handed.
    player.setDefaultRate(1.5f);
    player.setRate(2.0f);
    player.setVolume(0.5f);
    player.setMuted(true);
    player.setLooping(true);
    player.play();
    player.pause();
    test::runTask(player.seek(1.0));
    EXPECT_EQ(test::runTask(player.loadDuration()), std::nullopt);
    EXPECT_TRUE(std::isnan(player.currentTime()));
    EXPECT_FALSE(player.handedSound().has_value());
    EXPECT_EQ(GStreamerAudioPlayer::unavailableReason(), std::optional<QString>(player.failureText()));
    test::child::print("failure", player.failureText());
}

} // namespace
} // namespace quorvel
