// The queue as a user's machine attacks it: many captures failing at once, a damaged record, a stop
// killed while its recording was being rewritten.
#include "LaunchRecoveryFixture.h"

#include "capture/AudioContainerCheck.h"

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Each failure used to start the next attempt on the same call stack: one kick ran every attempt.
TEST_F(LaunchRecoveryTest, ManyFailingCapturesTakeOneAttemptPerTurnOfTheEventLoop)
{
    constexpr int count = 40;
    backend.stepDelay = Clock::Duration(0);
    QList<QUuid> ids;
    for (int i = 0; i < count; ++i) {
        ids.append(addDirectly(makeVoiceCapture(1000 - i)).id);
        backend.statusFailures.append(ScriptedUploadBackend::offline());
    }

    queue->kick();
    EXPECT_EQ(backend.statusChecks, 1) << "one kick makes one attempt and returns";
    // Each failure ends once its record is written.
    for (int turn = 0; turn < 4 * count && backend.statusChecks < count; ++turn)
        settleDisk();
    settleDisk();
    EXPECT_EQ(backend.statusChecks, count);
    EXPECT_FALSE(queue->activeId());
    EXPECT_EQ(itemIds(), ids) << "every failed capture is listed, oldest recording first";
    for (const PendingCapture &capture : store->all()) {
        EXPECT_EQ(capture.attempts, 1);
        EXPECT_TRUE(capture.nextAttemptAt.has_value());
    }

    // Held until their back-off: the timer's kick sends nothing.
    queue->kick();
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.statusChecks, count);
    // What the queue keeps in memory is what a relaunch reads from disk.
    const PendingCaptureStore relaunched(store->directory());
    EXPECT_EQ(relaunched.all(), store->all());
}

TEST(PendingCaptureStoreMemoryTest, ReadsTheFolderOnceAndWritesThrough)
{
    QTemporaryDir folder;
    const PendingCaptureStore store(folder.path());
    PendingCapture capture(QUuid::createUuid(), PendingCapture::Kind::voiceNote, u"a.m4a"_s, 1.5,
                           QDateTime(QDate(2026, 5, 1), QTime(9, 0, 0, 700), Qt::UTC), std::nullopt, std::nullopt,
                           u"🎤 Processing voice note..."_s, std::nullopt, std::nullopt,
                           PendingCapture::Origin::uploadFailed, PendingCapture::Status::waiting(), std::nullopt);
    capture.nextAttemptAt = QDateTime(QDate(2026, 5, 1), QTime(9, 5, 0, 300), Qt::UTC);
    runTask(store.save(capture));
    const PendingCapture kept = store.all().value(0);
    EXPECT_EQ(kept.recordedAt, QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC)) << "kept as the file holds it";
    EXPECT_EQ(kept, PendingCaptureStore(folder.path()).all().value(0));

    // A record another program drops in is seen after a reload, not on every read.
    PendingCapture other = capture;
    other.id = QUuid::createUuid();
    const PendingCaptureStore another(folder.path());
    runTask(another.save(other));
    EXPECT_EQ(store.all().size(), 1);
    store.reload();
    EXPECT_EQ(store.all().size(), 2);
    store.remove(other.id);
    EXPECT_EQ(store.all(), QList<PendingCapture>{kept});
    runTask(store.settled());
    EXPECT_FALSE(QFile::exists(store.recordPath(other.id)));
}

// A damaged record that cannot be set aside stays visible, so its recording is never lost to the user.
TEST_F(LaunchRecoveryTest, DamagedRecordsThatCannotBeSetAsideAreListedForTheUserToRevealOrDelete)
{
    QStringList revealed;
    CaptureUploadQueue::Collaborators hooks{
        .store = *store,
        .uploader = *uploader,
        .currentUserId = [this] { return account; },
        .deleteServerEntry = [this](QUuid id) { return recordServerDelete(id); },
        .otherInstanceRunning = [] { return false; },
        .clock = clock,
        .notifications = notifications,
        .revealFile = [&revealed](QString path) { revealed.append(path); },
        .captureFolders = {pathTo(u"meetings"_s), pathTo(u"recordings"_s)},
    };
    CaptureUploadQueue listing(std::move(hooks));

    const PendingCapture healthy = addDirectly(makeVoiceCapture(4000));
    const PendingCapture withAudio = addDirectly(makeVoiceCapture(3000));
    const PendingCapture withoutAudio = addDirectly(makeVoiceCapture(2000));
    for (const PendingCapture &damaged : {withAudio, withoutAudio}) {
        QFile record(store->recordPath(damaged.id));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
        record.write(R"({"id":")" + lowerText(damaged.id).toUtf8() + R"(","kind":"voiceNo)"); // cut off mid-write
    }
    ASSERT_TRUE(QFile::remove(store->audioPath(withoutAudio)));
    QFile foreign(store->directory() + u"/settings-backup.json"_s);
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("{}");
    foreign.close();
    store->reload(); // as at the next launch
    // A folder where the damaged records cannot be set aside (which would recover their audio).
    store->setRecordWritesRefused(true);

    listing.start();
    // Listed among the failed captures, ownerless, with a sentence; a foreign file stays invisible.
    QList<QUuid> listed;
    for (const PendingCapture &item : listing.items())
        listed.append(item.id);
    EXPECT_EQ(listed.size(), 3);
    EXPECT_TRUE(listed.contains(healthy.id) && listed.contains(withAudio.id) && listed.contains(withoutAudio.id));
    const auto itemOf = [&listing](const QUuid &id) {
        for (const PendingCapture &item : listing.items())
            if (item.id == id)
                return item;
        return PendingCapture();
    };
    EXPECT_EQ(itemOf(withAudio.id).status,
              PendingCapture::Status::unrecoverable(
                  u"The details of this recording are damaged, so it can't be uploaded. Its audio is still on this "
                  u"computer: show it in the file manager to keep a copy, or delete it."_s));
    EXPECT_FALSE(itemOf(withAudio.id).userId);
    EXPECT_EQ(itemOf(withoutAudio.id).status.reason.left(62),
              u"The details of this recording are damaged and no audio was fou"_s);

    // Never sent, never handed out for changes, never touched by a recovery pass.
    listing.kick();
    QCoreApplication::processEvents();
    EXPECT_NE(listing.activeId(), withAudio.id);
    EXPECT_FALSE(listing.pendingCapture(withAudio.id));
    listing.retry(withAudio.id);
    EXPECT_EQ(runTask(listing.rescan(true, clock.now().addSecs(600))), CaptureUploadQueue::RescanResult::ran(0, 0));
    EXPECT_TRUE(QFile::exists(store->audioPath(withAudio)));
    EXPECT_TRUE(readAll(store->recordPath(withAudio.id)).endsWith(u"voiceNo"_s)) << "the damaged record is kept as it is";

    listing.revealInFileManager(withAudio.id);
    listing.revealInFileManager(withoutAudio.id);
    EXPECT_EQ(revealed, (QStringList{store->audioPath(withAudio), store->recordPath(withoutAudio.id)}));

    // Only the user's Delete removes it, audio included.
    listing.deleteCapture(withAudio.id);
    settleDisk();
    EXPECT_FALSE(QFile::exists(store->audioPath(withAudio)));
    EXPECT_FALSE(QFile::exists(store->recordPath(withAudio.id)));
    listing.deleteCapture(withoutAudio.id);
    settleDisk();
    EXPECT_FALSE(QFile::exists(store->recordPath(withoutAudio.id)));
    ASSERT_EQ(listing.items().size(), 1);
    EXPECT_EQ(listing.items().first().id, healthy.id);
    EXPECT_TRUE(QFile::exists(foreign.fileName()));
}

// A kill during the stop-time rewrite left a hidden ".part" beside the recording that nothing removed.
TEST_F(LaunchRecoveryTest, StalePartialRewritesAreSettledBeforeLeftoversAreRecovered)
{
    LogCapture log;
    const QDateTime now = clock.now();
    const QDateTime start = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() - 3600, Qt::UTC);
    const auto partialOf = [this](const QString &name) { return recordings(u"."_s + name + u".part"_s); };
    const auto nameAt = [&start](int minutes) { return recorderName(u"recording_"_s, start.addSecs(60 * minutes), u"m4a"_s); };

    struct Case
    {
        const char *what;
        bool recordingThere;
        bool recordingPlays;
        bool partialPlays;
        bool fresh;
        bool partialStays;
        bool recovered; // as awaiting confirmation
    };
    const QList<Case> cases = {
        {"whole recording, cut-off rewrite", true, true, false, false, false, true},
        {"whole recording, finished rewrite", true, true, true, false, false, true},
        {"damaged recording, finished rewrite", true, false, true, false, false, true},
        {"only the finished rewrite", false, false, true, false, false, true},
        {"rewrite still being written", true, true, false, true, true, false},
    };
    QStringList partials;
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const QString name = nameAt(i);
        if (c.recordingThere)
            c.recordingPlays ? (void)tone(recordings(name), 2.0) : (void)unfinalized(recordings(name));
        const QString partial = c.partialPlays ? tone(partialOf(name), 2.0) : unfinalized(partialOf(name));
        partials.append(partial);
        setModified(partial, now.addSecs(c.fresh ? -20 : -600));
        if (c.recordingThere)
            setModified(recordings(name), now.addSecs(c.fresh ? -20 : -600));
    }

    queue->start();
    waitUntil([this] { return queue->triggersInstalled(); });
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QFile::exists(partials[i]), c.partialStays);
        const std::optional<PendingCapture> record = recordStartedAt(start.addSecs(60 * i));
        EXPECT_EQ(record.has_value(), c.recovered);
        if (record) {
            EXPECT_EQ(record->status, PendingCapture::Status::awaitingConfirmation());
        }
    }
    EXPECT_TRUE(log.contains(u"removed ."_s + nameAt(0) + u".part — "_s + nameAt(0) + u" is whole"_s));
}
