// The note composer's phases over the in-memory microphone and a scripted follow-up service, in virtual
// time: every transition, the bar going away at the awkward moments, the result line's lifetime and the
// take's file, which never stays behind.
#include "ChatDetailPageFixture.h"
#include "NoteViewHost.h"
#include "MacNoteComposer.h"
#include "MacVoiceRecorder.h"

#include "audio/InMemoryAudioInput.h"
#include "editing/AccountDraftStore.h"
#include "appearance/AppAppearance.h"
#include "editing/EntryConversationError.h"
#include "support/RecordingDiskNotice.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlContext>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>

using namespace Qt::StringLiterals;
using Phase = quorvel::MacNoteComposer::Phase;
using AddResult = quorvel::EntryConversationService::AddResult;
using Step = quorvel::EntryConversationService::Step;

namespace quorvel::test {
namespace {

// The gate comes by value, so the call waits on the one in place when it was made. The failure
// comes as a shared pointer and is read after the wait, so a test can set it while the call hangs.
QCoro::Task<QString> scriptedTranscript(Gate gate, std::shared_ptr<std::exception_ptr> failure, QString text)
{
    co_await gate;
    // The exchange uses the failure up: the next call succeeds unless the test sets another.
    if (*failure)
        std::rethrow_exception(std::exchange(*failure, nullptr));
    co_return text;
}

QCoro::Task<AddResult> scriptedAdd(Gate gate, EntryConversationService::Progress progress,
                                   std::shared_ptr<std::exception_ptr> failure, AddResult result)
{
    // Reported before the wait, so a test that holds the add finds the composer on this step. The
    // done step follows only if the add succeeds.
    progress(Step::updatingNote);
    co_await gate;
    if (*failure)
        std::rethrow_exception(std::exchange(*failure, nullptr));
    progress(Step::done);
    co_return result;
}

// Counts after the wait, so a held reload does not count yet. The counter is the fixture's, which
// has to be there when the gate opens.
QCoro::Task<> scriptedReload(Gate gate, int *reloads)
{
    co_await gate;
    ++*reloads;
}

// A gate that is open from the start: the call answers at once.
Gate openGate()
{
    Gate gate;
    gate.release();
    return gate;
}

// Holds one composer on one page, with the microphone, the clock and both services scripted. The
// members are public because the phase table reaches them through a reference to this class, which
// the class of a single test could not do if they were protected.
class MacNoteComposerTest : public ChatDetailPageTest
{
public:
    MacNoteComposerTest()
    {
        // The composer keeps working on this page by reference, so the page is opened first. It is
        // also declared before the composer, and so is destroyed after it.
        page = open(fixtureNote());
        composer = std::make_unique<MacNoteComposer>(
            *page,
            MacNoteComposer::Collaborators{
                microphone, clock, folder.path(),
                [this](QUuid entryId, QUrl recording) {
                    // Noted as soon as the service is called. The gate, the failure and the text
                    // are picked up at this moment too, so a closed gate has to be in place before
                    // the take is stopped.
                    transcribed.append({entryId, recording});
                    // The file has to exist while the service needs it; other tests check that it
                    // is gone afterwards.
                    EXPECT_TRUE(QFile::exists(recording.toLocalFile())) << "the take reaches the service";
                    return scriptedTranscript(transcriptGate, transcriptFailure, transcript);
                },
                [this](QUuid entryId, QString text, bool isVoice, EntryConversationService::Progress progress) {
                    // Recorded before the gate, so an add that is still held already counts as
                    // sent.
                    added.append({entryId, text, isVoice});
                    return scriptedAdd(addGate, std::move(progress), addFailure, addResult);
                }});
        composer->onSent = [this] { return scriptedReload(reloadGate, &reloads); };
        // Attached once the composer is built, so the counts begin with what a test does.
        busy = std::make_unique<QSignalSpy>(composer.get(), &MacNoteComposer::busyChanged);
    }

    // A cancelled take is removed on a worker, which must be done before the folder goes.
    void TearDown() override
    {
        runTask(composer->recorder().fileWorkSettled());
        ChatDetailPageTest::TearDown();
    }

    // The recorder's access check and file work run on worker threads and its stop polls the file in
    // virtual time: turn both until `done`, with a generous real-time ceiling.
    bool waitFor(const std::function<bool()> &done)
    {
        // Turns the event loop for the worker threads and, at each look, moves the virtual clock
        // by 50 ms for the timers. The condition is tested first, so one that already holds costs
        // no virtual time. Afterwards the clock stands at an unknown multiple of 50 ms, so exact
        // times cannot be checked across a wait.
        return QTest::qWaitFor(
            [&] {
                if (done())
                    return true;
                clock.advance(std::chrono::milliseconds(50));
                return done();
            },
            10000);
    }

    QStringList takes() const
    {
        // Takes are written to a folder of their own under the one the composer was given.
        return QDir(folder.filePath(u"composer"_s)).entryList(QDir::Files);
    }

    void record()
    {
        composer->startVoice();
        // Also ends on an error, so a refused start fails at once with its text and not after ten
        // seconds of waiting.
        ASSERT_TRUE(waitFor([this] { return composer->phase() == Phase::recording || composer->hasError(); }));
        // A failed ASSERT leaves only this helper, not the test that called it. Callers that need
        // to stop wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(composer->phase(), Phase::recording) << composer->errorTextOrEmpty().toStdString();
    }
    void stop() { composer->stopAndTranscribe(); }
    void transcribe()
    {
        record();
        stop();
        // Any phase after transcribing will do: composing when words came back, idle when the call
        // failed. The caller checks which.
        ASSERT_TRUE(waitFor([this] { return composer->phase() != Phase::transcribing; }));
    }
    void type(const QString &text)
    {
        // The request is a counter, so asking twice is still a change the composer notices. It
        // acts on the change at once, which lets tests send on the next line.
        page->composerState().setComposeTextRequest(page->composerState().composeTextRequest() + 1);
        composer->setDraft(text);
    }

    // Where each row of the table starts.
    void reach(Phase phase)
    {
        switch (phase) {
        case Phase::idle:
            return;
        case Phase::recording:
            return record();
        case Phase::transcribing:
            // Has to be replaced before stop(): the service copies the gate when it is called, and
            // putting in a new one later would not hold a call under way.
            transcriptGate = Gate();
            record();
            stop();
            // The phase turns to transcribing before the service is called, because the file work
            // comes first. Waiting on the gate makes sure that the call has really arrived.
            ASSERT_TRUE(waitFor([this] { return transcriptGate.isWaiting(); }));
            return;
        case Phase::composing:
            return type(u"  More words  "_s);
        case Phase::saving:
            addGate = Gate();
            type(u"More words"_s);
            composer->send();
            // send() moves to saving before it returns, so no wait is needed.
            ASSERT_EQ(composer->phase(), Phase::saving);
            return;
        }
    }

    std::shared_ptr<ChatDetailViewModel> page;
    QTemporaryDir folder;
    InMemoryAudioInput microphone;
    std::unique_ptr<MacNoteComposer> composer;
    std::unique_ptr<QSignalSpy> busy;

    // Open by default, so a test that does not care about the waiting gets its answer at once. The
    // same goes for the other two gates.
    Gate transcriptGate = openGate();
    std::shared_ptr<std::exception_ptr> transcriptFailure = std::make_shared<std::exception_ptr>();
    QString transcript = u"Spoken words"_s;
    QList<std::pair<QUuid, QUrl>> transcribed;

    Gate addGate = openGate();
    std::shared_ptr<std::exception_ptr> addFailure = std::make_shared<std::exception_ptr>();
    // The notice after an add is built from this: these values give "Summary updated · 1 task
    // added to Actions · 1 suggested task", while {0, 0, false} gives "Summary unchanged".
    AddResult addResult{2, 1, true};
    struct Add
    {
        QUuid entryId;
        QString text;
        bool isVoice;
    };
    QList<Add> added;

    Gate reloadGate = openGate();
    int reloads = 0;
};

const QString micOff = RecorderError::permissionDenied().sentence();

// A repeated send is dropped and not queued: the count is still one after the add has ended.
TEST_F(MacNoteComposerTest, aSecondSendWhileTheNoteIsSavedSendsNothing)
{
    reach(Phase::saving);
    composer->send();
    composer->send();
    EXPECT_EQ(added.size(), 1);
    EXPECT_EQ(composer->phase(), Phase::saving);
    addGate.release();
    ASSERT_TRUE(waitFor([this] { return composer->phase() == Phase::idle; }));
    EXPECT_EQ(added.size(), 1);
}

TEST_F(MacNoteComposerTest, everyTransitionOfThePhaseTable)
{
    // One line of the table: the phase to start in, what happens, and the phase and error expected
    // right after. No error given means that none may be showing.
    struct Row
    {
        const char *name;
        Phase from;
        std::function<void(MacNoteComposerTest &)> event;
        Phase to;
        std::optional<QString> error;
    };
    // When the bar goes during a take the phase still reads recording, although the recorder has
    // been cancelled. The later row about a failed stop starts from exactly that state.
    const QList<Row> rows{
        {"record, access granted", Phase::idle, [](auto &t) { t.record(); }, Phase::recording, std::nullopt},
        {"record, access refused", Phase::idle,
         [](auto &t) {
             // Access is refused here, so no recorder is made. In the next row access is granted
             // and creating the recorder fails, which gives a different sentence.
             t.microphone.available = false;
             t.composer->startVoice();
             ASSERT_TRUE(t.waitFor([&] { return t.composer->hasError(); }));
         },
         Phase::idle, micOff},
        {"record, recorder fails to start", Phase::idle,
         [](auto &t) {
             t.microphone.createError = AudioError(AudioErrorKind::fileFailed, u"no file"_s);
             t.composer->startVoice();
             ASSERT_TRUE(t.waitFor([&] { return t.composer->hasError(); }));
         },
         Phase::idle, u"Couldn't start recording. Try again."_s},
        {"typing request", Phase::idle, [](auto &t) { t.type(QString()); }, Phase::composing, std::nullopt},
        {"ask pill", Phase::idle, [](auto &t) { t.composer->openAsk(); }, Phase::idle, std::nullopt},
        {"cancel a take", Phase::recording, [](auto &t) { t.composer->cancelVoice(); }, Phase::idle, std::nullopt},
        {"stop a take", Phase::recording, [](auto &t) { t.stop(); }, Phase::transcribing, std::nullopt},
        {"bar goes during a take", Phase::recording, [](auto &t) { t.composer->handleDisappear(); }, Phase::recording,
         std::nullopt},
        {"transcript returned", Phase::transcribing, [](auto &t) { t.transcriptGate.release(); }, Phase::composing,
         std::nullopt},
        {"empty transcript", Phase::transcribing,
         [](auto &t) {
             *t.transcriptFailure = std::make_exception_ptr(EntryConversationError::emptyTranscription());
             t.transcriptGate.release();
         },
         Phase::idle, u"Didn't catch anything. Try again."_s},
        {"transcription fails", Phase::transcribing,
         [](auto &t) {
             *t.transcriptFailure = std::make_exception_ptr(EntryConversationError::network(u"offline"_s));
             t.transcriptGate.release();
         },
         Phase::idle, u"Couldn't transcribe that. Try again."_s},
        {"stopping fails (the take was cancelled while the bar was away)", Phase::recording,
         [](auto &t) {
             // Going away cancels the take and coming back does not revive it. The stop that
             // follows has nothing to finish and ends in the transcription error.
             t.composer->handleDisappear();
             t.composer->handleAppear();
             t.stop();
             ASSERT_TRUE(t.waitFor([&] { return t.composer->phase() != Phase::transcribing; }));
         },
         Phase::idle, u"Couldn't transcribe that. Try again."_s},
        {"discard", Phase::composing, [](auto &t) { t.composer->discard(); }, Phase::idle, std::nullopt},
        {"send", Phase::composing,
         [](auto &t) {
             // A closed gate keeps the add from finishing, so the row can see the saving phase.
             t.addGate = Gate();
             t.composer->send();
         },
         Phase::saving, std::nullopt},
        {"send a blank draft", Phase::composing,
         [](auto &t) {
             // White space alone counts as blank: nothing is sent and the field stays open, with
             // no error.
             t.composer->setDraft(u" \n\t"_s);
             t.composer->send();
         },
         Phase::composing, std::nullopt},
        {"add succeeds", Phase::saving, [](auto &t) { t.addGate.release(); }, Phase::idle, std::nullopt},
        {"add fails", Phase::saving,
         [](auto &t) {
             *t.addFailure = std::make_exception_ptr(EntryConversationError::notAuthenticated());
             t.addGate.release();
         },
         Phase::composing, u"Couldn't add that: Sign in to continue this note."_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Only another name for this fixture. All rows share one composer, so whatever a row may
        // have changed is put back by hand here.
        MacNoteComposerTest &fresh = *this;
        // Throws away a draft that the last row left open, such as after the typing request, so
        // that the next row starts from idle.
        fresh.composer->discard();
        // Takes are named by the clock's millisecond: each row's take gets a file of its own, so the end of an
        // earlier take can never touch it.
        clock.advance(std::chrono::seconds(1));
        fresh.microphone.available = true;
        fresh.microphone.createError.reset();
        fresh.transcriptGate = openGate();
        fresh.addGate = openGate();
        fresh.page->composerState().setComposerStep(std::nullopt);
        fresh.page->setIsAskOpen(false);
        // Undoes a row in which the bar went away; otherwise no later take could start.
        fresh.composer->handleAppear();
        ASSERT_NO_FATAL_FAILURE(fresh.reach(row.from));
        // An earlier error is cleared by every action that starts something.
        if (row.from != Phase::saving && row.from != Phase::transcribing)
            fresh.composer->dismissError();
        // Events whose result comes from a worker do their own waiting. Releasing a gate needs
        // none, because the call waiting on it runs on within release().
        ASSERT_NO_FATAL_FAILURE(row.event(fresh));
        EXPECT_EQ(composer->phase(), row.to) << composer->phaseName().toStdString();
        EXPECT_EQ(composer->errorText(), row.error);
        // Stray takes are cancelled, and a stop still reading its file ends, before the next row.
        composer->recorder().cancelRecording();
        ASSERT_TRUE(waitFor([this] { return composer->phase() != Phase::transcribing; }));
    }
}

TEST_F(MacNoteComposerTest, aSpokenTakeBecomesAnEditableDraftSentAsVoice)
{
    ASSERT_NO_FATAL_FAILURE(transcribe());
    ASSERT_EQ(transcribed.size(), 1);
    EXPECT_EQ(transcribed.first().first, fixtureNoteId);
    EXPECT_EQ(composer->draft(), u"Spoken words"_s);
    EXPECT_TRUE(composer->draftCameFromVoice());
    // The words are put in the field for editing, so the field takes the focus.
    EXPECT_TRUE(composer->fieldFocused());
    EXPECT_TRUE(takes().isEmpty()) << "the take's file goes once transcribed";
    // The page's step belongs to saving. A transcription that set it would make the page look as
    // if the note were being updated.
    EXPECT_EQ(page->composerState().composerStep(), std::nullopt) << "transcribing leaves the page's step alone";

    // Edited, it is still a spoken follow-up.
    composer->setDraft(u"Spoken words, edited"_s);
    composer->send();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first().text, u"Spoken words, edited"_s);
    EXPECT_TRUE(added.first().isVoice);

    // A typed draft is not.
    type(u"  typed  "_s);
    // The typing request after the send starts a new draft, and the voice flag does not carry over
    // to it.
    EXPECT_FALSE(composer->draftCameFromVoice());
    composer->send();
    ASSERT_EQ(added.size(), 2);
    // Outer spaces are trimmed when the draft is sent.
    EXPECT_EQ(added.last().text, u"typed"_s);
    EXPECT_FALSE(added.last().isVoice);
}

// The disk refuses the take's audio: the take ends at once, what reached the file becomes the draft, and the
// bar says why the recording stopped rather than leaving its clock standing.
TEST_F(MacNoteComposerTest, aTakeTheDiskRefusesEndsAtOnceWithItsWordsAndTheReason)
{
    record();
    clock.advance(std::chrono::seconds(3));
    // Nothing in this test calls stop(). The recorder meets the refusal while the wait moves the
    // clock, and ends the take by itself.
    microphone.recorders.last()->diskRefused = true;
    ASSERT_TRUE(waitFor([this] { return composer->phase() != Phase::recording; }));
    // Waits in two steps, because the take passes through transcribing on its way to the draft.
    ASSERT_TRUE(waitFor([this] { return composer->phase() != Phase::transcribing; }));
    EXPECT_EQ(transcribed.size(), 1);
    EXPECT_EQ(composer->draft(), u"Spoken words"_s);
    // The draft and the error stand together: the words were saved although the recording was cut
    // short.
    EXPECT_EQ(composer->errorTextOrEmpty(), MacVoiceRecorder::diskFullSentence);
}

// A take started on a full disk: nothing reached the file, so nothing comes back from transcription; the bar
// says the disk is full the moment the recorder ends the take, and still says so once the empty answer is in.
TEST_F(MacNoteComposerTest, aTakeStartedOnAFullDiskSaysTheDiskIsFullAtOnceAndAfterAnEmptyAnswer)
{
    // Held so that the error can be read before the transcription answers.
    transcriptGate = Gate();
    record();
    microphone.recorders.last()->diskRefused = true;
    ASSERT_TRUE(waitFor([this] { return composer->phase() == Phase::transcribing; }));
    const QString full = RecordingDiskNotice::sentence(RecordingDiskNotice::Refusal::audioCut);
    EXPECT_EQ(composer->errorTextOrEmpty(), full) << "said at once, before the words are back";
    // The refusal is also filed in the application's shared notice, which outlives this fixture.
    // It is cleared at the end so that later tests do not find it.
    EXPECT_EQ(RecordingDiskNotice::shared().sentenceFor(RecordingDiskNotice::Recording::take), full);
    *transcriptFailure = std::make_exception_ptr(EntryConversationError::emptyTranscription());
    transcriptGate.release();
    ASSERT_TRUE(waitFor([this] { return composer->phase() == Phase::idle; }));
    // An empty answer normally reads "Didn't catch anything. Try again."; here it must not replace
    // the reason already given.
    EXPECT_EQ(composer->errorTextOrEmpty(), full) << "the empty answer is the full disk's doing";
    RecordingDiskNotice::shared().clear(RecordingDiskNotice::Recording::take);
}

TEST_F(MacNoteComposerTest, noTakeFileIsLeftAfterAnyOutcome)
{
    // Cancelled.
    ASSERT_NO_FATAL_FAILURE(record());
    // Shows that a file really exists during the take, so the empty folder afterwards means
    // something.
    EXPECT_EQ(takes().size(), 1);
    composer->cancelVoice();
    // A cancelled take is removed on a worker.
    EXPECT_TRUE(waitFor([this] { return takes().isEmpty(); }));

    // Transcription failed, and nothing was heard.
    for (auto error : {std::make_exception_ptr(EntryConversationError::network(u"offline"_s)),
                       std::make_exception_ptr(EntryConversationError::emptyTranscription())}) {
        *transcriptFailure = error;
        // Each pass uses its failure up, so the next pass has to set its own.
        ASSERT_NO_FATAL_FAILURE(transcribe());
        EXPECT_EQ(composer->phase(), Phase::idle);
        EXPECT_TRUE(takes().isEmpty());
    }

    // The bar went during a take.
    ASSERT_NO_FATAL_FAILURE(record());
    composer->handleDisappear();
    // The recorder stops at once, but its file goes on a worker, so the folder is waited for.
    EXPECT_FALSE(composer->recorder().isRecording());
    EXPECT_TRUE(waitFor([this] { return takes().isEmpty(); }));
}

TEST_F(MacNoteComposerTest, theBarGoingAwayStopsTakesButNotWorkUnderWay)
{
    // Gone while the microphone question is open: no take starts when the answer comes. (The worker may
    // answer before a call placed after startVoice() runs, so the bar goes first; the check that matters
    // is the one after the answer.)
    composer->handleDisappear();
    // Going away announces "not busy" even though nothing was running.
    EXPECT_EQ(busy->last().first().toBool(), false);
    composer->startVoice();
    // The start counts as over once the microphone question has been answered, whatever the answer
    // led to.
    ASSERT_TRUE(waitFor([this] { return !composer->isStartingTake(); }));
    // The question was really asked and answered, so the missing recorder is due to the bar being
    // gone and not to a start that never ran.
    EXPECT_EQ(microphone.accessChecks, 1);
    EXPECT_TRUE(microphone.recorders.isEmpty());
    EXPECT_EQ(composer->phase(), Phase::idle);

    // Gone during a take: cancelled, and the page hears "not busy".
    composer->handleAppear();
    ASSERT_NO_FATAL_FAILURE(record());
    EXPECT_EQ(busy->last().first().toBool(), true);
    composer->handleDisappear();
    EXPECT_FALSE(composer->recorder().isRecording());
    EXPECT_EQ(busy->last().first().toBool(), false);
    // The phase still reads recording after the bar went, so this brings it back to idle before
    // the next part.
    composer->cancelVoice();

    // Gone while saving: the add still ends, reloads the page and posts its line.
    composer->handleAppear();
    ASSERT_NO_FATAL_FAILURE(reach(Phase::saving));
    composer->handleDisappear();
    addGate.release();
    // Opening the gate runs the rest of the add at once, reload and notice included, with the bar
    // still away.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(composer->phase(), Phase::idle);
    EXPECT_EQ(page->composerState().composerNotice(), u"Summary updated · 1 task added to Actions · 1 suggested task"_s);
}

TEST_F(MacNoteComposerTest, savingShowsEachStepAndResetsItAfterEitherOutcome)
{
    // The reload is held separately from the add, so the moment between the two can be looked at.
    reloadGate = Gate();
    ASSERT_NO_FATAL_FAILURE(reach(Phase::saving));
    EXPECT_EQ(composer->savingLabel(), u"Updating summary and tasks…"_s);
    addGate.release();
    EXPECT_EQ(composer->savingLabel(), u"Done."_s) << "while the page reloads";
    // Saving lasts until the page has been read again, not just until the add has succeeded.
    EXPECT_EQ(composer->phase(), Phase::saving);
    reloadGate.release();
    EXPECT_EQ(composer->phase(), Phase::idle);
    EXPECT_EQ(page->composerState().composerStep(), std::nullopt);
    EXPECT_TRUE(composer->draft().isEmpty());

    // A failed add keeps the draft and its voice flag; sending again repeats the add.
    ASSERT_NO_FATAL_FAILURE(transcribe());
    addGate = Gate();
    // The gate is closed, so this add waits and the failure set on the next line is the one it
    // finds.
    composer->send();
    *addFailure = std::make_exception_ptr(EntryConversationError::network(u"The network connection was lost."_s));
    addGate.release();
    EXPECT_EQ(composer->phase(), Phase::composing);
    EXPECT_EQ(composer->errorText(), u"Couldn't add that: The network connection was lost."_s);
    EXPECT_EQ(composer->draft(), u"Spoken words"_s);
    // The flag has to survive the failure, or the repeated send would go out as typed text.
    EXPECT_TRUE(composer->draftCameFromVoice());
    EXPECT_EQ(page->composerState().composerStep(), std::nullopt);
    addGate = openGate();
    composer->send();
    // The first add, the one that failed and its repetition make three.
    EXPECT_EQ(added.size(), 3);
    EXPECT_TRUE(added.last().isVoice);
    EXPECT_EQ(composer->phase(), Phase::idle);

    // With no step reported yet there is still a general line to show.
    const QList<std::pair<std::optional<Step>, QString>> labels{
        {std::nullopt, u"Updating the note…"_s},         {Step::uploading, u"Uploading recording…"_s},
        {Step::transcribing, u"Transcribing…"_s},        {Step::updatingNote, u"Updating summary and tasks…"_s},
        {Step::done, u"Done."_s}};
    for (const auto &[step, label] : labels)
        EXPECT_EQ(MacNoteComposer::savingLabel(step), label);
}

TEST_F(MacNoteComposerTest, aSecondNoticeWithinFiveSecondsShowsAFullFiveSeconds)
{
    type(u"one"_s);
    composer->send();
    EXPECT_EQ(page->composerState().composerNotice(), u"Summary updated · 1 task added to Actions · 1 suggested task"_s);
    // The first line would end at five seconds, so two seconds after the second one is posted.
    advance(std::chrono::seconds(3));
    addResult = AddResult{0, 0, false};
    type(u"two"_s);
    composer->send();
    EXPECT_EQ(page->composerState().composerNotice(), u"Summary unchanged"_s);
    // 4999 ms into the second line, well past the first one's end, it still stands; the next
    // millisecond completes 5000 and clears it. An old timer left running would have taken it away
    // after two seconds.
    advance(std::chrono::milliseconds(4999));
    EXPECT_EQ(page->composerState().composerNotice(), u"Summary unchanged"_s);
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(page->composerState().composerNotice(), std::nullopt);
}

TEST_F(MacNoteComposerTest, typingIsOfferedOnlyWhereTheNoteCanBeContinued)
{
    EXPECT_TRUE(composer->canCompose());
    JournalEntry meeting = fixtureNote(EntrySourceType::meeting);
    JournalEntry typedWithoutSummary = fixtureNote(EntrySourceType::text);
    // A typed note can be continued only once it has a summary; a meeting cannot be continued here
    // at all.
    typedWithoutSummary.aiSummary = std::nullopt;
    for (const JournalEntry &entry : {meeting, typedWithoutSummary}) {
        page->setEntry(entry);
        EXPECT_FALSE(composer->canCompose());
        type(u"x"_s);
        EXPECT_EQ(composer->phase(), Phase::idle) << "typing requests are ignored";
    }
    page->setEntry(fixtureNote());
    signedIn = fixtureReader;
    // The answer follows whoever is signed in when it is asked, so nothing has to be reopened
    // between these checks.
    EXPECT_FALSE(composer->canCompose()) << "someone else's note, not shared for editing";
    signedIn = fixtureOwner;

    // A request while the bar is doing something else changes nothing.
    ASSERT_NO_FATAL_FAILURE(record());
    type(u"ignored"_s);
    EXPECT_EQ(composer->phase(), Phase::recording);
    composer->cancelVoice();
    // The count covers the whole test: the refused typing requests above announced nothing, and
    // the one during the take added nothing.
    EXPECT_EQ(busy->count(), 2) << "busy with the take, then not";
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// The bar in its five phases, drawn offscreen over the same scripted services.
// A window of `height` holding the bar 520 wide at 20,20 over the fixture's page and composer, with `under`
// (QML items) drawn before it.
QQuickWindow *showBar(QmlHarness &harness, QTemporaryDir &folder, QObject *page, QObject *composer, int height,
                      const QByteArray &under = {})
{
    // Both objects are set before the QML is loaded, because its bindings look them up by these
    // names when the bar is created.
    harness.engine().rootContext()->setContextProperty(u"notePage"_s, page);
    harness.engine().rootContext()->setContextProperty(u"noteComposer"_s, composer);
    return loadNoteViewHost(harness, folder, R"(
import TuvoCortivane
import TuvoCortivane.Notes
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 560; height: )" + QByteArray::number(height) + R"(; visible: true; color: "#f4f4f4"
)" + under + R"(
    MacNoteComposer {
        objectName: "bar"
        x: 20; y: 20; width: 520
        composer: noteComposer
        page: notePage
        // Pictures at rest: no fade between phases.
        reduceMotion: true
    }
}
)");
}

TEST_F(MacNoteComposerTest, rendersEveryPhase)
{
    QmlHarness harness;
    QTemporaryDir hostFolder;
    QQuickWindow *window = showBar(harness, hostFolder, page.get(), composer.get(), 150);
    ASSERT_NE(window, nullptr);
    // False both for an item that does not exist and for one that is hidden, so it fits parts that
    // are created only when needed.
    auto shown = [&](const char *name) {
        QQuickItem *item = findVisualItem(window, QString::fromLatin1(name));
        return item && item->isVisible();
    };
    auto render = [&](const QString &name) {
        QCoreApplication::processEvents();
        // Items handed to deleteLater() are removed here, so nothing of the previous phase is left
        // in the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(harness.saveGrab(name).isEmpty());
    };

    EXPECT_TRUE(shown("composerAskPill"));
    EXPECT_TRUE(shown("composerRecord"));
    render(u"note-composer-idle"_s);

    // The bar's own buttons drive the composer.
    QMetaObject::invokeMethod(findVisualItem(window, u"composerRecord"_s), "clicked");
    ASSERT_TRUE(waitFor([this] { return composer->phase() == Phase::recording; }));
    // Takes the recording past a minute. Only the start of the text is checked below, because the
    // wait before this has moved the clock by an unknown amount.
    clock.advance(std::chrono::milliseconds(65000));
    EXPECT_TRUE(shown("composerStop"));
    EXPECT_TRUE(findVisualItem(window, u"composerRecordingText"_s)->property("text").toString().startsWith(u"Recording "_s));
    render(u"note-composer-recording"_s);

    transcriptGate = Gate();
    QMetaObject::invokeMethod(findVisualItem(window, u"composerStop"_s), "clicked");
    // Once the gate has a caller the phase is stable and the picture cannot change between the
    // checks.
    ASSERT_TRUE(waitFor([this] { return transcriptGate.isWaiting(); }));
    EXPECT_TRUE(shown("composerTranscribing"));
    render(u"note-composer-transcribing"_s);

    transcriptGate.release();
    EXPECT_TRUE(shown("composerField"));
    EXPECT_EQ(findVisualItem(window, u"composerField"_s)->property("text").toString(), u"Spoken words"_s);
    // The spoken words are in the field, so the draft is not blank and Send has to be usable.
    EXPECT_TRUE(findVisualItem(window, u"composerSend"_s)->isEnabled());
    render(u"note-composer-composing"_s);

    addGate = Gate();
    QMetaObject::invokeMethod(findVisualItem(window, u"composerSend"_s), "clicked");
    EXPECT_TRUE(shown("composerSaving"));
    EXPECT_EQ(findVisualItem(window, u"composerProgressLabel"_s) != nullptr, true);
    render(u"note-composer-saving"_s);

    *addFailure = std::make_exception_ptr(EntryConversationError::network(u"The network connection was lost."_s));
    // The failure ends the saving and brings the dismiss button with the error.
    addGate.release();
    EXPECT_TRUE(shown("composerDismiss"));
    render(u"note-composer-error"_s);
    // The failed add left its draft in the field; it goes, so that the next part starts from idle.
    composer->discard();

    // The result line after an add; an error hides it.
    type(u"more"_s);
    // The member gate was released above and the failure has been used up, so this add succeeds at
    // once.
    composer->send();
    EXPECT_TRUE(shown("composerMessageLine"));
    EXPECT_EQ(findVisualItem(window, u"composerMessage"_s)->property("text").toString(),
              u"Summary updated · 1 task added to Actions · 1 suggested task"_s);
    render(u"note-composer-notice"_s);
}

// The bar floats over the page's foot: a row scrolled under the Ask pill never shows through it, in either
// appearance.
TEST_F(MacNoteComposerTest, theAskPillIsOpaqueOverTheRowUnderIt)
{
    // The look belongs to the whole application and may not be forced at all, so the optional is
    // kept and put back at the end.
    const std::optional<ColorAppearance> before = AppAppearance::shared().forced();
    QmlHarness harness;
    QTemporaryDir hostFolder;
    // A task row's dark stripes under the whole bar.
    QQuickWindow *window = showBar(harness, hostFolder, page.get(), composer.get(), 100, R"(
    Repeater {
        model: 25
        Rectangle { x: 20 + index * 21; y: 0; width: 10; height: 100; color: "#2060c0" }
    }
)");
    ASSERT_NE(window, nullptr);
    QQuickItem *pill = findVisualItem(window, u"composerAskPill"_s);
    ASSERT_TRUE(pill && pill->isVisible());
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        AppAppearance::shared().setForced(look);
        QCoreApplication::processEvents();
        const QImage picture = harness.grab();
        // The picture can have more pixels than the window has units: 1120 across for a window of
        // 560 gives 2, so x = 400 is read at pixel 800.
        const double scale = double(picture.width()) / window->width();
        // Inside the pill, clear of its rounded ends and its words: one colour.
        const QRectF box = pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height()));
        QSet<QRgb> colours;
        // The 90 units sampled are more than four times the stripes' spacing of 21, so a pill that
        // let them through would show at least two colours. The alpha byte is masked off to
        // compare colour alone.
        for (double x = box.right() - 120; x < box.right() - 30; x += 1)
            for (double y = box.top() + 8; y < box.bottom() - 8; y += 1)
                colours.insert(picture.pixel(int(x * scale), int(y * scale)) & 0xffffff);
        EXPECT_EQ(colours.size(), 1) << (look == ColorAppearance::dark ? "dark" : "light") << ": the stripes show through";
        harness.saveGrab(look == ColorAppearance::dark ? u"note-composer-over-a-row-dark"_s : u"note-composer-over-a-row-light"_s);
    }
    AppAppearance::shared().setForced(before);
}

TEST_F(MacNoteComposerTest, TextTypedAndNotSentIsBackInTheBarAfterAKillAndOnlyOnItsNote)
{
    // Separate from the folder for takes: both stores opened in this test read the same place, as
    // two runs of the application would.
    QTemporaryDir kept;
    const auto openDrafts = [&] {
        return std::make_unique<AccountDraftStore>(kept.path(), u"composer-drafts"_s, [] { return fixtureOwner; });
    };
    const auto makeBar = [&](ChatDetailViewModel &on, AccountDraftStore &drafts) {
        // No services are given, because nothing is recorded or sent here; the draft store is the
        // part that matters.
        return std::make_unique<MacNoteComposer>(
            on, MacNoteComposer::Collaborators{microphone, clock, folder.path(), nullptr, nullptr, &drafts});
    };
    auto drafts = openDrafts();
    auto bar = makeBar(*page, *drafts);
    bar->setDraft(u"And the second point"_s);
    // Killed: nothing is sent and nothing ends cleanly.
    drafts->waitForWrites();
    // The bar goes before the store, because it holds a plain pointer to it.
    bar.reset();
    drafts.reset();

    drafts = openDrafts();
    bar = makeBar(*page, *drafts);
    EXPECT_EQ(bar->draft(), u"And the second point"_s);
    // A restored draft opens the field by itself, without a typing request.
    EXPECT_EQ(bar->phase(), MacNoteComposer::Phase::composing) << "the field is open with it";
    JournalEntry other = fixtureNote();
    other.id = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000B7"_s);
    auto otherPage = open(other);
    // Same account and same store, but another note id: drafts are kept per note.
    EXPECT_EQ(makeBar(*otherPage, *drafts)->draft(), QString());

    // Emptied by hand: gone from the disk too.
    bar->setDraft(QString());
    // A second bar on the same note reads what is stored now, and clearing the text has left
    // nothing for it.
    EXPECT_EQ(makeBar(*page, *drafts)->draft(), QString());
}

} // namespace
} // namespace quorvel::test
