#include "ManualClock.h"
#include "EventWait.h"

#include "dictation/DictationCoordinator.h"
#include "onboarding/DictationTrial.h"
#include "preferences/InMemoryPreferences.h"
#include "support/UuidSource.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Phase = DictationCoordinator::Phase;

// Records at once into a small file; the test sets how long it "recorded".
class InstantRecorder final : public DictationRecorder
{
public:
    explicit InstantRecorder(QString folder) : m_folder(std::move(folder)) {}
    QCoro::Task<> startRecording() override
    {
        file = m_folder + QStringLiteral("/take.m4a");
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write("audio");
        co_return;
    }
    QCoro::Task<QString> stopRecording() override { co_return file; }
    void cancelRecording() override { QFile::remove(file); }
    double recordingDuration() const override { return duration; }
    QString currentFile() const override { return file; }
    bool isPermissionDenied(std::exception_ptr) const override { return false; }

    double duration = 0;
    QString file;

private:
    QString m_folder;
};

// The app's dictation coordinator over a scripted transcription; `inserts` stands for the window in front.
class DictationTrialTest : public ::testing::Test
{
protected:
    DictationTrialTest()
    {
        DictationCoordinator::Services services;
        services.recorder = &recorder;
        services.transcribe = [this](DictationService::Upload) -> QCoro::Task<DictationResult> {
            DictationResult result;
            // An empty transcript is the coordinator's "nothing heard".
            result.rawText = nothingHeard ? QString() : spoken;
            result.text = result.rawText;
            co_return result;
        };
        services.insert = [this](QString text, std::optional<qint32>, bool) -> QCoro::Task<DictationInsertOutcome> {
            inserts.append(text);
            co_return DictationInsertOutcome::paste();
        };
        services.isAuthenticated = [] { return true; };
        services.captureBusy = [] { return false; };
        services.frontmostApp = [] {
            return std::optional(DictationCoordinator::TargetApp{77, QStringLiteral("xterm"), QStringLiteral("XTerm"), {}});
        };
        services.currentUserId = [] { return std::optional(QUuid::createUuid()); };
        services.dictationFolder = folder.path();
        services.preferences = &preferences;
        services.clock = &clock;
        services.uuids = &uuids;
        coordinator.configure(std::move(services));
    }

    // Press, record for `seconds`, press again, and let the words arrive.
    void dictate(double seconds)
    {
        coordinator.toggle();
        ASSERT_TRUE(waitUntil([&] { return coordinator.phase() == Phase::listening; }, 5000));
        recorder.duration = seconds;
        coordinator.toggle();
        ASSERT_TRUE(waitUntil([&] { return !DictationCoordinator::isBusy(coordinator.phase()); }, 5000));
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    ManualClock clock;
    InMemoryPreferences preferences;
    SequentialUuidSource uuids;
    InstantRecorder recorder{folder.path()};
    DictationCoordinator coordinator;
    QString spoken = QStringLiteral("Practice words");
    bool nothingHeard = false;
    QStringList inserts;
};

TEST_F(DictationTrialTest, APracticeDictationFillsTheTrialNotTheFrontWindow)
{
    DictationTrial trial(coordinator, clock);
    trial.activate();
    trial.activate();
    int changes = 0;
    QObject::connect(&trial, &DictationTrial::phaseChanged, [&] { ++changes; });

    coordinator.toggle();
    ASSERT_TRUE(waitUntil([&] { return coordinator.phase() == Phase::listening; }, 5000));
    EXPECT_EQ(trial.phase(), DictationTrialPhase::listening(0));
    recorder.duration = 2.9;
    clock.advance(DictationTrial::secondsTick);
    EXPECT_EQ(trial.phase(), DictationTrialPhase::listening(2)) << "2.9 s shows 2 seconds";
    coordinator.toggle();
    ASSERT_TRUE(waitUntil([&] { return trial.phase().isInserted(); }, 5000));

    EXPECT_EQ(trial.phase(), DictationTrialPhase::inserted(spoken));
    EXPECT_TRUE(inserts.isEmpty()) << "nothing typed into the window in front";
    coordinator.setPhase(Phase::idle);
    EXPECT_EQ(trial.phase(), DictationTrialPhase::inserted(spoken)) << "the result stays when the coordinator settles";
    EXPECT_EQ(changes, 4) << "listening(0), listening(2), transcribing, inserted: one signal per real change";

    trial.deactivate();
    EXPECT_FALSE(coordinator.trialSink);
    dictate(2);
    EXPECT_EQ(inserts, QStringList{spoken}) << "after the try-out, dictation types into the front window again";
    EXPECT_EQ(trial.phase(), DictationTrialPhase::inserted(spoken));
}

TEST_F(DictationTrialTest, FailuresShowTheirSentences)
{
    DictationTrial trial(coordinator, clock);
    trial.activate();
    nothingHeard = true;
    dictate(2);
    EXPECT_EQ(trial.phase(), DictationTrialPhase::failed(QStringLiteral("Nothing heard. Try once more, a little closer to the mic.")));

    nothingHeard = false;
    coordinator.setPhase(Phase::idle);
    EXPECT_EQ(trial.phase().kind(), DictationTrialPhase::Kind::failed) << "the failure stays when the coordinator settles";
}

TEST_F(DictationTrialTest, DeactivatingOneTryOutLeavesAnotherTryOutsSink)
{
    DictationTrial first(coordinator, clock);
    DictationTrial second(coordinator, clock);
    first.activate();
    second.activate();
    first.deactivate();
    ASSERT_TRUE(coordinator.trialSink) << "the second try-out still owns the sink";
    dictate(2);
    EXPECT_TRUE(inserts.isEmpty()) << "the practice words never reach another program";
    EXPECT_EQ(second.phase(), DictationTrialPhase::inserted(spoken));
    second.deactivate();
    EXPECT_FALSE(coordinator.trialSink);
}

TEST_F(DictationTrialTest, StartFromButtonOnlyWhenNothingRunsAndDemoStatesStayPut)
{
    DictationTrial trial(coordinator, clock);
    trial.activate();
    trial.startFromButton();
    ASSERT_TRUE(waitUntil([&] { return coordinator.phase() == Phase::listening; }, 5000));
    EXPECT_EQ(coordinator.listeningHint(), QStringLiteral("release to insert"));
    trial.startFromButton();
    EXPECT_EQ(coordinator.phase(), Phase::listening) << "a second press of the button does not stop it";
    coordinator.cancel();

    DictationTrial demo(coordinator, clock, QStringLiteral("inserted"));
    demo.activate();
    EXPECT_EQ(demo.phase(), DictationTrialPhase::inserted(DictationTrial::sampleSentence));
    coordinator.setPhase(Phase::idle);
    coordinator.setPhase(Phase::transcribing);
    EXPECT_EQ(demo.phase(), DictationTrialPhase::inserted(DictationTrial::sampleSentence));
    trial.deactivate();
    demo.deactivate();
}

} // namespace
} // namespace quorvel::test
