/*
 * Tests the timing and the cleanup of SystemAudioProbe on an in-memory sound system, where sound
 * exists when a test delivers it. Time moves by one check interval at a time, and settleWorkers
 * lets the engine's background work and its posted events finish in between. That makes the number
 * of checks exact, down to the last one that still counts. The tests end by looking at the state,
 * the stored key and the folder of the capture.
 */
#include "ManualClock.h"
#include "TempFolderTest.h"

#include "MeetingCaptureEngine.h"
#include "audio/InMemoryCaptureGraphHost.h"
#include "onboarding/steps/SystemAudioProbe.h"
#include "preferences/InMemoryPreferences.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The probe over a meeting capture on the in-memory sound system, which plays nothing unless told; virtual time.
class SystemAudioProbeTest : public TempFolderTest
{
protected:
    void TearDown() override
    {
        // Releasing the probe may queue cleanup on the workers, so they are settled before the
        // base class ends the temporary folder.
        probe.reset();
        settleWorkers();
        TempFolderTest::TearDown();
    }

    static void settleWorkers()
    {
        // A finished worker can post an event whose handler starts another worker. One pass would
        // miss such chains, so the three steps are repeated.
        for (int round = 0; round < 20; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // A second call replaces the probe but keeps the preferences, which is how a later run is
    // played.
    void makeProbe()
    {
        probe = std::make_unique<SystemAudioProbe>(SystemAudioProbe::Services{
            .makeEngine =
                [this](const QString &folder) {
                    folders.append(folder);
                    return std::make_unique<MeetingCaptureEngine>(host, clock, folder);
                },
            .captureBusy = {},
            .preferences = preferences,
            .clock = clock,
        });
    }

    // Moves virtual time in probe checks, settling the engine's workers after each; answers the checks made.
    int checksUntilSettled()
    {
        int checks = 0;
        settleWorkers();
        // The limit of 100 ends the loop if the probe stays in asking, so a fault shows as a
        // failed count and not as a hang.
        while (probe->state() == SystemAudioProbe::State::asking && checks < 100) {
            clock.advance(SystemAudioProbe::checkInterval);
            settleWorkers();
            ++checks;
        }
        return checks;
    }

    ManualClock clock;
    InMemoryCaptureGraphHost host;
    InMemoryPreferences preferences;
    QStringList folders;
    std::unique_ptr<SystemAudioProbe> probe;
};

TEST_F(SystemAudioProbeTest, NoRecordedTimeWithinEightSecondsIsNotYetAndTheCaptureIsDiscarded)
{
    makeProbe();
    probe->request();
    // Eight seconds at 0.25 s a check make 32, and the state has to stay asking through the first
    // 31.
    EXPECT_EQ(checksUntilSettled(), 32) << "checks at 0.25 s, 0.5 s, … 8.0 s";
    EXPECT_EQ(probe->state(), SystemAudioProbe::State::notYet);
    EXPECT_FALSE(probe->isProbing());
    EXPECT_FALSE(preferences.contains(SystemAudioProbe::capturedOnceKey));
    settleWorkers();
    EXPECT_FALSE(QDir(folders.first()).exists());

    probe->request();
    EXPECT_EQ(probe->state(), SystemAudioProbe::State::asking) << "from notYet a new request probes again";
}

TEST_F(SystemAudioProbeTest, SoundFirstRecordedForTheLastCheckIsGrantedAndRemembered)
{
    makeProbe();
    probe->request();
    settleWorkers();
    // Makes 31 checks, 31 × 0.25 s = 7.75 s, and stops one short of the deadline.
    for (int check = 1; check < 32; ++check) {
        clock.advance(SystemAudioProbe::checkInterval);
        settleWorkers();
    }
    ASSERT_EQ(probe->state(), SystemAudioProbe::State::asking) << "nothing recorded up to 7.75 s";

    // One cycle of what this computer plays arrives just before the 8.0 s check.
    const std::vector<float> microphone(480, 0.f);
    const std::vector<float> output(480, 0.2f);
    // The microphone comes first and is silent, the output second at 0.2. Each holds 480 floats,
    // 1920 bytes.
    const CaptureBuffer buffers[2]{{microphone.data(), 480 * qsizetype(sizeof(float)), 1},
                                   {output.data(), 480 * qsizetype(sizeof(float)), 1}};
    ASSERT_TRUE(host.deliver(buffers, {}));
    clock.advance(SystemAudioProbe::checkInterval);
    settleWorkers();
    EXPECT_EQ(probe->state(), SystemAudioProbe::State::granted) << "the 8.0 s check still counts";
    EXPECT_FALSE(probe->isProbing());
    EXPECT_EQ(preferences.boolValue(SystemAudioProbe::capturedOnceKey), true);
    EXPECT_EQ(host.runningGraphCount(), 0);
    EXPECT_FALSE(QDir(folders.first()).exists()) << "the probe's recording is thrown away";

    makeProbe();
    EXPECT_EQ(probe->state(), SystemAudioProbe::State::granted) << "a later run starts granted";
}

TEST_F(SystemAudioProbeTest, AProbeReleasedWhileItsCaptureStartsLeavesNoFolder)
{
    // Every worker busy: the capture's start, which makes its folder there, runs only after the probe is gone.
    QThreadPool &pool = *QThreadPool::globalInstance();
    // One semaphore counts the workers that have started, the other holds them until the test lets
    // go.
    QSemaphore held;
    QSemaphore busy;
    for (int worker = 0; worker < pool.maxThreadCount(); ++worker) {
        pool.start([&] {
            busy.release();
            held.acquire();
        });
    }
    // Returns once every thread is occupied, so the capture's start can be queued but not run.
    busy.acquire(pool.maxThreadCount());
    makeProbe();
    probe->request();
    ASSERT_EQ(folders.size(), 1);
    probe.reset();
    // Has to come before settling, which waits for the pool and would otherwise never return.
    held.release(pool.maxThreadCount());
    settleWorkers();
    EXPECT_FALSE(QDir(folders.first()).exists()) << "the start wrote into a folder that was already gone";
}

TEST_F(SystemAudioProbeTest, ARefusedCaptureIsNotYet)
{
    // The failure is set before the request, since the graph is built as part of starting the
    // capture.
    host.setBuildFailure(CaptureGraphError(CaptureGraphFailure::systemAudioRefused));
    makeProbe();
    probe->request();
    // The count is ignored, as a refusal may end the probe before any check.
    checksUntilSettled();
    EXPECT_EQ(probe->state(), SystemAudioProbe::State::notYet);
    EXPECT_FALSE(probe->isProbing());
}

} // namespace
} // namespace quorvel::test
