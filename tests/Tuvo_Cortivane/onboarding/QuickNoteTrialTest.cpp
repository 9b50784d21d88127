#include "../recorder/VoiceCaptureCoordinatorFixture.h"

#include "assistant/TuvoCallIntro.h"
#include "notes/JournalEntry.h"
#include "onboarding/trials/QuickNoteTrial.h"

#include <QtCore/QHash>

using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Kind = QuickNoteTrialPhase::Kind;

// The practice note over the app's capture coordinator (in-memory microphone, scripted backend queue); the
// note reads come from `notes`, answered as the backend would.
class QuickNoteTrialTest : public VoiceCaptureCoordinatorTest
{
protected:
    std::unique_ptr<QuickNoteTrial> makeTrial(std::optional<QString> demo = std::nullopt)
    {
        return std::make_unique<QuickNoteTrial>(
            QuickNoteTrial::Services{
                .voice = *coordinator,
                .fetchEntry = [this](QUuid id) -> QCoro::Task<std::optional<JournalEntry>> {
                    ++reads;
                    if (failReads)
                        throw std::runtime_error("offline");
                    co_return notes.contains(id) ? std::optional(notes.value(id)) : std::nullopt;
                },
                .currentUserId = [this] { return signedInUser; },
                .preferences = preferences,
                .clock = clock,
            },
            std::move(demo));
    }

    // Records a voice note for two seconds and waits until it is queued.
    QUuid recordVoiceNote()
    {
        startLiveVoiceNote();
        runFor(2s);
        stopAndSettle();
        return coordinator->lastVoiceNoteEntryId().value_or(QUuid());
    }

    JournalEntry note(ProcessingStatus status, QString raw, std::optional<QString> title = std::nullopt,
                      std::optional<QString> summary = std::nullopt)
    {
        JournalEntry entry;
        entry.processingStatus = status;
        entry.rawContent = std::move(raw);
        entry.title = std::move(title);
        entry.aiSummary = std::move(summary);
        return entry;
    }

    QHash<QUuid, JournalEntry> notes;
    std::optional<QUuid> signedInUser = userA;
    bool failReads = false;
    int reads = 0;
};

TEST_F(QuickNoteTrialTest, FollowsANewVoiceNoteToItsProcessedResult)
{
    const QUuid earlier = recordVoiceNote();
    auto trial = makeTrial();
    EXPECT_EQ(trial->phase(), QuickNoteTrialPhase::idle()) << "a note recorded before the try-out is not watched";
    runFor(5s);
    EXPECT_EQ(reads, 0);
    ASSERT_FALSE(earlier.isNull());

    startLiveVoiceNote();
    runFor(1100ms);
    EXPECT_EQ(trial->phase().kind(), Kind::recording);
    EXPECT_GE(trial->phase().seconds(), 1);
    stopAndSettle();
    const QUuid id = *coordinator->lastVoiceNoteEntryId();
    ASSERT_NE(id, earlier);
    EXPECT_EQ(trial->phase(), QuickNoteTrialPhase::processing(id));
    EXPECT_EQ(TuvoCallIntro::firstRunNoteId(userA, preferences), id);

    notes.insert(id, note(ProcessingStatus::processing, VoiceCaptureCoordinator::voicePlaceholder));
    runFor(QuickNoteTrial::pollInterval);
    EXPECT_EQ(trial->phase(), QuickNoteTrialPhase::processing(id)) << "the placeholder is no transcript";

    notes.insert(id, note(ProcessingStatus::processing, QStringLiteral("Call the printer")));
    runFor(QuickNoteTrial::pollInterval);
    EXPECT_EQ(trial->phase(), QuickNoteTrialPhase::transcribed(id, QStringLiteral("Call the printer")));

    JournalEntry done = note(ProcessingStatus::completed, QStringLiteral("Call the printer"), QString(),
                             QString(300, u'a'));
    JournalTask task;
    task.title = QStringLiteral("Call the printer");
    done.generatedTasks.append(task);
    notes.insert(id, done);
    runFor(QuickNoteTrial::pollInterval);
    ASSERT_EQ(trial->phase().kind(), Kind::ready);
    EXPECT_EQ(trial->phase().entryId(), id);
    EXPECT_EQ(trial->phase().result().title, QStringLiteral("Untitled note"));
    EXPECT_EQ(trial->phase().result().summary, QString(220, u'a') + QChar(0x2026));
    EXPECT_EQ(trial->phase().result().tasks, QStringList{QStringLiteral("Call the printer")});
    EXPECT_FALSE(trial->isPolling());
    const int readsAtEnd = reads;
    runFor(10s);
    EXPECT_EQ(reads, readsAtEnd) << "polling ends with the result";
}

TEST_F(QuickNoteTrialTest, PollingGivesUpAfterItsPassesAndFailuresShowTheFixedSentence)
{
    signedInUser.reset();
    auto trial = makeTrial();
    const QUuid id = recordVoiceNote();
    EXPECT_EQ(trial->phase(), QuickNoteTrialPhase::processing(id));
    EXPECT_FALSE(TuvoCallIntro::firstRunNoteId(userA, preferences)) << "not signed in: no first-run note";

    failReads = true;
    runFor(QuickNoteTrial::pollInterval * QuickNoteTrial::maxPolls, 1s);
    EXPECT_EQ(reads, QuickNoteTrial::maxPolls);
    EXPECT_FALSE(trial->isPolling());
    runFor(8s, 1s);
    EXPECT_EQ(reads, QuickNoteTrial::maxPolls) << "no pass after the 45th";
    EXPECT_EQ(trial->phase(), QuickNoteTrialPhase::processing(id)) << "failed reads change nothing";

    failReads = false;
    const QUuid second = recordVoiceNote();
    notes.insert(second, note(ProcessingStatus::failed, QString()));
    runFor(QuickNoteTrial::pollInterval);
    EXPECT_EQ(trial->phase(), QuickNoteTrialPhase::failed(QuickNoteTrialReducer::failureMessage()));
}

TEST_F(QuickNoteTrialTest, MeetingsDoNotDriveItAndADemoStateStays)
{
    auto trial = makeTrial();
    startLiveMeeting();
    runFor(1500ms);
    EXPECT_EQ(trial->phase(), QuickNoteTrialPhase::idle()) << "a meeting is not a practice note";
    coordinator->cancelCapture();
    settle();

    auto demo = makeTrial(QStringLiteral("ready"));
    ASSERT_EQ(demo->phase().kind(), Kind::ready);
    EXPECT_EQ(demo->phase().result().title, QStringLiteral("Website relaunch this week"));
    recordVoiceNote();
    EXPECT_EQ(demo->phase().kind(), Kind::ready);
}

} // namespace
} // namespace quorvel::test
