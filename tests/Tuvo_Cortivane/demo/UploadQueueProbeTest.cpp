// The upload-queue probe in virtual time: its run and report, the scripted backend and queue builder, the
// fixture recordings, the two queue sections over the real store, uploader and queue, and the quick-note
// beat's report.
#include "ManualClock.h"
#include "TaskRunner.h"
#include "TempFolderTest.h"

#include "UploadQueueProbe.h"
#include "UploadQueueProbeFixtures.h"
#include "UploadQueueProbeRecordings.h"
#include "UploadQueueProbeSections.h"

#include "MacVoiceRecorder.h"
#include "MeetingCaptureEngine.h"
#include "audio/AudioFileReader.h"
#include "capture/CaptureMetadata.h"
#include "capture/CaptureUploadFailure.h"
#include "capture/AudioContainerCheck.h"
#include "capture/PendingCaptureStore.h"
#include "gateway/VoiceEntryUploadError.h"
#include "support/QuorvelError.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QTimeZone>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace quorvel;
using namespace quorvel::test;
using namespace quorvel::UploadQueueProbe;
using namespace Qt::StringLiterals;

namespace {

// Turns the loop until no worker of the global pool runs (the store's disk steps) and what the last one answered
// is handled: the disk takes no time on the clock a section reads.
void waitForWorkers()
{
    // Counts real time, not the test's clock, because it guards against a worker that hangs. When
    // the ceiling is reached the function simply returns; the callers find out through their own
    // limits whether the task ended.
    QElapsedTimer ceiling;
    ceiling.start();
    const auto busy = [] { return QThreadPool::globalInstance()->activeThreadCount() > 0; };
    for (;;) {
        // Handling events comes first, as a handler may be what starts the next worker. Asking the
        // pool before that could find it idle while work is about to be queued.
        QCoreApplication::processEvents();
        if (!busy()) {
            // A worker's answer can still be sitting in the event queue when the pool turns idle,
            // and handling it may start another worker. So events are handled once more and the
            // pool is asked again; only idle on both sides of that counts as finished.
            QCoreApplication::processEvents();
            if (!busy())
                return;
        }
        if (ceiling.elapsed() > 60000)
            return;
        // WaitForMoreEvents blocks until some event comes, and a busy worker need not send one.
        // The 5 ms timer makes sure that the loop wakes up and can look at the pool and the
        // ceiling again.
        QTimer wake;
        wake.start(5);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Runs a task while virtual time moves on in 10 ms steps, as the real clock would under it.
template<typename T>
T runInVirtualTime(ManualClock &clock, QCoro::Task<T> task)
{
    // Shared between this function and the tracking coroutine, which reports through it whether
    // the task has ended and with which exception. The loop below reads only this, never the task
    // itself.
    auto outcome = std::make_shared<TaskOutcome>();
    std::optional<T> result;
    // Captures nothing and takes what it needs as parameters, because parameters are kept in the
    // coroutine's frame, whereas captures belong to the lambda object. The pointer leads to the
    // local result, which is where the task's value ends up.
    auto keep = [](QCoro::Task<T> inner, std::optional<T> *into) -> QCoro::Task<> {
        into->emplace(co_await std::move(inner));
    };
    // Kept in a named variable so that the task object lives through the whole loop instead of
    // ending with this statement.
    QCoro::Task<> running = trackOutcome(keep(std::move(task), &result), outcome);
    // The limit is 100000 steps of 10 ms, that is 1000 s of virtual time. A task that sleeps 30 ms
    // needs three advances; one that waits out a back-off of about a minute needs some 6000. The
    // bound turns a task that never ends into a failed test instead of a hang.
    for (int step = 0; step < 100000 && !outcome->done; ++step) {
        // Workers are let finish before each step, otherwise virtual time would run ahead while
        // the disk is still at work and a section's time limit could expire without cause. Their
        // answers may complete the task, so done is asked again before the clock moves.
        waitForWorkers();
        if (!outcome->done)
            clock.advance(std::chrono::milliseconds(10));
    }
    // Not an ASSERT, because that macro returns without a value and this function has to return a
    // T.
    EXPECT_TRUE(outcome->done) << "the task never ended";
    // The exception is raised again here, out of the coroutine and in the caller's own frame. That
    // is what lets tests put this call into EXPECT_ANY_THROW or a try block.
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*result);
}

void runInVirtualTime(ManualClock &clock, QCoro::Task<> task)
{
    // There is no std::optional<void>, so a task without a result is wrapped into one that yields
    // true and handed to the template above. The inner call has a Task<bool> argument and
    // therefore picks the template, not this overload again.
    auto wrap = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    runInVirtualTime(clock, wrap(std::move(task)));
}

// Runs a section whose recovery measures files on a worker thread: virtual time moves on in 10 ms steps
// while something sleeps on the clock, and otherwise the loop waits for the worker's answer (with a
// generous ceiling), so files written by the section do not age while it waits.
void runWithWorkers(ManualClock &clock, QCoro::Task<> task)
{
    // Unlike runInVirtualTime(), which advances the clock in every round, this one advances it
    // only when somebody is asleep on it. That matters for sections that judge a file by its age,
    // such as the one that leaves files of the last 120 s alone.
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> running = trackOutcome(std::move(task), outcome);
    QElapsedTimer ceiling;
    ceiling.start();
    // This ceiling of 120000 ms is real time. Virtual time could not serve as the limit, since it
    // stands still while the loop waits for an answer from a worker.
    while (!outcome->done && ceiling.elapsed() < 120000) {
        waitForWorkers();
        if (outcome->done)
            break;
        // A sleeper means that the section itself wants time to pass. With none, the section is
        // waiting for something outside the clock, and moving on would only age its files.
        if (clock.pendingCount() > 0) {
            clock.advance(std::chrono::milliseconds(10));
        } else {
            // The same guard as in waitForWorkers(): without a timer the blocking call might not
            // return if no other event arrives.
            QTimer wake;
            wake.start(20);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    // Fatal here ends only this helper, so a test goes on with its own checks on the log
    // afterwards. It must stand before the error is looked at, as an unfinished task has no error
    // to raise.
    ASSERT_TRUE(outcome->done) << "the section never ended";
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

// A path monitor whose first report, soon after begin(), is the reading it was given.
class FakePathMonitor final : public NetworkStatusMonitor
{
public:
    explicit FakePathMonitor(bool satisfied)
        : m_satisfied(satisfied)
    {
    }
    void begin() override
    {
        // Emitted from the event loop and not from inside begin(), so a caller that connects to
        // the signal right after begin() still gets the report. With this object as the context,
        // the call is dropped if the monitor is destroyed first.
        QTimer::singleShot(0, this, [this] { Q_EMIT statusReported(m_satisfied); });
    }

private:
    bool m_satisfied;
};

// Stands in for the machine's network: one function gives the present reading, the other builds a
// new monitor at each call. Both capture the flag by value, so they stay valid after this function
// has returned, and the reading and the monitor's report cannot disagree.
NetworkSource fakeNetwork(bool online)
{
    return {[online] { return online; }, [online] { return std::make_unique<FakePathMonitor>(online); }};
}

// Drops the section headers, which begin with a dash and a space, and keeps PASS, FAIL and SKIP
// lines. A SKIP therefore counts in the sizes the tests compare, although the log does not count
// it as a failure.
QStringList checkLines(const QStringList &lines)
{
    QStringList checks;
    for (const QString &line : lines)
        if (!line.startsWith(u"— "_s))
            checks.append(line);
    return checks;
}

// Sections of a made-up run: each writes its letter and then the verdicts it was given.
QCoro::Task<> passingSection(QString folder, Log *log, Clock *)
{
    // The header takes its letter from the folder's name, so the expected "— A: passing" also
    // proves that the run hands each section a subfolder named after its letter.
    log->say(u"— "_s + QFileInfo(folder).fileName() + u": passing"_s);
    // Leaves a real file behind, so that the later check on the run folder's removal has a folder
    // with content to deal with. A section that wrote nothing would pass that check without any
    // clean-up.
    QDir().mkpath(folder);
    QFile(folder + u"/scratch"_s).open(QIODevice::WriteOnly);
    log->check(true, u"fine"_s);
    co_return;
}

QCoro::Task<> threeFailures(QString, Log *log, Clock *)
{
    log->say(u"— B: failing"_s);
    for (int i = 0; i < 3; ++i)
        log->check(false, u"broken %1"_s.arg(i));
    // Put after three failed checks to show that a skip leaves the sum alone: the verdict has to
    // read "3 failed", not 4.
    log->skip(u"no network here"_s);
    co_return;
}

QCoro::Task<> failsThenThrows(QString, Log *log, Clock *clock)
{
    log->say(u"— D: throws"_s);
    log->check(false, u"before the throw"_s);
    // The throw comes only after a suspension. The exception thus surfaces while the section is
    // being resumed from the clock and not during its first call, and the run has to catch it
    // through the awaited task.
    QCoro::Task<> pause = clock->sleep(std::chrono::milliseconds(30));
    co_await std::move(pause);
    throw QuorvelError(u"no room for the fixture"_s);
}

} // namespace

class UploadQueueProbeTest : public TempFolderTest
{
protected:
    // The plan gets this fixture's clock, the same one that is advanced from outside while the run
    // sleeps. With another clock the sections would never wake up.
    QStringList runPlan(Plan plan, const QString &runFolder)
    {
        return runInVirtualTime(clock, run(std::move(plan), runFolder, &clock));
    }

    // Starts at the real time because files written by the sections get their timestamps from the
    // real file system. A made-up date would make every new file look very old or as if it came
    // from the future.
    ManualClock clock{QDateTime::currentDateTimeUtc()};
};

TEST_F(UploadQueueProbeTest, RunsTheSectionsInOrderThenTheClosingOneAndSumsUp)
{
    struct Case
    {
        const char *name;
        QList<Section> sections;
        QStringList expected;
        bool closingRuns;
    };
    // In the last case section E must leave no trace, as the throw from D ends the series. The sum
    // there is 2: the check that failed before the throw and the line the run adds for the
    // exception itself.
    const Case cases[] = {
        {"all pass",
         {{u'A', &passingSection}, {u'C', &passingSection}},
         {u"— A: passing"_s, u"PASS  fine"_s, u"— C: passing"_s, u"PASS  fine"_s, u"— H: closing"_s, u"RESULT PASS"_s},
         true},
        {"three failures, a skip counting nothing",
         {{u'B', &threeFailures}},
         {u"— B: failing"_s, u"FAIL  broken 0"_s, u"FAIL  broken 1"_s, u"FAIL  broken 2"_s, u"SKIP  no network here"_s,
          u"— H: closing"_s, u"RESULT FAIL (3 failed)"_s},
         true},
        {"a throw ends the series and skips the closing section",
         {{u'A', &passingSection}, {u'D', &failsThenThrows}, {u'E', &passingSection}},
         {u"— A: passing"_s, u"PASS  fine"_s, u"— D: throws"_s, u"FAIL  before the throw"_s,
          u"FAIL  probe setup threw: no room for the fixture"_s, u"RESULT FAIL (2 failed)"_s},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool closed = false;
        Plan plan{c.sections, [&closed](Log &log) {
                      closed = true;
                      log.say(u"— H: closing"_s);
                  }};
        // The first eight characters of the names are "all pass", "three fa" and "a throw ", so
        // each case gets a folder of its own. A new case needs a name whose beginning differs from
        // these.
        const QString runFolder = pathTo(u"run-"_s + QString::fromLatin1(c.name).left(8));
        EXPECT_EQ(runPlan(std::move(plan), runFolder), c.expected);
        EXPECT_EQ(closed, c.closingRuns);
        // Holds for the throwing case too: the clean-up must not depend on the sections reaching
        // their end.
        EXPECT_FALSE(QFileInfo::exists(runFolder)) << "the run folder is removed with what the sections wrote";
    }
}

TEST_F(UploadQueueProbeTest, RunFolderIsANewPrivateNameInTheTemporaryFolder)
{
    // The function only makes up a name and creates nothing, as the last check shows; the folder
    // comes into being once a section writes to it. Two calls must differ so that two runs at the
    // same time do not share a folder.
    const QString first = newRunFolder();
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(first).fileName().contains(QRegularExpression(u"^upload-queue-probe-[0-9a-f-]{36}$"_s)));
    EXPECT_NE(first, newRunFolder());
    EXPECT_FALSE(QFileInfo::exists(first));
}

TEST_F(UploadQueueProbeTest, ScriptedBackendPlaysTheServerAndCountsOverlap)
{
    ProbeBackend backend(clock);
    const QUuid id = QUuid::createUuid();
    const QString audio = pathTo(u"a.m4a"_s);
    // The temporary QFile creates the file and closes it at the end of the statement. It stays
    // empty, which is enough here: the scripted upload looks for the file's presence, not for
    // audio in it.
    QFile(audio).open(QIODevice::WriteOnly);

    // No row yet, so the status is an empty optional. The tests tell that apart from a status
    // text, and the uploader's sections depend on it to notice a note that is gone from the
    // server.
    EXPECT_EQ(runInVirtualTime(clock, backend.entryStatus(id)), std::nullopt);
    // One entry in the list makes one insert fail; the next call finds the list used up and
    // succeeds. From there the row's status goes from "processing" after the insert to "pending"
    // after the transcription request.
    backend.insertFailures = {ProbeBackend::Failure::offline};
    PendingCaptureInsert insert;
    insert.entryId = id;
    EXPECT_ANY_THROW(runInVirtualTime(clock, backend.insertRow(insert)));
    EXPECT_EQ(backend.inserts, 1) << "a failed insert is counted and kept";
    EXPECT_EQ(backend.insertsSeen.size(), 1);
    runInVirtualTime(clock, backend.insertRow(insert));
    EXPECT_EQ(runInVirtualTime(clock, backend.entryStatus(id)), u"processing"_s);
    EXPECT_EQ(runInVirtualTime(clock, backend.uploadAudio(audio, id)), u"probe/"_s + id.toString(QUuid::WithoutBraces) + u".m4a"_s);
    runInVirtualTime(clock, backend.requestTranscription(QString(), id));
    EXPECT_EQ(runInVirtualTime(clock, backend.entryStatus(id)), u"pending"_s);

    // A request for a note the server has no row for still succeeds, and is counted as such.
    runInVirtualTime(clock, backend.requestTranscription(QString(), QUuid::createUuid()));
    // The total has both requests in it, the one for the known note and the one for a random id;
    // the second counter holds just the latter. Sections use that counter to show that a missing
    // row is never asked for.
    EXPECT_EQ(backend.transcriptions, 2);
    EXPECT_EQ(backend.transcriptionsWithoutRow, 1);

    // A missing audio file fails after the pause, uncounted.
    QList<QUuid> hooked;
    // Set before the failing upload so that the empty list below proves something: the hook must
    // not run for a file that isn't there, or a test could switch accounts on an upload that never
    // happened.
    backend.onUpload = [&hooked](const QUuid &uploaded) { hooked.append(uploaded); };
    try {
        runInVirtualTime(clock, backend.uploadAudio(pathTo(u"gone.m4a"_s), id));
        ADD_FAILURE() << "uploaded a file that does not exist";
    } catch (const VoiceEntryUploadError &error) {
        EXPECT_EQ(error.kind(), VoiceEntryUploadErrorKind::fileMissing);
    }
    // Still the one upload of a.m4a from above. The failed call has also left the in-flight count
    // again, so the counter goes down on the way out through an exception as well.
    EXPECT_EQ(backend.uploads, 1);
    EXPECT_TRUE(hooked.isEmpty());
    EXPECT_EQ(backend.inFlight, 0);
    // The maximum is 1 so far because each call was run to its end before the next one began. This
    // is the reading to compare with the 2 after the overlapping calls below.
    EXPECT_EQ(backend.maxInFlight, 1);

    // Two calls asleep at once.
    auto both = [](ProbeBackend *probe, QUuid one) -> QCoro::Task<bool> {
        // QCoro tasks start running when they are called, so both calls are asleep in the backend
        // before the first co_await. Awaiting the first call before making the second would never
        // bring the count to 2.
        QCoro::Task<std::optional<QString>> a = probe->entryStatus(one);
        QCoro::Task<std::optional<QString>> b = probe->entryStatus(one);
        co_await std::move(a);
        co_await std::move(b);
        co_return true;
    };
    runInVirtualTime(clock, both(&backend, id));
    EXPECT_EQ(backend.maxInFlight, 2);
    EXPECT_EQ(backend.inFlight, 0);
}

TEST_F(UploadQueueProbeTest, QueueLetsOnlyTheSignedInOwnersCapturesThrough)
{
    PendingCaptureStore store(pathTo(u"pending"_s));
    ProbeBackend backend(clock);
    // Shared with the queue, which asks it who is signed in each time. The test signs out or
    // changes the user by writing to id, without telling the queue.
    auto account = std::make_shared<Account>(Account{userA()});
    auto deletes = std::make_shared<ServerDeletes>();
    const std::unique_ptr<ProbeQueue> probe = makeQueue(store, backend, account, clock, deletes);
    // A queue that is not started does nothing by itself, so each attempt below comes from an
    // explicit kick() or retry(). This is what makes the checks on activeId() straight after these
    // calls meaningful.
    ASSERT_FALSE(probe->queue().isStarted());
    EXPECT_TRUE(probe->env && !probe->env->otherInstance);

    // Put in place as another run left them: one of B's, one of A's that fails at once once signed out.
    const auto stored = [&](std::optional<QUuid> owner) {
        return runTask(store.adopt(writeVoiceRecording(folder()), makeVoiceCapture(clock.now().addSecs(-100), owner)));
    };
    const PendingCapture ofB = stored(userB());
    probe->queue().kick();
    EXPECT_FALSE(probe->queue().activeId()) << "B's capture is never picked while A is signed in";
    probe->queue().retry(ofB.id);
    EXPECT_FALSE(probe->queue().activeId()) << "nor retried: A cannot see it";
    // Taken out so that the store holds nothing but A's capture from here on, and an active id can
    // only be that one.
    store.remove(ofB.id);

    const PendingCapture ofA = stored(userA());
    account->id.reset();
    // The capture does belong to A, but nobody is signed in now. What counts is the account at the
    // time of the call, not the one that was there when the capture was stored.
    probe->queue().retry(ofA.id);
    EXPECT_FALSE(probe->queue().activeId());
    // The sum over the four kinds of calls is zero only if each of them is, as none can be
    // negative. No request of any sort has left the queue for either account.
    EXPECT_EQ(backend.statusChecks + backend.uploads + backend.inserts + backend.transcriptions, 0);

    // Signed in as A again: the capture goes through, then switching to B stops the next step.
    account->id = userA();
    // The hook changes the account while the upload is under way. The attempt began as A, and the
    // guard has to notice the change before its next step, not merely at the start of an attempt.
    backend.onUpload = switchAccountToB(ofA, account);
    probe->queue().retry(ofA.id);
    // The store does its disk steps on workers, so activeId() is read only after those have
    // settled; the assertion would otherwise depend on how fast the disk is.
    runTask(store.settled());
    ASSERT_EQ(probe->queue().activeId(), ofA.id);
    runInVirtualTime(clock, waitUntilIdle(&probe->queue(), std::chrono::seconds(20), &clock));
    EXPECT_EQ(account->id, userB());
    // One upload and no insert place the stop exactly between the two steps: the audio is on the
    // server, but no row was written under the wrong account.
    EXPECT_EQ(backend.uploads, 1);
    EXPECT_EQ(backend.inserts, 0) << "the insert after the switch never reached the backend";

    // The server-entry delete of an uploaded capture is recorded before it fails.
    deletes->fail = true;
    // Switched back first, because Delete leaves another account's captures alone. Since the audio
    // was uploaded, there is a server entry to delete, and that delete is the one made to fail
    // here.
    account->id = userA();
    probe->queue().deleteCapture(ofA.id);
    runInVirtualTime(clock, waitUntilRecordGone(&store, ofA.id, std::chrono::seconds(5), &clock));
    // The id is noted even though the delete fails, which proves that the server was asked. The
    // local record goes all the same, so a failing server cannot keep a capture on this computer.
    EXPECT_EQ(deletes->ids, QList<QUuid>{ofA.id});
    EXPECT_FALSE(store.find(ofA.id)) << "deleted on this computer anyway";
}

TEST_F(UploadQueueProbeTest, WaitsLookFirstAndStopAtTheirLimit)
{
    PendingCaptureStore store(pathTo(u"pending"_s));
    ProbeBackend backend(clock);
    const std::unique_ptr<ProbeQueue> probe = makeQueue(store, backend, std::make_shared<Account>(Account{userA()}), clock);
    // The task runs as far as it can when called, and nobody has advanced the clock since. Being
    // ready at once therefore means that the condition was looked at before any sleep.
    QCoro::Task<> idle = waitUntilIdle(&probe->queue(), std::chrono::seconds(20), &clock);
    EXPECT_TRUE(idle.isReady()) << "an idle queue returns without sleeping";
    // A random id that the store has never held counts as gone, so waiting for an unknown capture
    // costs no time either.
    QCoro::Task<> gone = waitUntilRecordGone(&store, QUuid::createUuid(), std::chrono::seconds(20), &clock);
    EXPECT_TRUE(gone.isReady());

    const PendingCapture kept = runTask(store.adopt(writeVoiceRecording(folder()), makeVoiceCapture(clock.now(), userA())));
    const auto start = clock.monotonic();
    runInVirtualTime(clock, waitUntilRecordGone(&store, kept.id, std::chrono::seconds(2), &clock));
    // Running into the limit is a normal return and not an exception, so a section that waits this
    // way has to check the record itself afterwards. The two bounds allow an overshoot of less
    // than 100 ms, fewer than ten of the clock's 10 ms steps.
    EXPECT_GE(clock.monotonic() - start, std::chrono::seconds(2));
    EXPECT_LT(clock.monotonic() - start, std::chrono::milliseconds(2100));
}

TEST_F(UploadQueueProbeTest, FixtureRecordingsHaveTheirFormatsAndShapes)
{
    struct Case
    {
        bool fortyFour;
        double seconds;
        int rate;
        qsizetype frames;
    };
    // The frame count is rate times length, as in 44100 × 2.0 = 88200. The flag selects the 44.1
    // kHz format, and the different lengths keep a swapped pair of cases from passing.
    for (const Case c : {Case{false, 1.0, 48000, 48000}, Case{true, 2.0, 44100, 88200}}) {
        SCOPED_TRACE(c.rate);
        // Into a folder that does not exist yet, over a file that does.
        const QString path = pathTo(u"new/folder/tone.m4a"_s);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile(path).open(QIODevice::WriteOnly);
        ASSERT_EQ(writeFixtureAudio(path, c.fortyFour, c.seconds), path);
        EXPECT_EQ(AudioContainerCheck::inspectFile(path), AudioContainerCheck::Verdict::ok);
        const std::optional<DecodedAudio> decoded = AudioFileReader::decode(path);
        // Fatal because the lines below dereference the optional. The tolerance of 2048 frames
        // further down is two AAC packets of 1024 frames each.
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->sampleRate, c.rate);
        // AAC keeps the length to within its priming and last packet.
        EXPECT_NEAR(double(decoded->samples.size()), double(c.frames), 2048);
    }
    EXPECT_EQ(toneSample(0, 48000), 0.0f);
    // A 440 Hz sine with a peak of 0.3. Sample 12000 at 44100 Hz lies 119.73 periods in, where the
    // value is about -0.297; at 48000 Hz it would be exactly 110 periods and so 0. A function that
    // ignored its rate would be found out.
    EXPECT_FLOAT_EQ(toneSample(12000, 44100), 0.3f * float(std::sin(2 * std::numbers::pi * 440 * 12000 / 44100.0)));

    // The parent folder "cut" does not exist beforehand, so the writer has to make it. The verdict
    // must be unfinalized, since the recovery section uses this fixture for a file whose audio
    // can't be recovered.
    const QString unfinished = writeUnfinalizedM4A(pathTo(u"cut/meeting_1.m4a"_s));
    EXPECT_EQ(QFileInfo(unfinished).size(), 60032);
    EXPECT_EQ(AudioContainerCheck::inspectFile(unfinished), AudioContainerCheck::Verdict::unfinalized);

    const QString live = writeLiveCopy(pathTo(u"meetings/meeting_2.m4a"_s), 2.0);
    // Taken before the writer finished: the whole fragments written so far, not the last one.
    const AudioFileMeasure copied = AudioFileReader::measure(live);
    ASSERT_TRUE(copied.decodableSeconds);
    EXPECT_GT(*copied.decodableSeconds, 0.0);
    // The bound lies under the 2 s that were written in full, so a copy taken after the writer had
    // finished would fail. The lower bound of 0 makes sure that the copy already has readable
    // audio in it.
    EXPECT_LT(*copied.decodableSeconds, 1.9);
    // The recording the copy was taken from goes under a "live-" name in the same folder. It has
    // to be gone, or a recovery pass over that folder would find a second file.
    EXPECT_EQ(QDir(pathTo(u"meetings"_s)).entryList({u"live-*"_s}, QDir::Files).size(), 0);
    EXPECT_ANY_THROW(writeLiveCopy(live, 1.0)) << "a copy never replaces an existing file";

    const QString first = writeVoiceRecording(pathTo(u"v"_s));
    // Two calls on the same folder must give two files, because sections make several captures in
    // one place and adopting a recording moves it away.
    EXPECT_NE(first, writeVoiceRecording(pathTo(u"v"_s)));
    EXPECT_EQ(QFileInfo(first).absolutePath(), pathTo(u"v/recordings"_s));
}

TEST_F(UploadQueueProbeTest, RecordMakersAndPredicates)
{
    const QDateTime at = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    const PendingCapture voice = makeVoiceCapture(at, std::nullopt);
    // The maker describes a capture that has no audio yet; a test passes it to adopt() together
    // with a file. A name filled in here would point to something that isn't there.
    EXPECT_TRUE(voice.audioFileName.isEmpty());
    EXPECT_EQ(voice.placeholderContent, u"🎤 Processing voice note..."_s);
    EXPECT_FALSE(voice.lastErrorIsConnectivity.has_value());
    // False for want of an owner, while the meeting below, owned by A, gives true.
    EXPECT_FALSE(ownedByAAndWaiting(voice));
    const PendingCapture meeting = makeMeetingCapture(at);
    EXPECT_EQ(meeting.userId, userA());
    EXPECT_EQ(meeting.placeholderContent, u"🎙️ Processing meeting recording…"_s);
    EXPECT_TRUE(ownedByAAndWaiting(meeting));
    // A copy of the meeting with only its status changed, so the owner still fits and the status
    // alone turns the predicate to false.
    PendingCapture parked = meeting;
    parked.status = PendingCapture::Status::unrecoverable(u"Can't be recovered."_s);
    EXPECT_FALSE(ownedByAAndWaiting(parked));
    EXPECT_NE(userA(), userB());

    struct MetadataCase
    {
        const char *name;
        std::optional<Json> metadata;
        bool local;
    };
    // The last case has the right mode but also a byte that is not UTF-8. By default nlohmann's
    // dump() throws on such text, so the predicate has to answer false there instead of letting an
    // exception out.
    const MetadataCase metadataCases[] = {
        {"none", std::nullopt, false},
        {"another mode", Json::parse(R"({"meeting":{"capture_mode":"bot"}})"), false},
        {"a meeting's seed", meeting.metadata, true},
        {"text that is not UTF-8", Json::object({{"capture_mode", "local"}, {"note", std::string("\xff")}}), false},
    };
    for (const MetadataCase &c : metadataCases)
        EXPECT_EQ(hasLocalCaptureMode(c.metadata), c.local) << c.name;

    const QList<PendingCapture> captures{voice, meeting};
    const qint64 ms = at.toMSecsSinceEpoch();
    struct LeftoverCase
    {
        QString name;
        std::optional<QUuid> found;
    };
    // The number in the name is milliseconds since the epoch. A name 999 ms after the capture's
    // time still belongs to it and one 1000 ms before does not; a name without a number matches
    // nothing. Voice note and meeting have the same time, so the expected id also shows which of
    // the two is taken.
    const LeftoverCase leftovers[] = {
        {u"recording_%1.m4a"_s.arg(ms + 999), voice.id},
        {u"recording_%1.m4a"_s.arg(ms - 1000), std::nullopt},
        {u"recording.m4a"_s, std::nullopt},
    };
    for (const LeftoverCase &c : leftovers) {
        const std::optional<PendingCapture> match = captureMatchingLeftover(pathTo(c.name), captures);
        EXPECT_EQ(match ? std::optional<QUuid>(match->id) : std::nullopt, c.found) << c.name.toStdString();
    }

    const QUuid one = QUuid::createUuid();
    // The first set has to lie within the second. An empty first set is always contained, so a
    // caller that needs something to be there has to check for that separately.
    EXPECT_TRUE(allContained({}, {}));
    EXPECT_FALSE(allContained({one}, {}));
    EXPECT_TRUE(allContained({one}, {one, QUuid::createUuid()}));
}

TEST_F(UploadQueueProbeTest, UploaderSectionPassesEveryCheck)
{
    Log log;
    // The section writes real files, but its sleeps run on the virtual clock, so the whole upload
    // and its retry take next to no real time.
    runInVirtualTime(clock, sectionA(pathTo(u"A"_s), &log, &clock));
    EXPECT_EQ(log.failures, 0) << log.lines().join(u'\n').toStdString();
    // The whole list is compared instead of just the failure count: a check that was never reached
    // adds no failure and would otherwise go unnoticed.
    EXPECT_EQ(checkLines(log.lines()),
              (QStringList{
                  u"PASS  adopt moved the 1 s m4a into the store"_s,
                  u"PASS  first attempt → retryLater"_s,
                  u"PASS  a fresh store (relaunch) still holds the record"_s,
                  u"PASS  progress persisted: audio uploaded, row not inserted, 1 attempt, waiting"_s,
                  u"PASS  second attempt from the fresh store → uploaded"_s,
                  u"PASS  uploads == 1: no row inserted yet, so the retry sent only the insert, not the audio again (1)"_s,
                  u"PASS  inserts 2 (one failed), transcriptions 1, none for a missing row (2, 1)"_s,
                  u"PASS  record and audio gone once uploaded"_s,
              }));
    EXPECT_EQ(log.lines().first(), u"— A: uploader, insert fails once offline"_s);
}

TEST_F(UploadQueueProbeTest, QueueSectionPassesEveryCheckWithTheBackOffInVirtualTime)
{
    Log log;
    // Read from the virtual clock, so the limit at the end measures how long the section believes
    // it took, independent of the machine's speed.
    const auto start = clock.monotonic();
    runInVirtualTime(clock, sectionB(pathTo(u"B"_s), &log, &clock));
    EXPECT_EQ(log.failures, 0) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.lines().first(), u"— B: queue (signed in as A)"_s);
    const QStringList checks = checkLines(log.lines());
    EXPECT_EQ(checks.size(), 19);
    // Needed in addition to the failure count, because a SKIP raises no failure but does take up
    // one of the 19 lines.
    EXPECT_TRUE(std::all_of(checks.cbegin(), checks.cend(), [](const QString &line) { return line.startsWith(u"PASS  "_s); }));
    EXPECT_TRUE(log.lines().contains(u"PASS  both uploaded, in order"_s));
    EXPECT_TRUE(log.lines().contains(u"PASS  never two uploads at once (max in flight 1)"_s));
    // Five attempts' steps at 30 ms each, nowhere near the minute of back-off that Retry skipped.
    EXPECT_LT(clock.monotonic() - start, std::chrono::seconds(5));
}

TEST_F(UploadQueueProbeTest, CoachBeatReportNamesTheStagesSeen)
{
    using S = KeyCoachStage;
    struct Case
    {
        const char *name;
        QList<S> newOrder;
        QList<S> oldOrder;
        QStringList checks;
        qint64 failures;
    };
    // The second case shows that the new order is compared as a whole: a trailing waiting stage
    // and 4 seconds in place of 5 make it fail. For the old order it is enough that waiting turns
    // up anywhere, which is why the single waiting of the last case passes.
    const Case cases[] = {
        {"both orders as expected",
         {S::reacting(5), S::working(), S::delivered()},
         {S::reacting(5), S::waiting(), S::delivered()},
         {u"PASS  stop → reacting, working, delivered ([\"reacting\", \"working\", \"delivered\"])"_s,
          u"PASS  (the old order did drop back to waiting: [\"reacting\", \"waiting\", \"delivered\"])"_s},
         0},
        {"idle resetting the note, and another count of seconds",
         {S::reacting(4), S::working(), S::delivered(), S::waiting()},
         {S::failed(u"no room"_s)},
         {u"FAIL  stop → reacting, working, delivered ([\"reacting\", \"working\", \"delivered\", \"waiting\"])"_s,
          u"FAIL  (the old order did drop back to waiting: [\"failed\"])"_s},
         2},
        {"nothing replayed", {}, {S::waiting()},
         {u"FAIL  stop → reacting, working, delivered ([])"_s,
          u"PASS  (the old order did drop back to waiting: [\"waiting\"])"_s},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        reportCoachBeat(log, c.newOrder, c.oldOrder);
        EXPECT_EQ(log.lines().first(), u"— H: first-run quick-note beat"_s);
        EXPECT_EQ(checkLines(log.lines()), c.checks);
        EXPECT_EQ(log.failures, c.failures);
    }

    // Five stages go in and three come out. Only a stage equal to the one before it is dropped,
    // and the seconds are part of the comparison, so reacting(5) and reacting(4) both stay.
    QList<S> seen;
    for (const S &stage : {S::reacting(5), S::reacting(5), S::reacting(4), S::delivered(), S::delivered()})
        appendIfChanged(seen, stage);
    EXPECT_EQ(seen, (QList<S>{S::reacting(5), S::reacting(4), S::delivered()}));

    const QUuid note = QUuid::createUuid();
    // The order is the point: the note's id at index 2 comes before the idle phase at index 3. In
    // the older sequence idle stands at index 1 and the id at 2, so the stage falls back to
    // waiting in between.
    const QList<Publish> stop = newOrderPublications(note);
    ASSERT_EQ(stop.size(), 4);
    EXPECT_EQ(stop.at(2).kind, Publish::Case::noteId);
    EXPECT_EQ(stop.at(2).noteId, note);
    EXPECT_EQ(stop.at(3).phase, VoiceCaptureCoordinator::Phase::idle());
    const QList<Publish> old = oldOrderPublications(note);
    ASSERT_EQ(old.size(), 3);
    EXPECT_EQ(old.at(1).phase, VoiceCaptureCoordinator::Phase::idle());
    EXPECT_EQ(old.at(2).noteId, note);
}

TEST_F(UploadQueueProbeTest, CoachStagesFollowThePublicationsThroughTheFirstRunReducers)
{
    using S = KeyCoachStage;
    using Phase = VoiceCaptureCoordinator::Phase;
    const QUuid note = QUuid::createUuid();
    struct Case
    {
        const char *name;
        QList<Publish> publications;
        QList<S> stages;
    };
    // Each list runs from the starting stage, which is waiting. With the new order, idle arrives
    // after the note's id and changes nothing any more; with the old one it arrives first and puts
    // waiting between reacting and delivered. An idle phase after an error likewise keeps the
    // message.
    const Case cases[] = {
        {"a stop in the new order", newOrderPublications(note), {S::reacting(5), S::working(), S::delivered()}},
        {"the old order falls back to waiting", oldOrderPublications(note), {S::reacting(5), S::waiting(), S::delivered()}},
        {"nothing published", {}, {}},
        {"the first publication's stage is listed even when it is the starting one", {Publish::of(Phase::idle())}, {S::waiting()}},
        {"a repeated phase is listed once",
         {Publish::of(Phase::recording()), Publish::of(Phase::recording()), Publish::of(Phase::uploading())},
         {S::reacting(5), S::working()}},
        {"an error shows its message, and idle after it keeps it",
         {Publish::of(Phase::recording()), Publish::of(Phase::error(u"The microphone stopped."_s)), Publish::of(Phase::idle())},
         {S::reacting(5), S::failed(u"The microphone stopped."_s)}},
        {"a note id before any recording still delivers", {Publish::note(note)}, {S::delivered()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(coachStages(c.publications), c.stages);
    }
}

TEST_F(UploadQueueProbeTest, ClosingSectionReplaysTheQuickNoteBeatLastInVirtualTime)
{
    const Plan standard = standardPlan();
    // Fatal, as the closing function is called further down and calling an empty std::function
    // throws.
    ASSERT_TRUE(standard.closing);
    EXPECT_TRUE(std::none_of(standard.sections.cbegin(), standard.sections.cend(),
                             [](const Section &section) { return section.letter == u'H'; }))
        << "the beat closes the run instead of taking a place among the lettered sections";

    const QString runFolder = pathTo(u"run"_s);
    // A plan with no sections and the real closing part: the run consists of the beat and the
    // verdict alone, without the cost of the other sections. It also shows that the closing part
    // doesn't need anything the sections leave behind.
    const QStringList lines = runPlan(Plan{{}, standard.closing}, runFolder);
    EXPECT_EQ(lines, (QStringList{
                         u"— H: first-run quick-note beat"_s,
                         u"PASS  stop → reacting, working, delivered ([\"reacting\", \"working\", \"delivered\"])"_s,
                         u"PASS  (the old order did drop back to waiting: [\"reacting\", \"waiting\", \"delivered\"])"_s,
                         u"RESULT PASS"_s,
                     }));
    EXPECT_FALSE(QFileInfo::exists(runFolder));
}

TEST_F(UploadQueueProbeTest, RecoveryOwnershipDeleteAndStampSectionsPassEveryCheckOverRealFiles)
{
    struct Case
    {
        QChar letter;
        SectionRun run;
        QString header;
        qsizetype checks;
    };
    // The counts are lines without the header and have to be changed together with the sections.
    // They agree with the list the launched app's test expects, where C has 28 lines and E has 16.
    const Case cases[] = {
        {u'C', &sectionC, u"— C: launch recovery"_s, 28},
        {u'E', &sectionE, u"— E: account ownership"_s, 16},
        {u'F', &sectionF, u"— F: delete"_s, 10},
        {u'J', &sectionJ, u"— J: a failed attempt whose record write fails too (I1)"_s, 6},
        {u'K', &sectionK, u"— K: rescans — once the freshness window has passed, and after a failed stop (I4)"_s, 9},
        {u'L', &sectionL, u"— L: audio in pending/ with no record beside it (29b)"_s, 8},
        {u'N', &sectionN, u"— N: capture_origin, tz and captured_at on every insert (Core's CaptureMetadata)"_s, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.letter).toStdString());
        Log log;
        // All cases share the fixture's clock, so a later section starts where the earlier ones
        // left it. Each gets a folder of its own, named after its letter, so no section finds
        // another's files.
        runWithWorkers(clock, c.run(pathTo(QString(c.letter)), &log, &clock));
        EXPECT_EQ(log.failures, 0) << log.lines().join(u'\n').toStdString();
        // Fatal because first() on an empty list is not allowed; an empty log means that the
        // section did not even write its header.
        ASSERT_FALSE(log.lines().isEmpty());
        EXPECT_EQ(log.lines().first(), c.header);
        const QStringList checks = checkLines(log.lines());
        EXPECT_EQ(checks.size(), c.checks) << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(std::all_of(checks.cbegin(), checks.cend(), [](const QString &line) { return line.startsWith(u"PASS  "_s); }));
    }
}

TEST_F(UploadQueueProbeTest, AFileItsRecorderNeverFinishedReadsAsCutOffWhileWriting)
{
    // A meeting copied while its writer still had it open, as a crash leaves it, against finished files.
    const AudioFacts live = AudioFacts::measure(writeLiveCopy(pathTo(u"meetings/meeting_1.caf"_s), 5.0));
    EXPECT_TRUE(live.isCutOffWhileWriting());
    EXPECT_GT(live.payloadBytes.value_or(0), 0u);
    // A recording under a second is deleted silently by the recovery, so a cut-off meeting must
    // not be taken for one: it has audio bytes and is to be kept, even though its packets were
    // never written down.
    EXPECT_FALSE(live.isUnderASecond());
    // The length 0.0 gives a file with a header and no audio. It must read as finished and short,
    // not as cut off, or an empty meeting would be kept as unrecoverable instead of being deleted.
    for (const double seconds : {2.0, 0.3, 0.0}) {
        SCOPED_TRACE(seconds);
        const AudioFacts finished = AudioFacts::measure(writeFixtureAudio(pathTo(u"finished.caf"_s), false, seconds));
        EXPECT_FALSE(finished.isCutOffWhileWriting());
        EXPECT_EQ(finished.isUnderASecond(), seconds < 1.0);
    }
    const AudioFacts unfinished = AudioFacts::measure(writeUnfinalizedM4A(pathTo(u"recording_1.m4a"_s)));
    EXPECT_FALSE(unfinished.isCutOffWhileWriting()) << "no fragments: its audio cannot be read at all";
    // No bytes at all is no sign of an unfinished recording; the check has to cope with input too
    // short to hold a header.
    EXPECT_FALSE(AudioContainerCheck::isUnfinishedFragmented(QByteArray()));
}

TEST_F(UploadQueueProbeTest, VoiceNotesAreWrittenAboveTheBitRateThatTellsThemFromMeetings)
{
    // Checked at compile time, so changing a recorder's bit rate across the boundary stops the
    // build. The boundary itself belongs to the voice notes: the first comparison allows equality
    // and the second does not.
    static_assert(MacVoiceRecorder::voiceNoteBitRate >= RecordingRecoveryRules::voiceNoteBitRateBoundary);
    static_assert(MeetingCaptureEngine::bitRate < RecordingRecoveryRules::voiceNoteBitRateBoundary);
    // The fixtures stand for the two recorders: measured, each lands on its side of the boundary.
    EXPECT_EQ(fixtureFormat(true).bitRate, MacVoiceRecorder::voiceNoteBitRate);
    // Ties the fixtures to the recorders' constants. If only one side were changed, the sections
    // on recovered files would go on passing with recordings that no recorder makes.
    EXPECT_EQ(fixtureFormat(false).bitRate, MeetingCaptureEngine::bitRate);
    // The rate set for the encoder is only a target, so the finished files are measured as well;
    // it is the measured figure that recovery has to go by when it tells the two kinds apart.
    EXPECT_TRUE(RecordingRecoveryRules::isVoiceNoteBitRate(AudioFacts::measure(writeFixtureAudio(pathTo(u"v.m4a"_s), true, 2.0))));
    EXPECT_FALSE(RecordingRecoveryRules::isVoiceNoteBitRate(AudioFacts::measure(writeFixtureAudio(pathTo(u"m.m4a"_s), false, 2.0))));
}

TEST_F(UploadQueueProbeTest, RowStampMatchesTheStampTheBackendWrites)
{
    const QDateTime at = QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0, 250), Qt::UTC);
    // Read from the system, not fixed, so that the test holds in whichever time zone the machine
    // is set to. The case with another zone appends a letter to this name to be sure of a
    // difference.
    const std::string zone = QTimeZone::systemTimeZone().id().toStdString();
    // Returns an optional because rowStampMatches() takes one: a section may ask about an insert
    // that never happened, which is the first case below and must give false.
    const auto insert = [&at](std::optional<Json> metadata, CaptureOrigin origin) {
        PendingCaptureInsert made;
        made.metadata = std::move(metadata);
        made.captureOrigin = origin;
        made.recordedAt = at;
        return std::optional<PendingCaptureInsert>(made);
    };
    struct Case
    {
        const char *name;
        std::optional<PendingCaptureInsert> insert;
        QString origin;
        QDateTime capturedAt;
        bool matches;
    };
    // Times are compared by their distance, not by their whole seconds. The stamp is 09:00:00.250,
    // so 999 ms later is 09:00:01.249, in the next second and still a match, while 1000 ms is one
    // too many. A captured_at already in the metadata is kept: without its fraction it is 250 ms
    // off and passes.
    const Case cases[] = {
        {"no insert", std::nullopt, u"mic"_s, at, false},
        {"no metadata: the stamp alone", insert(std::nullopt, CaptureOrigin::mic), u"mic"_s, at, true},
        {"a meeting's seed keeps its members", insert(Json::parse(R"({"capture_mode":"local"})"), CaptureOrigin::mic), u"mic"_s, at, true},
        {"another origin", insert(std::nullopt, CaptureOrigin::mic), u"imported"_s, at, false},
        {"an origin already there is kept", insert(Json::parse(R"({"capture_origin":"watch"})"), CaptureOrigin::mic), u"watch"_s, at, true},
        {"…except that imported always wins", insert(Json::parse(R"({"capture_origin":"mic"})"), CaptureOrigin::imported), u"imported"_s, at, true},
        {"not an object: unchanged, no stamp", insert(Json::array({1}), CaptureOrigin::mic), u"mic"_s, at, false},
        {"a second off", insert(std::nullopt, CaptureOrigin::mic), u"mic"_s, at.addMSecs(1000), false},
        {"under a second off", insert(std::nullopt, CaptureOrigin::mic), u"mic"_s, at.addMSecs(999), true},
        {"captured_at without fraction", insert(Json::parse(R"({"captured_at":"2026-03-01T09:00:00Z"})"), CaptureOrigin::mic), u"mic"_s, at, true},
        {"captured_at that is no date", insert(Json::parse(R"({"captured_at":"yesterday"})"), CaptureOrigin::mic), u"mic"_s, at, false},
        {"another time zone", insert(Json::object({{"tz", zone + "x"}}), CaptureOrigin::mic), u"mic"_s, at, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rowStampMatches(c.insert, c.origin, c.capturedAt), c.matches) << c.name;

    // Stamping keeps a meeting's seed and writes the capture time with milliseconds.
    const std::optional<Json> stamped = CaptureMetadata::merged(Json::parse(R"({"capture_mode":"local"})"), CaptureOrigin::mic,
                                                                at, QTimeZone::systemTimeZone());
    // Fatal, since the lines below dereference the result. The fraction .250 comes from the time
    // set at the top; a whole second there could not show that milliseconds are written.
    ASSERT_TRUE(stamped);
    EXPECT_EQ((*stamped)["capture_mode"], "local");
    EXPECT_EQ((*stamped)["captured_at"], "2026-03-01T09:00:00.250Z");
    EXPECT_EQ((*stamped)["tz"], zone);
}

TEST_F(UploadQueueProbeTest, NetworkSectionSendsOnTheFirstReportOrSkipsOffline)
{
    struct Case
    {
        bool online;
        QStringList lines;
    };
    const Case cases[] = {
        {true,
         {u"— D: network trigger"_s, u"PASS  a failed attempt waits about a minute"_s,
          u"PASS  the network report sent it at once, backoff or not"_s, u"PASS  …and the store is empty"_s}},
        {false, {u"— D: network trigger"_s, u"SKIP  this computer is offline, so the network trigger can't be shown"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.online);
        Log log;
        const QString folder = pathTo(c.online ? u"D-online"_s : u"D-offline"_s);
        const auto start = clock.monotonic();
        // Both the present reading and the monitor's report come from the fake, so the outcome
        // does not depend on the machine's own network, unlike in the test that launches the app.
        runWithWorkers(clock, sectionD(folder, &log, &clock, fakeNetwork(c.online)));
        EXPECT_EQ(log.lines(), c.lines);
        EXPECT_EQ(log.failures, 0);
        // Sent on the report, not after the minute of back-off.
        EXPECT_LT(clock.monotonic() - start, std::chrono::seconds(30));
        // The skip has to come before the section sets up its store; a folder found here would
        // mean that it had begun work it could not finish.
        if (!c.online)
            EXPECT_FALSE(QFileInfo::exists(folder)) << "offline, the section makes nothing";
    }
}

TEST_F(UploadQueueProbeTest, AnotherCopySectionSendsOnlyWhatTheUserStartsHere)
{
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online);
        Log log;
        // The online and offline rounds get separate folders, as the first leaves captures in its
        // store that the second would otherwise pick up.
        runWithWorkers(clock, sectionM(pathTo(online ? u"M-online"_s : u"M-offline"_s), &log, &clock, fakeNetwork(online)));
        EXPECT_EQ(log.failures, 0) << log.lines().join(u'\n').toStdString();
        const QStringList checks = checkLines(log.lines());
        // Four checks that do not need the network and one line for the network trigger, which is
        // PASS online and SKIP offline. The count is thus the same in both rounds, and last() is
        // that network line.
        ASSERT_EQ(checks.size(), 5) << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(checks.last(), online ? u"PASS  the network trigger neither resets the backoff on disk nor sends anything while another copy runs"_s
                                        : u"SKIP  network trigger with another copy running — this computer is offline"_s);
    }
}

TEST_F(UploadQueueProbeTest, NoteDeletedElsewhereSectionPassesEveryCheckAfterARefusedTranscription)
{
    Log log;
    // The Retry sends everything a second time, which the report shows as uploads 2 and inserts 2:
    // the row is found to be gone, so what the record says about earlier progress no longer holds.
    runInVirtualTime(clock, sectionI(pathTo(u"I"_s), &log, &clock));
    EXPECT_EQ(log.failures, 0) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.lines(), (QStringList{
                               u"— I: the note deleted on another device"_s,
                               u"PASS  a refused transcription: audio and row are on the server, the capture waits for a Retry"_s,
                               u"PASS  Retry finds no row: the audio and the row are sent again (uploads 2, inserts 2)"_s,
                               u"PASS  transcription is never requested for a missing row"_s,
                               u"PASS  …the note is back on the server, and only then does the local copy go"_s,
                               u"PASS  a delivered capture whose audio is already gone just goes, nothing re-sent (29a)"_s,
                           }));
}

TEST_F(UploadQueueProbeTest, DemoBackendSectionTouchesTheAppsQueueOnlyInDemoModeOverATemporaryStore)
{
    // Stand-ins for the app's queue: a temporary store named as the demo mode names it, and a store that
    // may be the user's own.
    QTemporaryDir demoFolder(QDir(QDir::tempPath()).filePath(u"quorvel-demo-pending-XXXXXX"_s));
    ASSERT_TRUE(demoFolder.isValid());
    const QString demoName = QFileInfo(demoFolder.path()).fileName();
    const QString realStore = pathTo(u"Quorvel/pending"_s);
    const QStringList privateLines{u"— G: demo backend"_s, u"PASS  the offline backend: nothing sent, the capture waits"_s,
                                   u"PASS  Retry only re-schedules it (attempts 2, next in ~5 min, audio kept)"_s};
    struct Case
    {
        const char *name;
        bool demoMode;
        QString sharedStore;
        std::optional<QUuid> signedIn;
        QStringList moreLines;
        qint64 failures;
    };
    // Three conditions have to hold in turn before the section touches the app's queue: the demo
    // mode, a temporary store, and a signed-in user. Each of the first, second and fourth cases
    // breaks one of them. A store that isn't temporary counts as a failure, whereas the other two
    // are skips.
    const Case cases[] = {
        {"a normal launch", false, demoFolder.path(), userA(),
         {u"SKIP  app queue in demo mode — run with --demo-pending-captures too"_s}, 0},
        {"demo mode, signed out", true, demoFolder.path(), std::nullopt,
         {u"PASS  demo mode: the app's queue uses a temp store (%1)"_s.arg(demoName),
          u"SKIP  demo-mode Retry — nobody is signed in in this build"_s},
         0},
        {"demo mode, signed in", true, demoFolder.path(), userA(),
         {u"PASS  demo mode: the app's queue uses a temp store (%1)"_s.arg(demoName),
          u"PASS  demo mode: Retry on the app's queue re-schedules, nothing sent (%1)"_s.arg(
              CaptureUploadFailure::describe(OfflineCaptureUploadBackend::offlineError()))},
         0},
        {"demo mode over a store that isn't temporary", true, realStore, userA(),
         {u"FAIL  demo mode: the app's queue uses a temp store (pending)"_s}, 1},
    };
    // Incremented in the loop to number the folders. The store "G-1" of the first case is then
    // never seen by the second.
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PendingCaptureStore sharedStore(c.sharedStore);
        // Answers every call as if there were no network, so an attempt on the shared queue fails
        // and is re-scheduled. This is where the error text expected in the signed-in case comes
        // from.
        OfflineCaptureUploadBackend offline;
        auto account = std::make_shared<Account>(Account{c.signedIn});
        const std::unique_ptr<ProbeQueue> shared = makeQueue(sharedStore, offline, account, clock);
        // The section gets a function that returns the queue, not the queue itself, so it can
        // settle the mode before it asks for it. Capturing the pointer by reference is fine, since
        // the section has ended before this round's variables go.
        AppQueueSource app{c.demoMode, [&shared]() -> CaptureUploadQueue & { return shared->queue(); },
                           [account] { return account->id; }};
        Log log;
        // A folder of its own per case: a capture left by an earlier case would be read as this one's.
        const QString folder = pathTo(u"G-%1"_s.arg(++round));
        runInVirtualTime(clock, sectionG(folder, &log, &clock, std::move(app)));
        // Fatal, because the first three lines are then compared as a block and the rest as
        // another. The first block is the same in all cases: the private part of the section does
        // not depend on the app's mode.
        ASSERT_GE(log.lines().size(), 3) << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(log.lines().mid(0, 3), privateLines);
        EXPECT_EQ(log.lines().mid(3), c.moreLines);
        EXPECT_EQ(log.failures, c.failures);
        // The demo capture is taken out again; nothing is ever added to a store that may be the user's.
        EXPECT_TRUE(sharedStore.all().isEmpty());
        // Looks at the queue as well as the store, since a capture could be gone from disk and
        // still be listed. The folder is checked for files on top of that, which would show audio
        // left without its record.
        EXPECT_TRUE(shared->queue().items().isEmpty());
        EXPECT_TRUE(QDir(sharedStore.directory()).entryList(QDir::Files).isEmpty());
    }
    // Building a store over this path, as the last case does, must not create the folder either.
    // This is checked after the loop, so it covers the construction, the section's refusal and the
    // listing together.
    EXPECT_FALSE(QFileInfo::exists(realStore)) << "a store that may be the user's own is never even made";
}
