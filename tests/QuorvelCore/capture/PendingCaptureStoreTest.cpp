/*
 * Checks the store that keeps each pending capture as a JSON record plus an audio file in one
 * folder. Adopting moves a recording in and writes its record, saving rewrites the record, and
 * removing deletes what belongs to the id. Disk work runs on worker threads, so the tests drive
 * adopt and save through runTask, and after a remove they wait for settled() before looking at the
 * folder. Records are listed by the time of recording.
 */
#include "EventWait.h"
#include "HeldWorkers.h"
#include "TaskRunner.h"
#include "TempFolderTest.h"

#include "capture/PendingCaptureStore.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace quorvel;
using quorvel::test::runTask;
using quorvel::test::TaskOutcome;
using namespace Qt::StringLiterals;

namespace {

// Source audio goes into "recordings", beside the store's "pending" folder, so adopting a file has
// to move it from one folder to another.
class PendingCaptureStoreTest : public test::TempFolderTest
{
protected:
    // Gives the path without creating the folder; the test for a missing folder depends on that.
    QString storeFolder() const { return pathTo(u"pending"_s); }

    // Returns the full path. The QFile closes when it goes out of scope, so the bytes are written
    // out before the caller uses the file. Calling it again is fine, since mkpath also succeeds on
    // an existing folder.
    QString writeFile(const QString &name, const QByteArray &bytes = "audio") const
    {
        QDir().mkpath(pathTo(u"recordings"_s));
        const QString path = pathTo(u"recordings/"_s + name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // The day is fixed and the time of day varies, so the argument alone decides the sort order.
    // The audio name stays empty because adopt fills it in. Pass an id where the test needs to
    // control it; otherwise each call makes a new one.
    static PendingCapture capture(QTime at, QUuid id = QUuid::createUuid())
    {
        return PendingCapture(id, PendingCapture::Kind::voiceNote, QString(), 1.0,
                              QDateTime(QDate(2025, 3, 1), at, Qt::UTC), std::nullopt, std::nullopt, u"p"_s,
                              std::nullopt, std::nullopt, PendingCapture::Origin::uploadFailed,
                              PendingCapture::Status::waiting(), std::nullopt);
    }
};

} // namespace

TEST_F(PendingCaptureStoreTest, AllOfAMissingFolderIsEmptyAndCreatesNothing)
{
    // Neither building the store nor listing it may create the folder.
    PendingCaptureStore store(storeFolder());
    EXPECT_TRUE(store.all().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(storeFolder()));
}

TEST_F(PendingCaptureStoreTest, AdoptMovesTheAudioUnderTheLowerCaseId)
{
    PendingCaptureStore store(storeFolder());
    struct Case
    {
        QString source;
        QString extension;
    };
    // A source without an extension gets m4a, and an existing extension keeps its case: B.CAF ends
    // up as the id plus ".CAF".
    for (const Case &c : {Case{u"a.m4a"_s, u"m4a"_s}, Case{u"noext"_s, u"m4a"_s}, Case{u"B.CAF"_s, u"CAF"_s}}) {
        const QString source = writeFile(c.source);
        // The returned capture is the one to use from here on, as it carries the new audio file
        // name.
        const PendingCapture stored = runTask(store.adopt(source, capture(QTime(10, 0))));
        const QString id = lowerText(stored.id);
        EXPECT_EQ(stored.audioFileName, id + u"."_s + c.extension);
        EXPECT_FALSE(QFileInfo::exists(source));
        EXPECT_TRUE(QFileInfo::exists(store.audioPath(stored)));
        EXPECT_TRUE(QFileInfo::exists(QDir(storeFolder()).filePath(id + u".json"_s)));
        EXPECT_TRUE(store.all().contains(stored));
    }
}

TEST_F(PendingCaptureStoreTest, AdoptReplacesATakenNameAndKeepsAFileAlreadyInPlace)
{
    PendingCaptureStore store(storeFolder());
    const PendingCapture first = capture(QTime(10, 0));
    QDir().mkpath(storeFolder());
    // Puts an older file under the very name adopt will choose, id plus ".m4a", so the move has to
    // replace it.
    QFile old(QDir(storeFolder()).filePath(lowerText(first.id) + u".m4a"_s));
    old.open(QIODevice::WriteOnly);
    old.write("old");
    old.close();
    const PendingCapture stored = runTask(store.adopt(writeFile(u"new.m4a"_s, "new"), first));
    QFile replaced(store.audioPath(stored));
    replaced.open(QIODevice::ReadOnly);
    EXPECT_EQ(replaced.readAll(), "new");
    replaced.close();

    // Adopting the file that already is its destination keeps the recording.
    const PendingCapture again = runTask(store.adopt(store.audioPath(stored), first));
    EXPECT_TRUE(QFileInfo::exists(store.audioPath(again)));
}

TEST_F(PendingCaptureStoreTest, AllSortsOldestFirstAndSkipsForeignFiles)
{
    PendingCaptureStore store(storeFolder());
    // The ids sort against the times: the one starting with 0 was recorded four seconds after the
    // one starting with f. Sorting by id or file name would therefore give the wrong order.
    runTask(store.save(capture(QTime(10, 0, 5), QUuid(u"00000000-0000-4000-8000-000000000001"_s))));
    runTask(store.save(capture(QTime(10, 0, 1), QUuid(u"ffffffff-0000-4000-8000-000000000001"_s))));
    // The right extension with content that cannot be parsed: the file is skipped in the listing
    // but left on disk.
    QFile damaged(QDir(storeFolder()).filePath(u"damaged.json"_s));
    damaged.open(QIODevice::WriteOnly);
    damaged.write("{not json");
    damaged.close();
    // The reverse case, a readable record under an upper-case extension. It is not counted, or the
    // list would have three entries.
    QFile::copy(store.recordPath(QUuid(u"00000000-0000-4000-8000-000000000001"_s)),
                QDir(storeFolder()).filePath(u"upper.JSON"_s));

    const QList<PendingCapture> all = store.all();
    // An assertion, because the index accesses below need both entries.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].recordedAt.time(), QTime(10, 0, 1));
    EXPECT_EQ(all[1].recordedAt.time(), QTime(10, 0, 5));
    EXPECT_TRUE(QFileInfo::exists(damaged.fileName())); // never deleted
}

TEST_F(PendingCaptureStoreTest, SaveReplacesAtomicallyAndRemoveCleansUp)
{
    PendingCaptureStore store(storeFolder());
    PendingCapture stored = runTask(store.adopt(writeFile(u"a.m4a"_s), capture(QTime(10, 0))));
    stored.attempts = 2;
    // Saving twice under one id must overwrite the record. The count of two files below would also
    // reveal a temporary file left behind.
    runTask(store.save(stored));
    runTask(store.save(stored));
    EXPECT_EQ(QDir(storeFolder()).entryList(QDir::Files).size(), 2); // one record, one audio
    EXPECT_EQ(store.all().first().attempts, 2);

    store.remove(QUuid::createUuid()); // nothing there: nothing happens
    store.remove(stored.id);
    // remove() hands back no task, so settled() is what tells that the deletion on disk is done.
    runTask(store.settled());
    EXPECT_TRUE(QDir(storeFolder()).entryList(QDir::Files).isEmpty());

    // An unreadable record is deleted by id, its audio (unknown to the store) stays.
    PendingCapture broken = runTask(store.adopt(writeFile(u"b.m4a"_s), capture(QTime(11, 0))));
    // Opening with WriteOnly truncates the record, so nothing in it names the audio file any more.
    // Only the id is left to find the record by.
    QFile record(store.recordPath(broken.id));
    record.open(QIODevice::WriteOnly);
    record.write("garbage");
    record.close();
    store.remove(broken.id);
    runTask(store.settled());
    EXPECT_FALSE(QFileInfo::exists(store.recordPath(broken.id)));
    EXPECT_TRUE(QFileInfo::exists(store.audioPath(broken)));
}

TEST_F(PendingCaptureStoreTest, RemoveNeverDeletesOutsideTheFolder)
{
    PendingCaptureStore store(storeFolder());
    const QString outside = writeFile(u"keep.m4a"_s);
    PendingCapture hostile = capture(QTime(10, 0));
    // Seen from the store folder, this name leads up and into "recordings", to the very file
    // written above. Removing the capture must delete the record and leave that file alone.
    hostile.audioFileName = u"../recordings/keep.m4a"_s;
    runTask(store.save(hostile));
    store.remove(hostile.id);
    runTask(store.settled());
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(store.all().isEmpty());
}

TEST_F(PendingCaptureStoreTest, DiskStepsRunOffTheCallingThreadInTheOrderAsked)
{
    PendingCaptureStore store(storeFolder());
    const QString source = writeFile(u"a.m4a"_s);
    PendingCapture kept = capture(QTime(10, 0));
    // Adopted before the workers are held, so this capture already has a record and audio on disk
    // when the remove is asked.
    PendingCapture dropped = runTask(store.adopt(writeFile(u"b.m4a"_s), capture(QTime(9, 0))));
    dropped.attempts = 3;
    const auto adopted = std::make_shared<TaskOutcome>();
    const auto saved = std::make_shared<TaskOutcome>();
    // The tasks are declared outside the inner block so that they outlive it and can finish once
    // the workers are released.
    std::optional<QCoro::Task<>> adopting;
    std::optional<QCoro::Task<>> saving;
    {
        // While this object lives, disk steps wait; the end of the block lets them go. That gives
        // the test a moment when everything is asked and nothing is done.
        test::HeldWorkers held;
        adopting.emplace(test::trackOutcome(store.adopt(source, kept), adopted));
        saving.emplace(test::trackOutcome(store.save(dropped), saved));
        // Asked after the save of the same capture, so the queue holds a write followed by a
        // delete. Run in another order, the record would come back.
        store.remove(dropped.id);
        // Lets waiting events run first, so a step that wrongly finished early would show in the
        // checks below.
        ASSERT_TRUE(test::settleEvents());
        // Nothing moved or written on this thread; the removed record left the lists at once.
        EXPECT_TRUE(QFileInfo::exists(source));
        EXPECT_FALSE(QFileInfo::exists(store.recordPath(kept.id)));
        EXPECT_FALSE(adopted->done || saved->done);
        // Empty for two reasons: the dropped capture leaves the list at once, and the kept one
        // does not join it before its adoption is done.
        EXPECT_TRUE(store.all().isEmpty());
    }
    runTask(store.settled());
    EXPECT_TRUE(adopted->done && saved->done);
    EXPECT_FALSE(adopted->error || saved->error);
    ASSERT_EQ(store.all().size(), 1);
    EXPECT_EQ(store.all().first().id, kept.id);
    // The save asked before the remove never brings the record back, on disk or in memory.
    const PendingCaptureStore fresh(storeFolder());
    ASSERT_EQ(fresh.all().size(), 1);
    EXPECT_EQ(fresh.all().first().id, kept.id);
    EXPECT_FALSE(QFileInfo::exists(store.audioPath(dropped)));
    EXPECT_FALSE(QFileInfo::exists(source));
}
