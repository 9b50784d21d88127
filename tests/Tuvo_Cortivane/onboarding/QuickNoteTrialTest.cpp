/*
 * Checks how QuickNoteTrial follows a voice note from the capture coordinator through polling to
 * its result, and what becomes of a take when the user leaves the practice. A test records through
 * the coordinator, puts the backend's answer into a hash and lets a poll interval pass, so that
 * the next read finds it. Phases are compared as whole values, which makes the note id and text
 * part of the expectation. Whether a note was made at all is read from the coordinator's last
 * voice note id.
 */
#include "../recorder/VoiceCaptureCoordinatorFixture.h"

#include "assistant/TuvoCallIntro.h"
#include "notes/JournalEntry.h"
#include "onboarding/trials/QuickNoteStepState.h"
#include "onboarding/trials/QuickNoteTrial.h"
#include "onboarding/wizard/FirstRunState.h"
#include "onboarding/wizard/OnboardingViewServices.h"
#include "shortcuts/InMemoryShortcutRegistry.h"
#include "support/NotificationCenter.h"

#include <QtCore/QHash>

#include <functional>

using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Kind = QuickNoteTrialPhase::Kind;

// The practice note over the app's capture coordinator (in-memory microphone, scripted backend queue); the
// note reads come from `notes`, answered as the backend would.
class QuickNoteTrialTest : public VoiceCaptureCoordinatorTest
{
protected:
    // The closures capture the fixture, so notes, failReads and signedInUser are looked at when
    // the trial calls them, and a test may change them after the trial is built. The trial must
    // not outlive the fixture.
    std::unique_ptr<QuickNoteTrial> makeTrial(std::optional<QString> demo = std::nullopt)
    {
        return std::make_unique<QuickNoteTrial>(
            QuickNoteTrial::Services{
                .voice = *coordinator,
                .fetchEntry = [this](QUuid id) -> QCoro::Task<std::optional<JournalEntry>> {
                    // Counted before the failure check, so a read that throws still counts as one.
                    ++reads;
                    if (failReads)
                        throw std::runtime_error("offline");
                    // An id without an entry answers nullopt and does not throw, which keeps "not
                    // there yet" apart from "offline".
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
        // A null id means that no note was queued.
        return coordinator->lastVoiceNoteEntryId().value_or(QUuid());
    }

    // Leaving out the title gives no title at all, while passing QString() gives one that is
    // present but empty. The first test relies on the second form.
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
    // Recorded before the trial exists, so the coordinator already has a last note id when the
    // trial is built. The trial must not take that id for a practice note, hence the five seconds
    // without a single read.
    const QUuid earlier = recordVoiceNote();
    auto trial = makeTrial();
    EXPECT_EQ(trial->phase(), QuickNoteTrialPhase::idle()) << "a note recorded before the try-out is not watched";
    runFor(5s);
    EXPECT_EQ(reads, 0);
    ASSERT_FALSE(earlier.isNull());

    startLiveVoiceNote();
    // Just over one second, so that the phase has a full second to report.
    runFor(1100ms);
    EXPECT_EQ(trial->phase().kind(), Kind::recording);
    EXPECT_GE(trial->phase().seconds(), 1);
    stopAndSettle();
    const QUuid id = *coordinator->lastVoiceNoteEntryId();
    ASSERT_NE(id, earlier);
    EXPECT_EQ(trial->phase(), QuickNoteTrialPhase::processing(id));
    // The id is already stored for the signed-in user while the note is still being processed; it
    // does not wait for the result.
    EXPECT_EQ(TuvoCallIntro::firstRunNoteId(userA, preferences), id);

    notes.insert(id, note(ProcessingStatus::processing, VoiceCaptureCoordinator::voicePlaceholder));
    runFor(QuickNoteTrial::pollInterval);
    EXPECT_EQ(trial->phase(), QuickNoteTrialPhase::processing(id)) << "the placeholder is no transcript";

    // The status is still processing, so the changed text alone moves the phase on. The user sees
    // the transcript before a title, summary or tasks exist.
    notes.insert(id, note(ProcessingStatus::processing, QStringLiteral("Call the printer")));
    runFor(QuickNoteTrial::pollInterval);
    EXPECT_EQ(trial->phase(), QuickNoteTrialPhase::transcribed(id, QStringLiteral("Call the printer")));

    // The empty title must come out as "Untitled note". The summary of 300 letters must be cut to
    // 220 with an ellipsis added, 221 characters in all.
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
    // Without a user the trial still follows the note; what is left out is storing the first-run
    // id.
    signedInUser.reset();
    auto trial = makeTrial();
    const QUuid id = recordVoiceNote();
    EXPECT_EQ(trial->phase(), QuickNoteTrialPhase::processing(id));
    EXPECT_FALSE(TuvoCallIntro::firstRunNoteId(userA, preferences)) << "not signed in: no first-run note";

    failReads = true;
    // Time for exactly maxPolls passes. Each read throws, and each still uses up one pass, so
    // failures cannot keep the polling going.
    runFor(QuickNoteTrial::pollInterval * QuickNoteTrial::maxPolls, 1s);
    EXPECT_EQ(reads, QuickNoteTrial::maxPolls);
    EXPECT_FALSE(trial->isPolling());
    runFor(8s, 1s);
    EXPECT_EQ(reads, QuickNoteTrial::maxPolls) << "no pass after the 45th";
    EXPECT_EQ(trial->phase(), QuickNoteTrialPhase::processing(id)) << "failed reads change nothing";

    failReads = false;
    // A new note starts a new watch although the previous one ran out of passes. Its entry has no
    // text, so the sentence shown has to come from the reducer.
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
    // The meeting is cancelled and settled first, so the voice note recorded further down starts
    // from an idle coordinator.
    coordinator->cancelCapture();
    settle();

    auto demo = makeTrial(QStringLiteral("ready"));
    ASSERT_EQ(demo->phase().kind(), Kind::ready);
    EXPECT_EQ(demo->phase().result().title, QStringLiteral("Website relaunch this week"));
    // A real note through the same coordinator, which would move a trial that is not pinned.
    recordVoiceNote();
    EXPECT_EQ(demo->phase().kind(), Kind::ready);
}

// Each way a user leaves the practice while its voice note still records (the card's Start pressed, no Stop yet):
// the take is discarded, as the dictation's is, rather than recording on under the island into a note the user
// never ended. A take the user stopped goes on to its note, and a recording begun before the practice is theirs.
TEST_F(QuickNoteTrialTest, LeavingThePracticeDiscardsItsTakeStillRecording)
{
    InMemoryShortcutRegistry shortcuts{preferences};
    NotificationCenter notifications;
    OnboardingViewServices views{.preferences = preferences, .shortcuts = shortcuts, .notifications = notifications};
    // Holds the skip callback the wizard passes to the island, so a test can press Skip without a
    // card. Each wizard's beat overwrites it, so call it while the practice it came from still
    // exists.
    std::function<void()> skipOnCard;
    // The wizard over this fixture's try-out, on the island's quick-note beat; or the help page's practice sheet.
    struct Practice
    {
        std::unique_ptr<FirstRunState> wizard;
        std::unique_ptr<QuickNoteStepState> sheet;
        // Borrowed: the trial is owned through the wizard's services in one case and by sheetTrial
        // in the other.
        QuickNoteTrial *trial = nullptr;
        std::unique_ptr<QuickNoteTrial> sheetTrial;
    };
    const auto onTheBeat = [&] {
        Practice practice;
        FirstRunState::Services services{.clock = clock, .preferences = preferences, .arguments = {}};
        services.quickNoteTrial = makeTrial();
        // Taken before the services are moved into the wizard. The move passes on ownership but
        // leaves the trial at its address, so the pointer stays good.
        practice.trial = services.quickNoteTrial.get();
        services.islandAvailable = [] { return true; };
        services.beginIslandBeat = [&](OnboardingBeat, FirstRunTrials, std::function<void()>, std::function<void()> skip) {
            skipOnCard = std::move(skip);
        };
        practice.wizard = std::make_unique<FirstRunState>(std::move(services));
        // The position is looked up in the walk, so the test does not depend on how many steps
        // come before this one.
        practice.wizard->setIndex(int(practice.wizard->walk().steps.indexOf(OnboardingStep(OnboardingStep::Kind::quickNote))));
        return practice;
    };
    const auto onTheSheet = [&] {
        Practice practice;
        practice.sheetTrial = makeTrial();
        practice.trial = practice.sheetTrial.get();
        practice.sheet = std::make_unique<QuickNoteStepState>(views);
        // The trial is set before the sheet is shown, so the sheet has it from the moment it
        // appears.
        practice.sheet->setTrial(practice.trial);
        practice.sheet->setShown(true);
        return practice;
    };
    // Pairs a beginning with an exit. The loop below does the same thing between the two for every
    // entry, and the text names the entry when a check fails.
    struct Way
    {
        const char *what;
        std::function<Practice()> begin;
        std::function<void(Practice &)> leave;
    };
    const Way ways[] = {
        {"Skip on the island's card", onTheBeat, [&](Practice &) { skipOnCard(); }},
        {"the wizard's Back", onTheBeat, [](Practice &p) { p.wizard->back(); }},
        {"the wizard's Next", onTheBeat, [](Practice &p) { p.wizard->next(); }},
        {"the wizard's Skip notice", onTheBeat, [](Practice &p) { p.wizard->setShowingSkipNotice(true); }},
        {"the wizard closed", onTheBeat, [](Practice &p) { p.wizard->stopTrials(); }},
        {"the help page's practice sheet closed", onTheSheet, [](Practice &p) { p.sheet->setShown(false); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        Practice practice = way.begin();
        // The coordinator is shared by all the turns and may already hold an id, so the check is
        // that the id has not changed, not that there is none.
        const std::optional<QUuid> before = coordinator->lastVoiceNoteEntryId();
        startLiveVoiceNote();
        runFor(1s);
        // If nothing were recording here, the checks after leaving would pass without proving
        // anything.
        ASSERT_EQ(practice.trial->phase().kind(), Kind::recording);
        way.leave(practice);
        // Time for a take that was wrongly kept to show itself as a running phase or a new note.
        runFor(2s);
        EXPECT_EQ(phase(), VoiceCaptureCoordinator::PhaseState::idle) << "the practice take records on after the practice";
        EXPECT_EQ(coordinator->lastVoiceNoteEntryId(), before) << "a note was made without the user's Stop";
        // Reached with a running take when the check above has failed; cancelling it keeps that
        // failure from spoiling the next turn.
        if (phase() != VoiceCaptureCoordinator::PhaseState::idle)
            coordinator->cancelCapture();
        settle();
    }

    // Stopped by the user, then left at once: the note is made.
    {
        Practice practice = onTheBeat();
        const std::optional<QUuid> before = coordinator->lastVoiceNoteEntryId();
        startLiveVoiceNote();
        runFor(1s);
        // With a take running, the toggle is the user's Stop. Skip follows with no time in
        // between, so leaving meets a note still on its way; the wait below lets the upload end
        // before the id is compared.
        coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
        skipOnCard();
        ASSERT_TRUE(runUntil([&] { return phase() != VoiceCaptureCoordinator::PhaseState::uploading; }));
        EXPECT_NE(coordinator->lastVoiceNoteEntryId(), before) << "the user's stopped note was lost";
    }
    // Recording before the practice began: left alone when the practice is left.
    {
        // The order is the point: this take runs before onTheBeat builds the trial, whereas in the
        // loop the practice came first.
        startLiveVoiceNote();
        Practice practice = onTheBeat();
        runFor(1s);
        skipOnCard();
        settle();
        EXPECT_EQ(phase(), VoiceCaptureCoordinator::PhaseState::recording) << "the user's own recording was discarded";
        // The take is expected to be running still, so the test has to end it itself.
        coordinator->cancelCapture();
        settle();
    }
}

} // namespace
} // namespace quorvel::test
