// The meeting recorder's probes over the in-memory sound system in virtual time: the test hands the newest
// graph 10 ms of 48 kHz audio for every 10 ms the clock moves, or none.
#include "MeetingRateProbe.h"
#include "MeetingStartProbe.h"

#include "ManualClock.h"
#include "TempFolderTest.h"
#include "audio/InMemoryCaptureGraphHost.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QThreadPool>
#include <gtest/gtest.h>

#include <vector>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// Moves the probe's result out of the coroutine into a variable the driving loop can poll. The
// optional stays empty until the probe has finished, and it must outlive the task, which holds
// only a pointer to it.
QCoro::Task<> keepLines(QCoro::Task<QStringList> probe, std::optional<QStringList> *lines)
{
    *lines = co_await std::move(probe);
}

// Drives the probes without real time or sound: the probe waits on the manual clock, and the drive
// loop is what moves that clock and feeds the graph.
class MeetingProbesInVirtualTimeTest : public TempFolderTest
{
protected:
    // Hands out pointers to the fixture's own clock and host, so several probes run in one test
    // share them, and virtual time carries on from one to the next.
    MeetingRateProbe::Rig rig() { return {&host, &clock, folder()}; }

    // Runs the probe to its end: each step lets worker threads answer, hands over a cycle when `audio`, calls
    // `atStep` with the virtual milliseconds so far, and moves the clock by one cycle.
    QStringList drive(QCoro::Task<QStringList> probe, bool audio, const std::function<void(qint64)> &atStep = {})
    {
        std::optional<QStringList> lines;
        // A QCoro task starts at once, so the probe has already run to its first wait when it gets
        // here. The task is kept in a variable until the loop is done.
        QCoro::Task<> waiting = keepLines(std::move(probe), &lines);
        // 480 frames are 10 ms at 48 kHz, one cycle of the loop. The two levels differ, so
        // microphone and system sound are distinct signals.
        const std::vector<float> microphone(480, 0.1f);
        const std::vector<float> system(480, 0.2f);
        // The buffers point into the two vectors, which therefore have to live as long as the
        // loop. Each holds one channel of 480 * 4 = 1920 bytes.
        const CaptureBuffer buffers[2]{{microphone.data(), 480 * qsizetype(sizeof(float)), 1},
                                       {system.data(), 480 * qsizetype(sizeof(float)), 1}};
        // Ends as soon as the probe has delivered its lines. The limit of ten virtual minutes
        // turns a probe that hangs into a failed comparison instead of a test that never returns.
        for (qint64 ms = 0; !lines && ms < 600000; ms += 10) {
            // A worker's answer arrives as a posted event, and handling it may start another job.
            // Three rounds let such a chain advance several links before virtual time moves on.
            for (int round = 0; round < 3; ++round) {
                QThreadPool::globalInstance()->waitForDone();
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
            // The hook runs before this step's audio and before the clock moves, so what it
            // changes already applies to the cycle that follows.
            if (atStep)
                atStep(ms);
            // Stamped as a device would, so a recorder told another rate can measure the one delivered.
            if (audio)
                host.deliver(buffers, {double(ms * 48), quint64(ms) * 1000000});
            // Moves after the delivery. Step 10 is stamped with sample 480 and 10,000,000 ns; the
            // stamps start from zero in every drive, while the clock does not.
            clock.advance(10ms);
        }
        // Waits for jobs the probe left behind, so that none is still at work in the folder when
        // the caller looks at it.
        QThreadPool::globalInstance()->waitForDone();
        return lines.value_or(QStringList{QStringLiteral("the probe never ended")});
    }

    ManualClock clock;
    InMemoryCaptureGraphHost host;
};

} // namespace

// Audio arrives at the pace of the clock, so the rate, pause and reconnect limits must all be met,
// the last with exactly one rebuild.
TEST_F(MeetingProbesInVirtualTimeTest, RecordingsThatKeepPaceWithTheClockPassEveryRun)
{
    const QStringList lines = drive(MeetingRateProbe::run(rig()), true);
    const std::string report = lines.join(u'\n').toStdString();
    // Stops here on a wrong count, because the checks below index the lines. The figures are
    // matched only up to the whole second where the exact fraction does not matter.
    ASSERT_EQ(lines.size(), 5) << report;
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("control: file 48000 Hz, wall 20."))) << report;
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("mismatch: file 44100 Hz, "))) << report;
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("pause: wall 18."))) << report;
    EXPECT_TRUE(lines[3].contains(QStringLiteral(", rebuilds 1 \u2192 PASS"))) << report;
    EXPECT_EQ(lines[4], QStringLiteral("RESULT control=PASS mismatch=PASS pause=PASS reconnect=PASS")) << report;
    // Every measured file went.
    EXPECT_TRUE(QDir(folder() + QStringLiteral("/meetings")).isEmpty());
}

// No measured figure appears in these lines, so they can be compared whole. A silent run must not
// end the probe: the three after it still get their turn, and the result line still comes.
TEST_F(MeetingProbesInVirtualTimeTest, ARecorderThatNeverDeliversAudioFailsEveryRunInFiveLines)
{
    const QStringList lines = drive(MeetingRateProbe::run(rig()), false);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("control: no frames within 10 s — capture never ran"),
                                  QStringLiteral("mismatch: no frames within 10 s — capture never ran"),
                                  QStringLiteral("pause: no frames within 10 s — capture never ran"),
                                  QStringLiteral("reconnect: no frames within 10 s — capture never ran"),
                                  QStringLiteral("RESULT control=FAIL mismatch=FAIL pause=FAIL reconnect=FAIL")}));
    EXPECT_EQ(host.runningGraphCount(), 0) << "each silent run cancels its recorder";
}

// Covers both ways the recorder recovers from a stopped keep-alive. Sound goes on in both cases,
// so the counts decide the result, not the audio alone.
TEST_F(MeetingProbesInVirtualTimeTest, TheKeepAliveProbePassesOnlyWhenTheKeepAliveRestartsAlone)
{
    struct Case
    {
        const char *what;
        bool refuseRestart;
        QString counts;
        QString result;
    };
    const Case cases[] = {
        {"the keep-alive restarts", false, QStringLiteral("restarts 1, rebuilds 0, keep-alive running yes"),
         QStringLiteral("RESULT PASS")},
        {"the keep-alive refuses, so the graph is rebuilt", true, QStringLiteral("restarts 0, rebuilds 1, keep-alive running yes"),
         QStringLiteral("RESULT FAIL")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Belongs to one case, so the next starts with a fresh flag. The hook captures it by
        // reference, which works because drive returns before it goes out of scope.
        bool refused = false;
        const QStringList lines = drive(MeetingRateProbe::runKeepAliveRestart(rig()), true, [&](qint64 ms) {
            // Acts at the first step at or past 1000 ms. Without the flag the keep-alive would be
            // stopped again at every later step, and the rebuilt graph would never settle.
            if (c.refuseRestart && !refused && ms >= 1000) {
                host.stopKeepAlive(QStringLiteral("the output is gone"));
                refused = true;
            }
        });
        const std::string report = lines.join(u'\n').toStdString();
        ASSERT_EQ(lines.size(), 2) << report;
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("keep-alive stopped yes, answered after "))) << report;
        EXPECT_TRUE(lines[0].contains(c.counts)) << report;
        EXPECT_EQ(lines[1], c.result) << report;
    }
}

// Covers the three ways a start can end. Only the beginnings are compared, as the rest of a line
// may hold measured times or error text.
TEST_F(MeetingProbesInVirtualTimeTest, TheStartProbeReportsTheFirstFrameNoFramesOrTheFailedStart)
{
    struct Case
    {
        const char *what;
        bool audio;
        bool failBuild;
        QStringList expectedStarts; // each line begins so
    };
    // The number of entries is checked too: a start that throws ends the report at its third line,
    // with no duration and no cancel. The start takes 0ms because virtual time stands still during
    // the call.
    const Case cases[] = {
        {"audio arrives", true, false,
         {QStringLiteral("default input:  microphone 2"), QStringLiteral("default output: output 1"),
          QStringLiteral("startRecording returned after 0ms (graph build + capture start)"), QStringLiteral("FIRST FRAME after "),
          QStringLiteral("duration after +2s: 2."), QStringLiteral("cancelled, partial file discarded")}},
        {"no audio ever", false, false,
         {QStringLiteral("default input:  "), QStringLiteral("default output: "), QStringLiteral("startRecording returned after "),
          QStringLiteral("NO FRAMES within 25s — "), QStringLiteral("duration after +2s: 0.00s"),
          QStringLiteral("cancelled, partial file discarded")}},
        {"the start throws", true, true,
         {QStringLiteral("default input:  "), QStringLiteral("default output: "), QStringLiteral("startRecording THREW after 0ms: ")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set in every case, also to clear it, because the host is shared and would otherwise keep
        // an earlier failure.
        host.setBuildFailure(c.failBuild ? std::optional(CaptureGraphError(CaptureGraphFailure::aggregateFailed, 5))
                                         : std::nullopt);
        // Takes the place of the device lookup, so the two device lines do not depend on the
        // machine's sound hardware.
        const auto describe = [](CaptureDeviceRole role) {
            return role == CaptureDeviceRole::input ? QStringLiteral("microphone 2") : QStringLiteral("output 1");
        };
        const QStringList lines = drive(MeetingStartProbe::run(rig(), describe), c.audio);
        const std::string report = lines.join(u'\n').toStdString();
        ASSERT_EQ(lines.size(), c.expectedStarts.size()) << report;
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.expectedStarts[i])) << report;
        // Holds after a throwing start as well as after a cancelled recording.
        EXPECT_EQ(host.runningGraphCount(), 0) << "the recording is not left running";
    }
}
