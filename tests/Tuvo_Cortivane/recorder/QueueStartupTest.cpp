/*
 * Drives a capture upload queue from launch to its first sends, on a fake clock and with a
 * scripted network, wake signal and backend. A test puts records in the store and audio files in
 * the folders, calls start, and waits until the triggers are installed, which is how it knows that
 * recovery has ended. It then moves one input at a time and reads the outcome from the active id,
 * the records on disk and the log. Setup that launch recovery must see, such as another running
 * copy, has to be in place before start.
 */
#include "LaunchRecoveryFixture.h"

#include "PendingCaptureRowText.h"
#include "QueueEnvironment.h"
#include "Gate.h"

#include "support/CoreJsonCoders.h"
#include "support/UuidText.h"

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// Adds to the recovery fixture what these tests share: files and records left by an earlier run,
// time that moves together with the disk work, and a gate that can hold recovery open.
class QueueStartupTest : public LaunchRecoveryTest
{
protected:
    // With `holdRemux`, a meeting's remux waits for `remuxGate`, so the test sees the queue while recovery is
    // still running.
    void customize(CaptureUploadQueue::Collaborators &collaborators) override
    {
        // The base runs first, so the held remux assigned below is the one that stays.
        LaunchRecoveryTest::customize(collaborators);
        if (holdRemux)
            collaborators.remuxMeeting = [gate = remuxGate](QString caf) { return heldRemux(gate, std::move(caf)); };
    }

    // The gate and path are taken by value because a coroutine keeps its parameters in its own
    // frame; they stay valid after the calling lambda returns. The test releases its own copy of
    // the gate, so copies have to share one state.
    static QCoro::Task<QString> heldRemux(test::Gate gate, QString caf)
    {
        co_await gate;
        QCoro::Task<QString> remux = copyRemux(std::move(caf));
        co_return co_await std::move(remux);
    }

    // A voice note left in the recordings folder, recorded an hour ago and modified `modifiedSecondsAgo`.
    QString leftover(qint64 modifiedSecondsAgo, int index = 0)
    {
        // The start time goes into the file name, and each step of `index` moves it 10 s later, so
        // several leftovers can have distinct names: index 0 is 3600 s ago, index 2 is 3580 s ago.
        const QString path = tone(recordings(recorderName(u"recording_"_s, clock.now().addSecs(-3600 + 10 * index), u"m4a"_s)), 1.5);
        // Set after the audio is written, since writing would stamp the file with the real time
        // instead of the test clock's. Recovery judges by this age whether a file is too fresh to
        // take.
        setModified(path, clock.now().addSecs(-modifiedSecondsAgo));
        return path;
    }

    // Saves a record that has failed once and is backing off. It goes straight to the store, past
    // the queue, so the queue has set no wait of its own for it.
    PendingCapture heldUntil(qint64 secondsAhead, std::optional<QUuid> owner = userA)
    {
        PendingCapture capture = addDirectly(makeVoiceCapture(400, owner));
        capture.attempts = 1;
        capture.nextAttemptAt = clock.now().addSecs(secondsAhead);
        runTask(store->save(capture));
        return capture;
    }

    // Moving the clock can set off work that ends on disk; settling it here lets a test check the
    // result, or that nothing happened, on the next line.
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        settleDisk();
    }

    // Start returns while recovery may still be running, so a test that needs the timer, network
    // or wake triggers must wait for them here.
    void startAndWaitForTriggers()
    {
        queue->start();
        waitUntil([this] { return queue->triggersInstalled(); });
    }

    // Read in `customize`, so a derived fixture sets it in its constructor; setting it in a test
    // body would be too late for collaborators already built.
    bool holdRemux = false;
    test::Gate remuxGate;
};

class HeldRecoveryStartupTest : public QueueStartupTest
{
protected:
    HeldRecoveryStartupTest() { holdRemux = true; }
};

class HeadlessStartupTest : public QueueStartupTest
{
protected:
    HeadlessStartupTest() { normalLaunch = false; }
};

} // namespace

TEST_F(HeldRecoveryStartupTest, StartListsRecoversAndOnlyThenSends)
{
    const PendingCapture neverAttempted = addDirectly(makeVoiceCapture(600));
    const QString left = leftover(600);
    // A meeting left behind keeps recovery running until the test lets its remux go on.
    const QString meeting = tone(meetings(recorderName(u"meeting_"_s, clock.now().addSecs(-1800), u"caf"_s)), 1.5);
    setModified(meeting, clock.now().addSecs(-600));
    // Publishing before start shows that it is start, not the record's presence in the store, that
    // gets a never attempted capture listed.
    queue->publish(store->all());
    EXPECT_FALSE(itemIds().contains(neverAttempted.id)) << "a first attempt is not listed before start";

    queue->start();
    EXPECT_TRUE(itemIds().contains(neverAttempted.id)) << "what an earlier run left is listed at once";
    // Once the gate has a waiter, recovery is known to be in the middle of its work. Without this
    // wait the checks below could pass just because recovery had not begun.
    waitUntil([this] { return remuxGate.isWaiting(); });
    EXPECT_FALSE(queue->activeId()) << "nothing is sent by itself before recovery has ended";
    EXPECT_FALSE(queue->triggersInstalled());
    queue->start();
    EXPECT_FALSE(queue->triggersInstalled()) << "a second start does not end recovery early";

    remuxGate.release();
    waitUntil([this] { return queue->triggersInstalled(); });
    EXPECT_EQ(queue->activeId(), neverAttempted.id) << "the first kick follows recovery at once";
    EXPECT_FALSE(QFile::exists(left));
    // Start was called twice, yet the network watch began once.
    EXPECT_EQ(network.begun, 1);
    waitUntilIdle();
    EXPECT_EQ(uploaded, QList<QUuid>{neverAttempted.id});
    // Three captures were there: the sent one has left the store, and the voice note and the
    // meeting remain as recovered records.
    ASSERT_EQ(store->all().size(), 2);
    for (const PendingCapture &recovered : store->all())
        EXPECT_EQ(recovered.origin, PendingCapture::Origin::recovered);
}

TEST_F(HeadlessStartupTest, HeadlessRunRecoversNothingAndSendsOnlyWhatTheUserAsks)
{
    LogCapture log;
    const PendingCapture due = addDirectly(makeVoiceCapture(600));
    const QString left = leftover(600);
    queue->start();
    EXPECT_TRUE(log.contains(u"⬆️ [CaptureUploadQueue] headless run — 1 pending, no recovery, no automatic uploads"_s));
    // 200 s is past both the 30 s timer and the delayed pass, which the tests below see done by
    // 131 s, so either would have shown itself by now.
    advance(std::chrono::seconds(200));
    QCoreApplication::processEvents();
    EXPECT_FALSE(queue->triggersInstalled());
    EXPECT_FALSE(queue->activeId());
    EXPECT_TRUE(QFile::exists(left));
    EXPECT_TRUE(store->all().size() == 1);

    // An account change before the triggers only republishes.
    PendingCapture other = heldUntil(300, userB);
    account = userB;
    ASSERT_TRUE(accountChanged);
    accountChanged();
    EXPECT_EQ(itemIds(), QList<QUuid>{other.id});
    EXPECT_TRUE(record(other.id)->nextAttemptAt);
    EXPECT_FALSE(queue->activeId());

    // Enqueuing is the user's own act, so it sends at once even here, while the older due capture
    // still waits.
    const PendingCapture stopped = runTask(queue->enqueue(writeRecording(), makeVoiceCapture(10)));
    EXPECT_EQ(queue->activeId(), stopped.id);
    EXPECT_NE(due.id, stopped.id);

    // A failed stop is not rescanned in a headless run.
    captureFiles = CaptureUploadQueue::CaptureFilesState::none();
    // No capture is using files at this point, so a file in use cannot be why the leftover stays.
    queue->rescanAfterFailedStop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(left));
}

TEST_F(QueueStartupTest, AnotherCopyRunningTouchesNoFileAndSendsNothingByItself)
{
    LogCapture log;
    // Set before start, because launch recovery is what has to notice the other copy. The triggers
    // are still installed, but recovery is skipped.
    otherInstance = true;
    addDirectly(makeVoiceCapture(600));
    const QString left = leftover(600);
    startAndWaitForTriggers();
    EXPECT_TRUE(log.contains(
        u"⬆️ [CaptureUploadQueue] another copy of the app is running — recovery waits until this copy runs alone"_s));
    EXPECT_TRUE(QFile::exists(left));
    const PendingCapture held = heldUntil(300);
    // 31 s takes the clock past one 30 s timer tick, so timer, network return and waking have all
    // had their chance.
    advance(std::chrono::seconds(31));
    network.report(true);
    wake.wake();
    EXPECT_FALSE(queue->activeId());
    EXPECT_EQ(backend.statusChecks, 0);
    EXPECT_TRUE(record(held.id)->nextAttemptAt) << "the network's return keeps the back-off on disk";

    advance(std::chrono::seconds(100)); // the delayed pass leaves everything alone too
    EXPECT_TRUE(log.contains(u"⬆️ [CaptureUploadQueue] rescan: skippedAnotherInstance"_s));
    EXPECT_TRUE(QFile::exists(left));
}

// D: the network trigger, and what the timer, waking and an account change do.
TEST_F(QueueStartupTest, D_NetworkReturnSendsWaitingCapturesAtOnce)
{
    const PendingCapture held = heldUntil(300);
    startAndWaitForTriggers();
    EXPECT_FALSE(queue->activeId());

    network.report(false);
    EXPECT_FALSE(queue->activeId());
    network.report(true); // first satisfied report: the network came back
    settleDisk(); // due once the released hold is on disk
    EXPECT_EQ(queue->activeId(), held.id);
    waitUntilIdle();
    EXPECT_EQ(uploaded, QList<QUuid>{held.id});
    EXPECT_TRUE(store->all().isEmpty());

    const PendingCapture second = heldUntil(300);
    network.report(true); // satisfied after satisfied: nothing
    EXPECT_FALSE(queue->activeId());
    EXPECT_TRUE(record(second.id)->nextAttemptAt);
    // Going offline first makes the next satisfied report a change again, and only such a change
    // releases the hold.
    network.report(false);
    network.report(true);
    settleDisk();
    EXPECT_EQ(queue->activeId(), second.id);
    waitUntilIdle();
}

TEST_F(QueueStartupTest, D_FirstReportAfterLaunchCountsAsTheNetworkComingBack)
{
    // One scripted failure: the first insert fails as offline and puts the capture on hold, the
    // next attempt goes through.
    backend.insertFailures = {ScriptedUploadBackend::offline()};
    startAndWaitForTriggers();
    const PendingCapture capture = runTask(queue->enqueue(writeRecording(), makeVoiceCapture(0)));
    waitUntilIdle();
    ASSERT_TRUE(record(capture.id));
    // An absent wait becomes an invalid QDateTime, which sorts before any valid one, so the check
    // fails if no hold was written.
    EXPECT_GT(record(capture.id)->nextAttemptAt.value_or(QDateTime()), clock.now().addSecs(30));

    network.report(true);
    settleDisk();
    EXPECT_EQ(queue->activeId(), capture.id);
    waitUntilIdle();
    EXPECT_EQ(uploaded, QList<QUuid>{capture.id});
    EXPECT_TRUE(store->all().isEmpty());
    EXPECT_FALSE(queue->activeId());
}

TEST_F(QueueStartupTest, TimerAndWakeStartOnlyCapturesWhoseWaitHasPassed)
{
    startAndWaitForTriggers();
    // The hold ends at 45 s. The tick at 30 s comes too early, and the tick at 60 s is the first
    // to find it due.
    const PendingCapture held = heldUntil(45);
    advance(std::chrono::seconds(30));
    EXPECT_FALSE(queue->activeId()) << "the timer does not release a hold";
    wake.wake();
    EXPECT_FALSE(queue->activeId()) << "neither does waking";
    advance(std::chrono::seconds(30));
    EXPECT_EQ(queue->activeId(), held.id) << "the 30 s timer sends it once its wait has passed";
    waitUntilIdle();

    // Due after 5 s but looked at after 6 s, with the next timer tick still ahead: the wait has
    // passed and only waking sends it.
    const PendingCapture soon = heldUntil(5);
    advance(std::chrono::seconds(6));
    EXPECT_FALSE(queue->activeId());
    wake.wake();
    EXPECT_EQ(queue->activeId(), soon.id);
    waitUntilIdle();
}

TEST_F(QueueStartupTest, AccountChangeAfterTriggersReleasesThatAccountsHolds)
{
    startAndWaitForTriggers();
    const PendingCapture mine = heldUntil(300);
    const PendingCapture theirs = heldUntil(300, userB);
    account = userB;
    ASSERT_TRUE(accountChanged);
    accountChanged();
    EXPECT_TRUE(itemIds().contains(theirs.id));
    EXPECT_FALSE(itemIds().contains(mine.id));
    // The released hold has to reach the disk before the capture counts as due.
    settleDisk();
    EXPECT_EQ(queue->activeId(), theirs.id);
    EXPECT_TRUE(record(mine.id)->nextAttemptAt) << "another account's hold stays";
    waitUntilIdle();
}

TEST_F(QueueStartupTest, DelayedPassTakesWhatWasTooFreshAndWaitsForAFinishingStop)
{
    LogCapture log;
    // 30 s old is too fresh for launch recovery, while the 600 s old leftovers in other tests are
    // taken.
    const QString fresh = leftover(30);
    startAndWaitForTriggers();
    EXPECT_TRUE(QFile::exists(fresh)) << "modified 30 s before launch";

    captureFiles = CaptureUploadQueue::CaptureFilesState::finishing();
    // The delayed pass falls due within these 125 s and meets a stop still finishing, so it looks
    // again every 5 s: at 130 s it is still put off, at 135 s it runs.
    advance(std::chrono::seconds(125));
    EXPECT_TRUE(QFile::exists(fresh));
    advance(std::chrono::seconds(5));
    EXPECT_TRUE(QFile::exists(fresh)) << "still finishing: another look 5 s later";
    captureFiles = CaptureUploadQueue::CaptureFilesState::none();
    advance(std::chrono::seconds(5));
    waitUntil([&] { return !QFile::exists(fresh); });
    waitUntil([&] { return log.contains(u"⬆️ [CaptureUploadQueue] rescan: ran(leftovers: 1, orphans: 0)"_s); });
    ASSERT_EQ(store->all().size(), 1);
    EXPECT_EQ(store->all().first().status, PendingCapture::Status::awaitingConfirmation());
}

TEST_F(QueueStartupTest, RescanAfterAFailedStopTakesTheStoppedFileAtOnce)
{
    LogCapture log;
    const QString stopped = leftover(5);
    queue->rescanAfterFailedStop(); // not started: nothing
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(stopped));

    startAndWaitForTriggers();
    EXPECT_TRUE(QFile::exists(stopped));
    // The file is as fresh as when launch recovery passed it over, but this rescan does not wait
    // for it to age.
    queue->rescanAfterFailedStop();
    waitUntil([&] { return !QFile::exists(stopped); });
    waitUntil([&] {
        return log.contains(u"⬆️ [CaptureUploadQueue] rescan after a failed stop: ran(leftovers: 1, orphans: 0)"_s);
    });
    EXPECT_EQ(store->all().size(), 1);
}

// A record cut short or overwritten with junk never costs the recording beside it: the record is kept
// aside, the recording is rebuilt from its file and offered for upload. Only audio that cannot be played
// stays "Can't be recovered.".
TEST_F(QueueStartupTest, ADamagedRecordIsSetAsideAndItsRecordingOfferedForUpload)
{
    LogCapture log;
    const QString pending = store->directory();
    const auto named = [&pending](const QUuid &id, const QString &extension) {
        return pending + u'/' + lowerText(id) + extension;
    };
    const QUuid cutShortId = QUuid::createUuid(), junkId = QUuid::createUuid(), unplayableId = QUuid::createUuid(),
                aloneId = QUuid::createUuid();
    // The first half of a real record: what a full disk leaves.
    PendingCapture real = makeVoiceCapture(900);
    // Id and audio name are made to match the file names on disk, so the damage is the only thing
    // wrong with this record.
    real.id = cutShortId;
    real.audioFileName = lowerText(cutShortId) + u".m4a"_s;
    const QByteArray whole = QByteArray::fromStdString(real.toJson(JsonOptions::withDates(PendingCaptureStoreCoders::dates(), UuidCase::upper)).dump());
    // Each row pairs a damaged record with the state of its audio: playable, unplayable or none.
    // The junk row passes its length, 12, because a QByteArray made from a plain C string stops at
    // the first zero byte.
    const struct
    {
        QUuid id;
        QByteArray record;
        bool playable;
        bool audio;
    } cases[] = {
        {cutShortId, whole.left(whole.size() / 2), true, true},
        {junkId, QByteArray("\x00\xff\x13junk\x89PNG\x00", 12), true, true},
        {unplayableId, "{\"id\":", false, true},
        {aloneId, "", false, false},
    };
    for (const auto &damaged : cases) {
        if (damaged.audio) {
            if (damaged.playable)
                tone(named(damaged.id, u".m4a"_s), 2.0);
            else
                unfinalized(named(damaged.id, u".m4a"_s));
            setModified(named(damaged.id, u".m4a"_s), clock.now().addSecs(-600));
        }
        // The file closes at the end of each pass through the loop, which flushes the bytes to
        // disk before the queue starts and reads them.
        QFile file(named(damaged.id, u".json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged.record);
    }

    startAndWaitForTriggers();

    for (const auto &damaged : cases) {
        SCOPED_TRACE(lowerText(damaged.id).toStdString());
        QFile aside(named(damaged.id, u".json.damaged"_s));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << "the damaged record is kept for a person to look at";
        EXPECT_EQ(aside.readAll(), damaged.record);
        EXPECT_TRUE(log.contains(u"⚠️ [CaptureUploadQueue] the record %1 was damaged"_s.arg(lowerText(damaged.id) + u".json"_s)));
        const std::optional<PendingCapture> rebuilt = record(damaged.id);
        // With no audio beside it there is nothing to rebuild from, so the record is set aside and
        // no item appears.
        if (!damaged.audio) {
            EXPECT_FALSE(rebuilt);
            EXPECT_FALSE(itemIds().contains(damaged.id));
            continue;
        }
        ASSERT_TRUE(rebuilt) << "the recording beside it is recovered";
        EXPECT_TRUE(QFile::exists(store->audioPath(*rebuilt)));
        EXPECT_EQ(rebuilt->origin, PendingCapture::Origin::recovered);
        EXPECT_TRUE(itemIds().contains(damaged.id));
        if (damaged.playable) {
            EXPECT_EQ(rebuilt->status, PendingCapture::Status::awaitingConfirmation());
            EXPECT_NEAR(rebuilt->durationSeconds, 2.0, 0.25) << "measured from the file";
            EXPECT_EQ(PendingCaptureRowText::uploadButtonTitle(*rebuilt), u"Upload"_s);
        } else {
            EXPECT_EQ(rebuilt->status, PendingCapture::Status::unrecoverable(u"Can't be recovered."_s));
            EXPECT_EQ(PendingCaptureRowText::uploadButtonTitle(*rebuilt), QString());
        }
    }
    // Records set aside no longer count as unreadable.
    EXPECT_TRUE(store->unreadable().isEmpty());

    // Confirmed, the recording travels as any recovered one.
    queue->uploadRecovered(junkId);
    waitUntilIdle();
    EXPECT_TRUE(uploaded.contains(junkId));
    EXPECT_FALSE(record(junkId));
}

TEST(FolderToRevealTest, OnlyFilesInsideTheStoreFolder)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(u"pending"_s);
    const QString store = root.filePath(u"pending"_s);
    const QString inside = store + u"/a.m4a"_s;
    const QString outside = root.filePath(u"secret.m4a"_s);
    // Opening for writing creates the empty file, and the temporary closes it at once; the
    // function needs files that exist.
    QFile(inside).open(QIODevice::WriteOnly);
    QFile(outside).open(QIODevice::WriteOnly);
    QFile::link(outside, store + u"/link.m4a"_s);

    // Compared with the canonical path, since the temporary folder may itself be reached through a
    // link.
    EXPECT_EQ(folderToReveal(inside, store), QFileInfo(store).canonicalFilePath());
    EXPECT_EQ(folderToReveal(outside, store), std::nullopt);
    // This path begins with the store folder's text but resolves outside it, so comparing prefixes
    // alone would accept it.
    EXPECT_EQ(folderToReveal(store + u"/../secret.m4a"_s, store), std::nullopt);
    EXPECT_EQ(folderToReveal(store + u"/link.m4a"_s, store), std::nullopt) << "a link out of the folder";
    EXPECT_EQ(folderToReveal(store + u"/missing.m4a"_s, store), std::nullopt);
    EXPECT_EQ(folderToReveal(store, store), std::nullopt) << "the folder itself is no file";
}
