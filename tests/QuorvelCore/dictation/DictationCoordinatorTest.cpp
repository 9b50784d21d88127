/*
 * Runs a DictationCoordinator against fakes for the microphone, the transcription service, text
 * insertion and the HUD, and checks how it reacts to presses, replies and account changes. The
 * fixture's constructor hands the coordinator callbacks that note their calls in the fixture's
 * lists and counters, where the tests read them. Recorder starts and transcription replies can
 * wait on gates that a test opens, and timeouts run on a clock that a test moves, so an order of
 * events can be staged exactly. Two derived fixtures cover failed recordings kept for a retry and
 * dictations that come from a watch.
 */
#include "Gate.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include "dictation/DictationCoordinator.h"
#include "dictation/DictationError.h"
#include "dictation/DictationRecord.h"

#include "preferences/InMemoryPreferences.h"
#include "support/UuidSource.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Phase = DictationCoordinator::Phase;
using Failure = DictationCoordinator::Failure;

// Something the test lets go of by hand.
template<typename T>
struct Pending
{
    // Has to be filled before settle() unless error is: the transcription fake dereferences it
    // once the gate opens. Recorder starts leave it empty, since they return nothing.
    std::optional<T> value;
    // Null stands for success. When set, the waiting coroutine rethrows it in place of its normal
    // result.
    std::exception_ptr error;
    // Lets a coroutine that arrives after the settling skip the wait altogether.
    bool settled = false;
    Gate held;

    // Value or error must be in place before this call, because releasing the gate lets the
    // waiting coroutine go on and read them.
    void settle()
    {
        settled = true;
        held.release();
    }
};

// A type of its own, so that isPermissionDenied() can tell a refused microphone from any other
// runtime_error, such as the one stopRecording() throws.
class PermissionDenied : public std::runtime_error
{
public:
    PermissionDenied()
        : std::runtime_error("denied")
    {
    }
};

// A recorder whose starts and stops end when the test says so.
class ScriptedRecorder final : public DictationRecorder
{
public:
    explicit ScriptedRecorder(QString folder)
        : m_folder(std::move(folder))
    {
    }

    // Counts the start, waits on its gate if the test wants it pending, then either throws the
    // gate's error or creates a real file. The file has to exist on disk because the tests check
    // whether the coordinator moves or deletes it.
    QCoro::Task<> startRecording() override
    {
        ++starts;
        ++activeStarts;
        // Keeps the highest number of starts pending together, so a test can still prove after the
        // fact that two never overlapped.
        maxActiveStarts = std::max(maxActiveStarts, activeStarts);
        auto gate = std::make_shared<Pending<bool>>();
        startGates.append(gate);
        if (startsSettleAtOnce)
            gate->settled = true;
        if (!gate->settled) {
            // The wait is on a copy of the gate while settle() releases the original, so this
            // relies on copies of a Gate sharing their state.
            Gate held = gate->held;
            co_await held;
        }
        --activeStarts;
        // Counted before the rethrow, so settleStart() sees a refused start end just as it sees a
        // successful one.
        ++startsEnded;
        if (gate->error)
            std::rethrow_exception(gate->error);
        // Reached only by a start without an error; a refused one leaves file as it was. The first
        // start writes recording_1.m4a, the second recording_2.m4a.
        file = m_folder + u"/recording_%1.m4a"_s.arg(starts);
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write("audio");
    }

    QCoro::Task<QString> stopRecording() override
    {
        ++stops;
        // Thrown inside the coroutine, so the coordinator meets it when it awaits the stop, not at
        // the call. The text matters: a test expects it unchanged as the failure message.
        if (stopError)
            throw std::runtime_error("The microphone stopped supplying audio.");
        co_return file;
    }

    // Deletes the file but keeps its name in file, so a test can still ask whether that path
    // exists. A cancel before any start has finished finds the name empty and only counts.
    void cancelRecording() override
    {
        ++cancels;
        if (!file.isEmpty())
            QFile::remove(file);
    }

    double recordingDuration() const override { return duration; }
    QString currentFile() const override { return file; }
    // Hands the bytes over once and leaves an empty array behind, so a later dictation does not
    // get the earlier one's audio again.
    QByteArray takeRecordingHeldInMemory() override { return std::exchange(heldInMemory, QByteArray()); }
    bool isPermissionDenied(std::exception_ptr error) const override
    {
        // An exception_ptr can be examined only by throwing it again, hence the rethrow and the
        // catch by type. The pointer must not be null.
        try {
            std::rethrow_exception(error);
        } catch (const PermissionDenied &) {
            return true;
        } catch (...) {
            return false;
        }
    }

    // Lets a start end and waits until it has.
    void settleStart(int index, std::exception_ptr error = {})
    {
        // Noted before the gate opens, because the start may finish during settle() itself; a
        // count taken afterwards would then wait for an end that had already happened.
        const int ended = startsEnded;
        // index counts the starts that reached the recorder, from 0; a press refused earlier takes
        // up no index.
        startGates[index]->error = error;
        startGates[index]->settle();
        EXPECT_TRUE(test::waitUntil([&] { return startsEnded > ended; }, 5000));
        // The start has ended by now, but what the coordinator does next may still sit in the
        // event queue.
        QCoreApplication::processEvents();
    }

    // When false, each start stays pending until settleStart() is called for it.
    bool startsSettleAtOnce = true;
    bool stopError = false;
    // In seconds, and set by hand: moving the ManualClock does not change it. A test sets it
    // before the press that ends the recording.
    double duration = 0;
    QString file;
    // What a stop on a full disk hands over in place of the file.
    QByteArray heldInMemory;
    int starts = 0, stops = 0, cancels = 0, activeStarts = 0, maxActiveStarts = 0, startsEnded = 0;
    QList<std::shared_ptr<Pending<bool>>> startGates;

private:
    QString m_folder;
};

class DictationCoordinatorTest : public ::testing::Test
{
public:
    DictationCoordinatorTest()
    {
        DictationCoordinator::Services services;
        services.recorder = &recorder;
        // Stands for the upload. It files the request and a pending reply under the next index,
        // then sleeps until reply() or fail() answers it.
        services.transcribe = [this](DictationService::Upload upload) -> QCoro::Task<DictationResult> {
            uploads.append(upload);
            // Shared between the list and this coroutine, so replies.clear() in a test does not
            // destroy a reply that is still awaited.
            auto reply = std::make_shared<Pending<DictationResult>>();
            replies.append(reply);
            if (!reply->settled) {
                Gate held = reply->held;
                co_await held;
            }
            // Raised before the throw or the return, so answer() can wait for successes and
            // failures alike.
            ++repliesTaken;
            if (reply->error)
                std::rethrow_exception(reply->error);
            co_return *reply->value;
        };
        services.warmUp = [this]() -> QCoro::Task<> {
            ++warmUps;
            co_return;
        };
        // Finishes without suspending and returns whatever insertOutcome holds at that moment, so
        // a test must choose the outcome before it answers the upload.
        services.insert = [this](QString text, std::optional<qint32> pid, bool keep) -> QCoro::Task<DictationInsertOutcome> {
            inserts.append({text, pid, keep});
            co_return insertOutcome;
        };
        services.isAuthenticated = [this] { return signedIn; };
        services.captureBusy = [this] { return captureBusy; };
        services.frontmostApp = [this] { return front; };
        // Keeps the last request only, which is enough to tell whether Escape is bound now but not
        // how often it was bound.
        services.bindCancelKey = [this](bool bound) { escapeBound = bound; };
        services.presentHUD = [this] { ++hudShows; };
        services.hideHUD = [this] { ++hudHides; };
        services.playListeningSound = [this] { ++sounds; };
        services.reportOutcome = [this](const QString &outcome, int count) { reports.append({outcome, count}); };
        services.markUsed = [this] { ++marks; };
        services.store = [this](const DictationRecord &record) { stored.append(record); };
        services.fileRecent = [this](const DictationRecord &record) { filed.append(record); };
        services.isScreenLocked = [this] { return screenLocked; };
        services.currentUserId = [this] { return user; };
        services.sessionIsMissing = [this]() -> QCoro::Task<bool> {
            ++sessionChecks;
            co_return sessionMissing;
        };
        services.dictationFolder = folder.path();
        services.preferences = &preferences;
        services.clock = &clock;
        services.uuids = &uuids;
        coordinator.configure(std::move(services));
    }

    void settle() { QCoreApplication::processEvents(); }
    bool waitFor(const std::function<bool()> &condition) { return test::waitUntil(condition, 5000); }

    // Answers an upload and waits until the coordinator has taken the answer.
    void reply(int index, DictationResult result)
    {
        // index counts from the last replies.clear(). The uploads list is not cleared along with
        // it, so after a clear the two lists no longer share indices.
        replies[index]->value = std::move(result);
        answer(index);
    }
    void fail(int index, std::exception_ptr error)
    {
        replies[index]->error = std::move(error);
        answer(index);
    }
    void answer(int index)
    {
        // Waiting for a count above this one, not for a fixed total, lets a test answer several
        // uploads in turn. It also works for a cancelled dictation, whose reply is still taken
        // here even though the coordinator ignores it.
        const int taken = repliesTaken;
        replies[index]->settle();
        EXPECT_TRUE(waitFor([&] { return repliesTaken > taken; }));
        settle();
    }
    static DictationResult result(QString text, bool partial = false)
    {
        DictationResult r;
        // Built before text is moved from; in the other order the raw text could lose its words.
        // The differing prefix shows which of the two texts a test receives.
        r.rawText = u"raw "_s + text;
        r.text = std::move(text);
        r.contentLossSuspected = partial;
        r.language = u"en"_s;
        return r;
    }

    // Presses, records for `seconds` and presses again; the upload is then on its way.
    void dictate(double seconds)
    {
        // Starts a recording only from idle or a finished phase. In a busy phase this press would
        // stop or be ignored, and the second one would no longer match.
        coordinator.toggle();
        settle();
        recorder.duration = seconds;
        coordinator.toggle();
        // Satisfied by any entry in replies, so it holds back for this upload only if the list was
        // empty before. A failed assertion here leaves dictate() alone; the calling test goes on.
        ASSERT_TRUE(waitFor([&] { return !replies.isEmpty(); }));
    }

    struct Insert
    {
        QString text;
        std::optional<qint32> pid;
        bool keep;
    };

    // Must stay above recorder, which takes its path during construction. Its files vanish with
    // the fixture.
    QTemporaryDir folder;
    ManualClock clock;
    InMemoryPreferences preferences;
    SequentialUuidSource uuids;
    ScriptedRecorder recorder{folder.path()};
    // Declared after the recorder, clock, preferences and id source it holds pointers to, so it is
    // destroyed before them.
    DictationCoordinator coordinator;
    QList<DictationService::Upload> uploads;
    QList<std::shared_ptr<Pending<DictationResult>>> replies;
    QList<Insert> inserts;
    QList<QPair<QString, int>> reports;
    QList<DictationRecord> stored;
    QList<DictationRecord> filed;
    bool screenLocked = false;
    DictationInsertOutcome insertOutcome = DictationInsertOutcome::paste();
    // The window in front as the coordinator sees it when it asks. Tests change it after a press
    // to prove that the target was fixed earlier.
    std::optional<DictationCoordinator::TargetApp> front =
        DictationCoordinator::TargetApp{4242, u"gnome-text-editor"_s, u"Text Editor"_s, u"/icons/te.png"_s};
    bool signedIn = true, captureBusy = false, escapeBound = false;
    const QUuid owner = QUuid::fromString(u"11111111-2222-4333-8444-555555555555");
    const QUuid someoneElse = QUuid::fromString(u"99999999-2222-4333-8444-555555555555");
    // Who is signed in when the coordinator asks. It is separate from signedIn and from
    // accountChanged(), which is told the new user directly, so a test sets each one that matters
    // to it.
    std::optional<QUuid> user = owner;
    bool sessionMissing = false;
    int sessionChecks = 0;
    int warmUps = 0, hudShows = 0, hudHides = 0, sounds = 0, marks = 0, repliesTaken = 0;
};

TEST_F(DictationCoordinatorTest, OnlyRunningPhasesAreBusy)
{
    // Lists the finished phases beside idle, because a press in any of them may start a new
    // dictation, while a busy phase blocks a remote one from being pasted.
    const struct
    {
        Phase phase;
        bool busy;
    } cases[] = {{Phase::success, false}, {Phase::copiedFallback, false}, {Phase::error, false}, {Phase::idle, false},
                 {Phase::listening, true}, {Phase::transcribing, true}, {Phase::inserting, true}};
    for (const auto &c : cases)
        EXPECT_EQ(DictationCoordinator::isBusy(c.phase), c.busy) << int(c.phase);
    EXPECT_EQ(DictationCoordinator::messageFor(Failure::micDenied),
              u"Microphone access denied — enable it in your sound settings."_s);
}

TEST_F(DictationCoordinatorTest, ADictationRunsFromPressToPasteWithEscapeBoundUntilTheReply)
{
    coordinator.toggle();
    EXPECT_EQ(coordinator.phase(), Phase::listening);
    EXPECT_TRUE(escapeBound);
    EXPECT_EQ(hudShows, 1);
    EXPECT_EQ(warmUps, 1);
    EXPECT_EQ(coordinator.targetApp(), front) << "taken at the press";
    settle();
    EXPECT_EQ(sounds, 1);
    // Another window comes to the front while recording. The upload and the insert must still name
    // the editor with pid 4242.
    front = DictationCoordinator::TargetApp{99, u"firefox"_s, u"Firefox"_s, {}};
    // Picked to tell cutting from rounding: 2345.6 ms must become 2345, where rounding would give
    // 2346.
    recorder.duration = 2.3456;
    coordinator.toggle();
    EXPECT_EQ(coordinator.phase(), Phase::transcribing);
    EXPECT_TRUE(escapeBound) << "Escape still cancels while the words are on their way";
    ASSERT_TRUE(waitFor([&] { return !replies.isEmpty(); }));
    const QString recording = recorder.file;
    EXPECT_EQ(uploads[0].durationMs, 2345);
    EXPECT_EQ(uploads[0].appBundleId, u"gnome-text-editor"_s);
    EXPECT_EQ(uploads[0].appName, u"Text Editor"_s);
    EXPECT_TRUE(uploads[0].smartFormatting);
    EXPECT_EQ(uploads[0].dictationKey, coordinator.currentDictationKey());

    // Longer than the preview on purpose. All 200 characters are inserted and stored, but the
    // preview and the reported count both stop at 60.
    const QString text = QString(200, u'x');
    reply(0, result(text));
    EXPECT_FALSE(escapeBound);
    ASSERT_EQ(inserts.size(), 1);
    EXPECT_EQ(inserts[0].text, text);
    EXPECT_EQ(inserts[0].pid, 4242);
    EXPECT_FALSE(inserts[0].keep);
    EXPECT_EQ(coordinator.phase(), Phase::success);
    EXPECT_EQ(coordinator.preview(), QString(60, u'x'));
    EXPECT_EQ(reports, (QList<QPair<QString, int>>{{u"inserted"_s, 60}}));
    EXPECT_EQ(marks, 1);
    EXPECT_FALSE(QFile::exists(recording)) << "a transcribed recording is deleted";
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].cleanedText, text);
    // Derived from the cut milliseconds, 2345 / 1000, not from the recorder's 2.3456.
    EXPECT_EQ(stored[0].durationSeconds, 2.345);
    EXPECT_EQ(stored[0].appName, u"Text Editor"_s);

    // Checks both sides of the limit: the success is still shown at 1199 ms and gone at 1200 ms.
    clock.advance(1199ms);
    EXPECT_EQ(coordinator.phase(), Phase::success);
    clock.advance(1ms);
    EXPECT_EQ(coordinator.phase(), Phase::idle);
    EXPECT_EQ(hudHides, 1);
    EXPECT_FALSE(coordinator.targetApp());
}

// A press before the installed programs were read: its target is named by its class, then by its program.
TEST_F(DictationCoordinatorTest, AProgramNamedAfterThePressNamesTheTargetAndItsRecord)
{
    using Target = DictationCoordinator::TargetApp;
    front = Target{4242, u"gnome-text-editor"_s, u"gnome-text-editor"_s, {}};
    coordinator.toggle();
    // Created after the press, so the signal for the press itself is not counted.
    QSignalSpy told(&coordinator, &DictationCoordinator::targetAppChanged);
    const Target named{4242, u"gnome-text-editor"_s, u"Text Editor"_s, u"/icons/editor.png"_s};
    // A name is taken only when process id and class both match the target of the press. The rows
    // build on each other: the last one repeats an accepted name and must not signal again.
    const struct
    {
        const char *what;
        Target named;
        bool taken;
    } cases[] = {
        {"another process", Target{99, u"gnome-text-editor"_s, u"Text Editor"_s, u"/icons/editor.png"_s}, false},
        {"another class of the process", Target{4242, u"xterm"_s, u"XTerm"_s, u"/icons/xterm.png"_s}, false},
        {"its program", named, true},
        {"its program again", named, false},
    };
    for (const auto &c : cases) {
        const qsizetype before = told.size();
        coordinator.nameTargetApp(c.named);
        EXPECT_EQ(told.size() - before, c.taken ? 1 : 0) << c.what;
        // A refused name leaves the target as it was: the one from the press until the third row
        // is taken, and the named one after that.
        EXPECT_EQ(coordinator.targetApp(), c.taken ? c.named : (told.size() ? named : front)) << c.what;
    }
    EXPECT_EQ(coordinator.targetIconPath(), u"/icons/editor.png"_s);

    recorder.duration = 2;
    coordinator.toggle();
    ASSERT_TRUE(waitFor([&] { return !replies.isEmpty(); }));
    EXPECT_EQ(uploads[0].appName, u"Text Editor"_s);
    reply(0, result(u"hello"_s));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].appName, u"Text Editor"_s);
    EXPECT_EQ(stored[0].appBundleId, u"gnome-text-editor"_s);
    // Lets the success run out, because the last check needs a coordinator with no dictation at
    // all.
    clock.advance(1200ms);
    ASSERT_EQ(coordinator.phase(), Phase::idle);
    coordinator.nameTargetApp(named);
    EXPECT_FALSE(coordinator.targetApp()) << "no dictation, no target to name";
}

TEST_F(DictationCoordinatorTest, ARecordingUnderSevenTenthsOfASecondIsDiscarded)
{
    coordinator.toggle();
    settle();
    // Just below the limit. The recorder is cancelled, not stopped, and nothing is uploaded or
    // reported; 0.7 further down is the first length that goes through.
    recorder.duration = 0.69;
    coordinator.toggle();
    settle();
    EXPECT_EQ(coordinator.phase(), Phase::idle);
    EXPECT_EQ(recorder.cancels, 1);
    EXPECT_EQ(recorder.stops, 0);
    EXPECT_TRUE(uploads.isEmpty());
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_FALSE(escapeBound);

    dictate(0.7);
    // The discarded recording left no upload behind, so the second dictation is at index 0.
    EXPECT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].durationMs, 700);
}

TEST_F(DictationCoordinatorTest, ThreeTogglesWithTheFirstStartPendingRecordOnce)
{
    // Keeps the first start open across all three presses, which is the only way they can overlap
    // it.
    recorder.startsSettleAtOnce = false;
    coordinator.toggle();
    coordinator.toggle(); // 0 s recorded: a cancel
    EXPECT_EQ(coordinator.phase(), Phase::idle);
    coordinator.toggle();
    EXPECT_EQ(coordinator.phase(), Phase::listening);
    settle();
    EXPECT_EQ(recorder.starts, 1) << "the third start waits for the first";
    // The first start now writes its file, after the cancel that was meant for it. That cancel
    // found no file name yet, so it takes the second one to delete the recording.
    recorder.settleStart(0);
    ASSERT_TRUE(waitFor([&] { return recorder.starts == 2; }));
    EXPECT_EQ(recorder.cancels, 2) << "the cancel, then the first start finding a newer press";
    // Index 1 is the start for the third press, which reached the recorder only once the first had
    // ended.
    recorder.settleStart(1);
    settle();
    EXPECT_EQ(recorder.maxActiveStarts, 1);
    EXPECT_EQ(sounds, 1) << "only the recording that is used starts with the sound";
    EXPECT_EQ(coordinator.phase(), Phase::listening);
}

TEST_F(DictationCoordinatorTest, PressesWhileBusyDoNothingAndAFinishedPhaseStartsAgainAtOnce)
{
    dictate(3);
    coordinator.toggle();
    EXPECT_EQ(coordinator.phase(), Phase::transcribing);
    reply(0, result(u"hi"_s));
    EXPECT_EQ(coordinator.phase(), Phase::success);
    coordinator.toggle();
    EXPECT_EQ(coordinator.phase(), Phase::listening);
    // Goes past the 1200 ms after which the earlier success would have been dismissed. A timer
    // left running would end the new dictation here.
    clock.advance(2s);
    EXPECT_EQ(coordinator.phase(), Phase::listening) << "the pending dismissal was stopped";
}

TEST_F(DictationCoordinatorTest, ALateReplyAfterCancelChangesNothing)
{
    dictate(2);
    const QString recording = recorder.file;
    coordinator.cancel();
    EXPECT_EQ(coordinator.phase(), Phase::idle);
    EXPECT_FALSE(escapeBound);
    EXPECT_FALSE(QFile::exists(recording));
    // The cancelled upload is still answered, so this goes through the coordinator's own check
    // that the dictation is no longer current.
    reply(0, result(u"too late"_s));
    EXPECT_EQ(coordinator.phase(), Phase::idle);
    EXPECT_TRUE(inserts.isEmpty());
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_TRUE(reports.isEmpty());

    dictate(2);
    coordinator.cancel();
    // Index 1, because the first dictation's reply is still in the list.
    fail(1, std::make_exception_ptr(DictationError::network()));
    EXPECT_EQ(coordinator.phase(), Phase::idle);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(DictationCoordinatorTest, OutcomesReportAndStayForTheirTime)
{
    // Each row gives the answer, then the phase, the reported outcome with its count, the time on
    // screen and the message. For the partial row the count is the text's length, \"Hello there\"
    // = 11; fallbacks and errors report 0.
    const struct
    {
        const char *name;
        std::function<void(DictationCoordinatorTest &)> answer;
        Phase phase;
        QString outcome;
        int count;
        std::chrono::milliseconds shown;
        QString message;
    } cases[] = {
        {"partial", [](auto &t) { t.reply(0, result(u"Hello there"_s, true)); }, Phase::success, u"inserted_partial"_s, 11, 6s, {}},
        {"clipboard only", [](auto &t) {
             t.insertOutcome = DictationInsertOutcome::copyOnly(DictationFallbackReason::byPreference);
             t.reply(0, result(u"Hello"_s));
         }, Phase::copiedFallback, u"copied_byPreference"_s, 0, 4s, {}},
        {"nothing heard", [](auto &t) { t.reply(0, result(QString())); }, Phase::error, u"error"_s, 0, 6s, u"Didn't catch anything."_s},
        {"network", [](auto &t) { t.fail(0, std::make_exception_ptr(DictationError::network())); }, Phase::error, u"error"_s, 0, 10s,
         u"Couldn't reach the transcription service."_s},
        {"server", [](auto &t) { t.fail(0, std::make_exception_ptr(DictationError::server(u"Whisper is down"_s))); }, Phase::error,
         u"error"_s, 0, 10s, u"Whisper is down"_s},
        {"signed out meanwhile", [](auto &t) { t.fail(0, std::make_exception_ptr(DictationError::notAuthenticated())); },
         Phase::error, u"error"_s, 0, 10s, u"Sign in to Tuvo Cortivane to dictate."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Makes this row's upload index 0, which the answers in the table count on, and lets
        // dictate() wait for it.
        replies.clear();
        reports.clear();
        // The clipboard row changes this, and without the reset the rows after it would inherit
        // the fallback.
        insertOutcome = DictationInsertOutcome::paste();
        dictate(1.5);
        c.answer(*this);
        EXPECT_EQ(coordinator.phase(), c.phase);
        EXPECT_EQ(reports, (QList<QPair<QString, int>>{{c.outcome, c.count}}));
        EXPECT_EQ(coordinator.failureMessage(), c.message);
        EXPECT_FALSE(escapeBound);
        // One millisecond short of the limit first, then the last one, so a time that is too short
        // fails as well as one that is too long.
        clock.advance(c.shown - 1ms);
        EXPECT_EQ(coordinator.phase(), c.phase);
        clock.advance(1ms);
        EXPECT_EQ(coordinator.phase(), Phase::idle);
    }
    // The fallback came in an earlier row; its reason must not outlast the dictations that
    // followed.
    EXPECT_EQ(coordinator.fallbackReasonText(), QString());
}

TEST_F(DictationCoordinatorTest, RefusedStartsSayWhy)
{
    signedIn = false;
    coordinator.toggle();
    EXPECT_EQ(coordinator.failure(), Failure::notSignedIn);
    EXPECT_EQ(recorder.starts, 0);
    EXPECT_FALSE(escapeBound);
    signedIn = true;
    captureBusy = true;
    // Pressed while the first error is still on show, so an error phase does not stand in the way
    // of a new attempt.
    coordinator.toggle();
    EXPECT_EQ(coordinator.failureMessage(), u"Finish your voice entry first."_s);
    captureBusy = false;

    recorder.startsSettleAtOnce = false;
    coordinator.toggle();
    EXPECT_TRUE(escapeBound);
    // Index 0, since the two refusals before it never reached the recorder. Escape was bound at
    // the press and must be let go once the start is refused.
    recorder.settleStart(0, std::make_exception_ptr(PermissionDenied()));
    ASSERT_TRUE(waitFor([&] { return coordinator.phase() == Phase::error; }));
    EXPECT_EQ(coordinator.failure(), Failure::micDenied);
    EXPECT_FALSE(escapeBound);
    clock.advance(6s);
    EXPECT_EQ(coordinator.phase(), Phase::idle);

    // A stop that fails leaves Escape bound until the error is dismissed.
    recorder.startsSettleAtOnce = true;
    recorder.stopError = true;
    coordinator.toggle();
    settle();
    recorder.duration = 4;
    coordinator.toggle();
    ASSERT_TRUE(waitFor([&] { return coordinator.phase() == Phase::error; }));
    EXPECT_EQ(coordinator.failureMessage(), u"The microphone stopped supplying audio."_s);
    EXPECT_TRUE(escapeBound);
    coordinator.cancel();
    EXPECT_EQ(coordinator.phase(), Phase::idle);
    EXPECT_FALSE(escapeBound);
}

TEST_F(DictationCoordinatorTest, TheTrySinkTakesTheTextAndNoFrontWindowMeansNoTarget)
{
    QString sunk;
    // Holds a reference to the local sunk, so it must be cleared before the test body ends;
    // clearing it also sends the next dictation back to insertion.
    coordinator.trialSink = [&](const QString &text) { sunk = text; };
    dictate(2);
    reply(0, result(u"Try me"_s));
    EXPECT_EQ(sunk, u"Try me"_s);
    EXPECT_TRUE(inserts.isEmpty());
    EXPECT_EQ(coordinator.phase(), Phase::success);
    EXPECT_EQ(stored.size(), 1) << "the record is kept as for any dictation";
    coordinator.trialSink = nullptr;

    // No window in front and formatting off.
    clock.advance(2s);
    front.reset();
    preferences.setBool(u"dictationSmartFormatting"_s, false);
    // Needed for reply(0, ...) to mean the second dictation. uploads keeps both, which is why the
    // checks use last().
    replies.clear();
    dictate(2);
    EXPECT_FALSE(uploads.last().appName) << "no window in front: no target";
    EXPECT_FALSE(uploads.last().smartFormatting);
    reply(0, result(u"Done"_s));
    EXPECT_EQ(inserts.last().pid, std::nullopt);
    EXPECT_EQ(stored.last().appName, std::nullopt);
}

TEST_F(DictationCoordinatorTest, AListeningDictationStopsItselfAfterFiveMinutes)
{
    coordinator.toggle();
    settle();
    // The fake's length does not follow the clock, so it is set to match the 300 s before the
    // limit is reached. The upload then reads 300 * 1000 = 300000 ms.
    recorder.duration = 300;
    clock.advance(299s);
    EXPECT_EQ(coordinator.phase(), Phase::listening);
    clock.advance(1s);
    EXPECT_EQ(coordinator.phase(), Phase::transcribing);
    ASSERT_TRUE(waitFor([&] { return !uploads.isEmpty(); }));
    EXPECT_EQ(uploads[0].durationMs, 300000);
}

TEST_F(DictationCoordinatorTest, TheIslandHandlingDictationHidesTheHudOnly)
{
    // Only the HUD is held back. Phases, insertion and the report run as usual.
    coordinator.widgetIsHandlingDictationUI = true;
    dictate(2);
    reply(0, result(u"Hi"_s));
    EXPECT_EQ(hudShows, 0);
    EXPECT_EQ(coordinator.phase(), Phase::success);
    EXPECT_EQ(reports.size(), 1);
}

// A failed transcription keeps the words for a retry; a kept dictation never crosses accounts.
class RetainedDictationTest : public DictationCoordinatorTest
{
public:
    // One fixed name, not one per recording, so at most one failed dictation can be on disk.
    QString keptFile() const { return folder.filePath(u"last-failed.m4a"_s); }
    // Dictates and fails the upload with `error`.
    void failWith(const DictationError &error)
    {
        dictate(1.5);
        // Answers the newest upload, so it also works in tests that have dictated before without
        // clearing replies.
        fail(int(replies.size()) - 1, std::make_exception_ptr(error));
    }
};

TEST_F(RetainedDictationTest, ANetworkFailureOffersRetryAtOnceAndARetrySendsTheSameRecording)
{
    failWith(DictationError::network());
    const QString first = recorder.file;
    ASSERT_TRUE(coordinator.retainedFailure());
    const auto &kept = *coordinator.retainedFailure();
    EXPECT_EQ(kept.audioFile, keptFile());
    EXPECT_FALSE(QFile::exists(first)) << "moved, not copied";
    // The mask 0x0077 covers the group and other bits of QFileDevice's permissions; none of them
    // may be set.
    EXPECT_EQ(QFile(keptFile()).permissions() & 0x0077, QFileDevice::Permissions()) << "only the user may read it";
    EXPECT_EQ(kept.owner, owner);
    EXPECT_FALSE(kept.awaitsSignIn);
    EXPECT_TRUE(coordinator.offersRetry());
    // A network failure says nothing about the sign-in, so no session check is made. A refusal for
    // lack of authentication makes one.
    EXPECT_EQ(sessionChecks, 0);

    clock.advance(10s); // the error is gone, the recording is not
    coordinator.retry();
    EXPECT_EQ(coordinator.phase(), Phase::transcribing);
    EXPECT_EQ(coordinator.targetApp(), front) << "the retry goes where the dictation was meant to go";
    ASSERT_TRUE(waitFor([&] { return replies.size() == 2; }));
    EXPECT_EQ(uploads[1].audioFile, keptFile());
    // The retry is the same dictation, so it keeps its key and its length, 1.5 s = 1500 ms, and
    // does not read the recorder again.
    EXPECT_EQ(uploads[1].dictationKey, uploads[0].dictationKey);
    EXPECT_EQ(uploads[1].durationMs, 1500);

    // Failing again: the file is not moved onto itself, and the first owner stays.
    user = someoneElse;
    fail(1, std::make_exception_ptr(DictationError::server(u"Whisper is down"_s)));
    EXPECT_TRUE(QFile::exists(keptFile()));
    EXPECT_EQ(coordinator.retainedFailure()->owner, owner);
    EXPECT_EQ(coordinator.failureMessage(), u"Whisper is down"_s);

    user = owner;
    coordinator.retry();
    ASSERT_TRUE(waitFor([&] { return replies.size() == 3; }));
    reply(2, result(u"Saved words"_s));
    EXPECT_EQ(coordinator.phase(), Phase::success);
    EXPECT_FALSE(coordinator.retainedFailure());
    EXPECT_FALSE(QFile::exists(keptFile()));
    EXPECT_EQ(inserts.last().text, u"Saved words"_s);
}

// The disk cut the file short: the whole recording goes from memory, and a failed upload keeps it there for
// the retry (the full disk cannot take it as "last-failed.m4a").
TEST_F(RetainedDictationTest, ARecordingTheDiskRefusedIsSentAndRetainedFromMemory)
{
    LogCapture log;
    coordinator.toggle();
    settle();
    recorder.duration = 2.0;
    // With these bytes present the upload carries them as audio, although the fake recorder has
    // written its file as well.
    recorder.heldInMemory = QByteArrayLiteral("the whole recording");
    coordinator.toggle();
    ASSERT_TRUE(waitFor([&] { return !replies.isEmpty(); }));
    EXPECT_EQ(uploads[0].audio, QByteArrayLiteral("the whole recording"));
    fail(0, std::make_exception_ptr(DictationError::network()));
    ASSERT_TRUE(coordinator.retainedFailure());
    EXPECT_EQ(coordinator.retainedFailure()->audio, QByteArrayLiteral("the whole recording"));
    EXPECT_TRUE(log.contains(u"the failed dictation is kept in memory only"_s));
    EXPECT_TRUE(coordinator.offersRetry());

    // With the audio in memory the offer does not depend on the file. A recording kept only as a
    // file loses its offer when that file goes.
    QFile::remove(keptFile()); // what the disk held of it is no matter
    EXPECT_TRUE(coordinator.offersRetry());
    clock.advance(10s);
    coordinator.retry();
    ASSERT_TRUE(waitFor([&] { return replies.size() == 2; }));
    EXPECT_EQ(uploads[1].audio, QByteArrayLiteral("the whole recording"));
    reply(1, result(u"Words kept in memory"_s));
    EXPECT_EQ(coordinator.phase(), Phase::success);
    EXPECT_EQ(inserts.last().text, u"Words kept in memory"_s);
    EXPECT_FALSE(coordinator.retainedFailure());

    dictate(1.0);
    EXPECT_TRUE(uploads[2].audio.isEmpty()) << "the next dictation's file had room";
}

TEST_F(RetainedDictationTest, AnExpiredSignInWaitsForItsOwner)
{
    // Makes the session check that follows a refused upload report that the session is gone, which
    // is what sets awaitsSignIn.
    sessionMissing = true;
    failWith(DictationError::notAuthenticated());
    EXPECT_EQ(coordinator.failureMessage(), u"Sign in to Tuvo Cortivane to dictate."_s);
    EXPECT_EQ(sessionChecks, 1);
    ASSERT_TRUE(coordinator.retainedFailure());
    EXPECT_TRUE(coordinator.retainedFailure()->awaitsSignIn);
    EXPECT_FALSE(coordinator.offersRetry()) << "the session is gone: no Retry";
    coordinator.retry();
    EXPECT_EQ(replies.size(), 1) << "a retry before the sign-in sends nothing";

    clock.advance(10s);
    // A recording that awaits its owner's sign-in survives a sign-out. One kept for an ordinary
    // retry is deleted by it.
    coordinator.accountChanged(std::nullopt); // signs out
    EXPECT_TRUE(QFile::exists(keptFile()));
    coordinator.accountChanged(owner); // and back in
    EXPECT_TRUE(coordinator.offersRetry());
    EXPECT_EQ(coordinator.phase(), Phase::error);
    EXPECT_EQ(coordinator.failureMessage(), u"Your last dictation is saved."_s);
    EXPECT_EQ(reports.size(), 1) << "the offer is not reported";
    // The offer stays for 20 s, twice as long as the failure that led to it.
    clock.advance(20s - 1ms);
    EXPECT_EQ(coordinator.phase(), Phase::error);
    clock.advance(1ms);
    EXPECT_EQ(coordinator.phase(), Phase::idle);
}

TEST_F(RetainedDictationTest, ARefusalWithALiveSessionOffersRetryAtOnce)
{
    sessionMissing = false; // the session check says valid (or could not tell)
    failWith(DictationError::notAuthenticated());
    // The offer depends on the answer of an asynchronous session check, so it is waited for and
    // not read at once.
    EXPECT_TRUE(waitFor([&] { return coordinator.offersRetry(); }));
    EXPECT_EQ(coordinator.failureMessage(), u"Sign in to Tuvo Cortivane to dictate."_s);
}

TEST_F(RetainedDictationTest, AccountChangesDeleteWhatIsNotTheirs)
{
    // Each row fails a dictation as failedAs and then switches to next. A recording survives only
    // for the user it failed under; one that failed with nobody signed in matches no account, so
    // even the first sign-in deletes it.
    const struct
    {
        const char *name;
        DictationError error;
        std::optional<QUuid> failedAs;
        std::optional<QUuid> next;
        bool survives;
    } cases[] = {
        {"awaiting sign-in, another account", DictationError::notAuthenticated(), owner, someoneElse, false},
        {"for retry, signed out", DictationError::network(), owner, std::nullopt, false},
        {"for retry, another account", DictationError::fileTooLarge(), owner, someoneElse, false},
        {"failed while nobody was signed in, anyone signs in", DictationError::network(), std::nullopt, owner, false},
        {"for retry, the owner again", DictationError::server(u"x"_s), owner, owner, true},
    };
    // Affects only the first row, as the other errors do not ask about the session.
    sessionMissing = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        replies.clear();
        user = c.failedAs;
        failWith(c.error);
        ASSERT_TRUE(QFile::exists(keptFile()));
        coordinator.accountChanged(c.next);
        EXPECT_EQ(QFile::exists(keptFile()), c.survives);
        EXPECT_EQ(coordinator.retainedFailure().has_value(), c.survives);
        // Clears the error still on show, so the next row starts from idle.
        coordinator.cancel();
    }
}

TEST_F(RetainedDictationTest, TheOwnerBackWhileListeningChangesNoPhase)
{
    sessionMissing = true;
    failWith(DictationError::notAuthenticated());
    // The new press does not discard the kept recording, which is why it can still be offered
    // below.
    coordinator.toggle();
    ASSERT_EQ(coordinator.phase(), Phase::listening);
    // Without a dictation running, the owner's return would switch to the error phase to show the
    // offer. Doing that here would break off the recording.
    coordinator.accountChanged(owner);
    EXPECT_EQ(coordinator.phase(), Phase::listening);
    EXPECT_TRUE(coordinator.offersRetry());
}

TEST_F(RetainedDictationTest, OtherFailuresKeepNothingAndASuccessEndsAKeptOne)
{
    // An empty recording would fail again in the same way, so it is deleted instead of being kept.
    failWith(DictationError::other(u"The recording is empty."_s));
    EXPECT_FALSE(coordinator.retainedFailure());
    EXPECT_FALSE(QFile::exists(recorder.file));

    failWith(DictationError::network());
    ASSERT_TRUE(QFile::exists(keptFile()));
    clock.advance(10s);
    dictate(2);
    reply(int(replies.size()) - 1, result(u"A new one"_s));
    EXPECT_FALSE(coordinator.retainedFailure());
    EXPECT_FALSE(QFile::exists(keptFile())) << "any dictation that gets through ends a kept one";
}

TEST_F(RetainedDictationTest, AKeptRecordingWhoseFileIsGoneIsDroppedNotOffered)
{
    failWith(DictationError::network());
    // Removed behind the coordinator's back, so it can learn of the loss only by looking at the
    // disk.
    ASSERT_TRUE(QFile::remove(keptFile()));
    EXPECT_FALSE(coordinator.offersRetry());
    coordinator.retry();
    EXPECT_EQ(replies.size(), 1) << "nothing is sent";
    // Still the error of the failed upload, since the clock has not moved; the refused retry
    // starts nothing.
    EXPECT_EQ(coordinator.phase(), Phase::error);
    EXPECT_FALSE(coordinator.retainedFailure());

    sessionMissing = true;
    failWith(DictationError::notAuthenticated());
    // Lets the error time out first, so the idle phase checked below shows that the sign-in itself
    // raised no offer.
    clock.advance(10s);
    ASSERT_TRUE(QFile::remove(keptFile()));
    coordinator.accountChanged(owner);
    EXPECT_EQ(coordinator.phase(), Phase::idle) << "no \"saved\" offer for words that are gone";
    EXPECT_FALSE(coordinator.retainedFailure());
}

TEST_F(RetainedDictationTest, NothingIsLeftAfterARestart)
{
    failWith(DictationError::network());
    ASSERT_TRUE(QFile::exists(keptFile()));
    DictationCoordinator next; // the next run
    DictationCoordinator::Services services;
    // The folder is the only service set, so configure() has to manage its clean-up without a
    // recorder, a clock or callbacks.
    services.dictationFolder = folder.path();
    next.configure(std::move(services));
    EXPECT_FALSE(QFile::exists(keptFile()));
    EXPECT_FALSE(next.retainedFailure());
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

class RemoteIngestTest : public DictationCoordinatorTest
{
public:
    // Builds a record as it would come from the watch. n becomes the last twelve digits of the id,
    // padded with zeros, so equal numbers give equal ids and 201 ends in 000000000201.
    DictationRecord watchRecord(QString text, int secondsOld, int n = 1)
    {
        DictationRecord record;
        record.id = QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
        record.cleanedText = std::move(text);
        // Counted back from the manual clock, which stands still during a test, so an age of 90 s
        // is exactly 90 s.
        record.createdAt = clock.now().addSecs(-secondsOld);
        record.source = u"watch"_s;
        return record;
    }
    const DictationCoordinator::TargetApp terminal{77, u"kitty"_s, u"kitty"_s, {}};
    const DictationCoordinator::TargetApp editor{4242, u"gnome-text-editor"_s, u"Text Editor"_s, {}};
};

TEST_F(RemoteIngestTest, TheFrontWindowLockAndBusyPhaseDecideWhatHappens)
{
    // The rows fix the order of the checks as well as their results: empty text is dropped before
    // the busy phase counts, and busy is named before a locked screen. Both terminal texts are
    // five characters long, so only the line break in \"ls\\nrm\" separates them. An age of 90 s
    // is still inserted and 91 s is stale.
    const struct
    {
        const char *name;
        QString text;
        int age;
        bool locked;
        bool busy;
        bool terminalInFront;
        bool noFront;
        QString line;
        bool pasted;
        bool filed;
    } cases[] = {
        {"empty beats busy", u""_s, 0, true, true, false, false, u"drop — len=0 age=0s target=gnome-text-editor"_s, false, false},
        {"busy beats locked", u"hi"_s, 0, true, true, false, false,
         u"fileOnly(dictationInProgress) — len=2 age=0s target=gnome-text-editor"_s, false, true},
        {"locked", u"hi"_s, 0, true, false, false, false, u"fileOnly(screenLocked) — len=2 age=0s target=gnome-text-editor"_s,
         false, true},
        {"two lines into a terminal", u"ls\nrm"_s, 3, false, false, true, false,
         u"fileOnly(unsafeForTarget) — len=5 age=3s target=kitty"_s, false, true},
        {"one line into a terminal", u"ls -l"_s, 3, false, false, true, false, u"insert — len=5 age=3s target=kitty"_s, true, true},
        {"91 s old", u"late"_s, 91, false, false, false, false, u"fileOnly(stale) — len=4 age=91s target=gnome-text-editor"_s,
         false, true},
        {"90 s old", u"late"_s, 90, false, false, false, false, u"insert — len=4 age=90s target=gnome-text-editor"_s, true, true},
        {"no front window", u"hello"_s, 1, false, false, false, true, u"insert — len=5 age=1s target=none"_s, true, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the phase directly, with no recording behind it, and also wipes the success left by
        // the previous row.
        coordinator.setPhase(c.busy ? Phase::listening : Phase::idle);
        screenLocked = c.locked;
        front = c.noFront ? std::nullopt : c.terminalInFront ? std::optional(terminal) : std::optional(editor);
        inserts.clear();
        filed.clear();
        reports.clear();
        // New for each row, so exactly one ingest line is expected every time.
        LogCapture log;
        // A fresh number gives each row its own id; a repeated one would be ignored as already
        // handled.
        coordinator.ingestRemote(watchRecord(c.text, c.age, ++n));
        settle();
        EXPECT_EQ(log.lines().filter(u"[ingest]"_s), QStringList{u"⌚️ [ingest] "_s + c.line});
        EXPECT_EQ(filed.size(), c.filed ? 1 : 0);
        EXPECT_TRUE(stored.isEmpty()) << "a watch dictation never enters the local history";
        ASSERT_EQ(inserts.size(), c.pasted ? 1 : 0);
        if (c.pasted) {
            EXPECT_EQ(inserts[0].text, c.text);
            // The pid comes from the window in front on arrival, as a remote dictation has no
            // press to take a target from.
            EXPECT_EQ(inserts[0].pid, c.noFront ? std::nullopt : std::optional(front->pid));
            EXPECT_FALSE(inserts[0].keep);
            EXPECT_EQ(coordinator.phase(), Phase::success);
            EXPECT_EQ(coordinator.targetApp(), front);
            EXPECT_EQ(reports, (QList<QPair<QString, int>>{{u"inserted"_s, int(c.text.size())}}));
        } else {
            EXPECT_EQ(coordinator.phase(), c.busy ? Phase::listening : Phase::idle) << "only filing leaves the phase alone";
        }
    }
}

TEST_F(RemoteIngestTest, AContentLossIsNeverReportedAndACopyFallbackSaysWhy)
{
    insertOutcome = DictationInsertOutcome::copyOnly(DictationFallbackReason::noAccessibility);
    coordinator.ingestRemote(watchRecord(u"hello"_s, 0));
    settle();
    EXPECT_EQ(coordinator.phase(), Phase::copiedFallback);
    EXPECT_EQ(coordinator.fallbackReason(), DictationFallbackReason::noAccessibility);
    // The text arrives finished, so the local microphone must stay untouched.
    EXPECT_EQ(recorder.starts, 0);
}

TEST_F(RemoteIngestTest, EachIdIsHandledOnceAndTheOldestOf201IsForgotten)
{
    coordinator.ingestRemote(watchRecord(u"once"_s, 0, 1));
    settle();
    // Starts after the first delivery, so any ingest line in it would come from the repeat.
    LogCapture log;
    coordinator.ingestRemote(watchRecord(u"once"_s, 0, 1));
    settle();
    EXPECT_TRUE(log.lines().filter(u"[ingest]"_s).isEmpty());
    EXPECT_EQ(inserts.size(), 1);

    // Id 1 is remembered from the delivery above, so adding 2 to 200 fills the memory to exactly
    // 200.
    for (int n = 2; n <= 200; ++n)
        EXPECT_TRUE(coordinator.rememberRemoteID(watchRecord({}, 0, n).id));
    EXPECT_EQ(coordinator.handledRemoteOrder().size(), 200);
    // Asking for a known id does not renew it: id 1 is refused here, yet it is still the oldest
    // and is the one that 201 pushes out.
    EXPECT_FALSE(coordinator.rememberRemoteID(watchRecord({}, 0, 1).id));
    EXPECT_TRUE(coordinator.rememberRemoteID(watchRecord({}, 0, 201).id));
    EXPECT_EQ(coordinator.handledRemoteOrder().size(), 200);
    // With 1 gone, 2 is now the oldest, and the size has stayed at 200.
    EXPECT_EQ(coordinator.handledRemoteOrder().first(), watchRecord({}, 0, 2).id);
    EXPECT_TRUE(coordinator.rememberRemoteID(watchRecord({}, 0, 1).id)) << "the evicted id counts as new again";
}

} // namespace
} // namespace quorvel::test
