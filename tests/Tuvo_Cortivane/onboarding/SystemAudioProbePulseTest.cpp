/*
 * Runs SystemAudioProbe with a real MeetingCaptureEngine against a private PulseAudio server. A
 * request makes an engine over a folder, and checks on the manual clock then decide when the probe
 * leaves asking. The folder names are recorded as engines are made, which shows both how many
 * captures were started and whether their files are gone. The preferences outlast a single probe,
 * so a second one stands for a later run of the app.
 */
#include "ManualClock.h"
#include "PulseServer.h"

#include "MeetingCaptureEngine.h"
#include "audio/PulseCaptureGraphHost.h"
#include "onboarding/steps/SystemAudioProbe.h"
#include "preferences/InMemoryPreferences.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QThreadPool>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The probe over a real meeting capture on a private PulseAudio server: its null sink's monitor is what
// this computer plays. Probe checks run in virtual time, the audio in real time.
class SystemAudioProbePulseTest : public PulseServerTest
{
protected:
    static void SetUpTestSuite() { server = new PulseServer(PulseServer::Microphone::blockSource, PulseServer::Sink::running); }

    void TearDown() override
    {
        // The probe goes first, because letting go of its capture can leave work on the thread
        // pool. That work has to finish before the base class tears down.
        probe.reset();
        QThreadPool::globalInstance()->waitForDone();
        PulseServerTest::TearDown();
    }

    std::unique_ptr<SystemAudioProbe> makeProbe(std::optional<QString> demo = std::nullopt)
    {
        return std::make_unique<SystemAudioProbe>(
            SystemAudioProbe::Services{
                .makeEngine =
                    [this](const QString &folder) {
                        engineFolders.append(folder);
                        return std::make_unique<MeetingCaptureEngine>(host, clock, folder);
                    },
                .captureBusy = [this] { return captureBusy; },
                .preferences = preferences,
                .clock = clock,
            },
            std::move(demo));
    }

    // Turns the event loop in 10 ms steps, moving virtual time a probe check on at each.
    bool advanceUntil(const std::function<bool()> &condition)
    {
        // Audio needs real time to arrive, so each turn waits for real while the clock jumps a
        // full check. At 0.25 s a check, eight virtual seconds are 32 turns, or about a third of a
        // real second. The 60000 ms limit is real time.
        return QTest::qWaitFor([&] {
            if (condition())
                return true;
            clock.advance(SystemAudioProbe::checkInterval);
            return false;
        }, 60000);
    }

    ManualClock clock;
    PulseCaptureGraphHost host;
    InMemoryPreferences preferences;
    QStringList engineFolders;
    bool captureBusy = false;
    // Declared last, as its engines use the host and the clock.
    std::unique_ptr<SystemAudioProbe> probe;
};

TEST_F(SystemAudioProbePulseTest, AProbeOnTheSinkMonitorIsGrantedAndLeavesNoRecording)
{
    probe = makeProbe();
    EXPECT_EQ(probe->state(), SystemAudioProbe::State::unknown);
    probe->request();
    probe->request();
    EXPECT_EQ(probe->state(), SystemAudioProbe::State::asking);
    EXPECT_EQ(engineFolders.size(), 1) << "a second request while asking starts nothing";

    ASSERT_TRUE(advanceUntil([&] { return probe->state() != SystemAudioProbe::State::asking; }));
    EXPECT_EQ(probe->state(), SystemAudioProbe::State::granted);
    EXPECT_FALSE(probe->isProbing());
    EXPECT_EQ(preferences.boolValue(SystemAudioProbe::capturedOnceKey), true);
    // The folder is removed on a worker, so the pool has to be idle before looking for it.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(QDir(engineFolders.first()).exists()) << "the throw-away capture and its folder are gone";

    // Nothing is requested here: the new probe takes its state from the key stored in the
    // preferences.
    EXPECT_EQ(makeProbe()->state(), SystemAudioProbe::State::granted) << "a later run starts granted";
}

TEST_F(SystemAudioProbePulseTest, BusyCapturesAndPinnedStatesBlockRequests)
{
    probe = makeProbe();
    captureBusy = true;
    probe->request();
    EXPECT_EQ(probe->state(), SystemAudioProbe::State::unknown);
    EXPECT_TRUE(engineFolders.isEmpty());

    captureBusy = false;
    // The busy flag is off again, so it is the pinned state that holds back the request below.
    auto pinned = makeProbe(QStringLiteral("notYet"));
    EXPECT_EQ(pinned->state(), SystemAudioProbe::State::notYet);
    pinned->request();
    EXPECT_EQ(pinned->state(), SystemAudioProbe::State::notYet);
    EXPECT_TRUE(engineFolders.isEmpty());
    EXPECT_EQ(makeProbe(QStringLiteral("sure"))->state(), SystemAudioProbe::State::unknown) << "an unknown value pins nothing";
}

} // namespace
} // namespace quorvel::test
