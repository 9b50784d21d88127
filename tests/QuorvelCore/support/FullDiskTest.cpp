// The files the app rewrites for the user, on a disk that fills up (a file-size limit on the process): a
// rewrite that cannot be finished leaves the earlier file byte for byte, the values stay in memory and are
// written once there is room, and the user is told once what is not kept.
#include "FileSizeLimit.h"
#include "ManualClock.h"
#include "TaskRunner.h"
#include "TempFolderTest.h"

#include "analytics/AnalyticsPrebuffer.h"
#include "capture/PendingCaptureStore.h"
#include "editing/AccountDraftStore.h"
#include "support/DiskWriteNotices.h"
#include "support/StoredFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using quorvel::test::runTask;

namespace quorvel::test {
namespace {

// The id is fixed because a store is tied to an account: a reopened store has to name the same one
// to find the earlier values.
const QUuid account = QUuid::fromString(u"5d1e2a40-0000-4000-8000-0000000000c1"_s);

// A file that is missing or cannot be opened comes back as empty bytes. That is why the tests
// assert that an earlier snapshot is not empty: two missing files would otherwise compare as
// equal.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lets the writers' reports reach this thread.
void settle()
{
    // Several turns leave room for a report that is passed on by a further queued event. Call this
    // after waiting for the writer, since it does not wait for work still running on another
    // thread.
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
}

// The stores are locals of the tests and hold on to the clock and the notices of this fixture, so
// they are gone before those members are destroyed.
class FullDiskTest : public TempFolderTest
{
protected:
    // The name does double duty: it is the name the store is opened with and the key its trouble
    // is filed under, so isUnkept(name) and sentence(name) speak of the same store.
    std::unique_ptr<AccountDraftStore> openStore(const QString &name)
    {
        auto store = std::make_unique<AccountDraftStore>(folder(), name, [] { return std::optional<QUuid>(account); }, &clock);
        store->tellWhenNotKept(notices, name);
        return store;
    }
    // Hidden files are listed too, so a leftover temporary file shows up in the count even if its
    // name starts with a dot.
    QStringList filesInFolder() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden); }

    // Retries follow this clock, so a test decides when one falls due by advancing it.
    ManualClock clock;
    DiskWriteNotices notices;
    // Declared after the notices because it connects to them when it is built. Each entry is one
    // emission, with the sentence as its first argument.
    QSignalSpy said{&notices, &DiskWriteNotices::said};
};

TEST_F(FullDiskTest, AnAccountFileTheDiskRefusesStaysWholeAndIsWrittenOnceThereIsRoom)
{
    // The owed edits and the composer drafts: the same store over two files, refused together.
    std::unique_ptr<AccountDraftStore> owed = openStore(u"owed-edits"_s);
    std::unique_ptr<AccountDraftStore> drafts = openStore(u"composer-drafts"_s);
    // Small values go to disk before the limit is set, so that there is an earlier file to compare
    // with.
    owed->setValue(u"note/title"_s, Json{{"value", "Planning"}, {"failed", true}});
    drafts->setValue(u"dashboard"_s, Json("Call Greta about the offer"));
    owed->waitForWrites();
    drafts->waitForWrites();
    settle();
    const QByteArray owedBefore = bytesOf(*owed->filePath());
    const QByteArray draftsBefore = bytesOf(*drafts->filePath());
    ASSERT_FALSE(owedBefore.isEmpty());
    ASSERT_FALSE(draftsBefore.isEmpty());
    // At 3000 letters the value alone is far beyond the 512-byte limit set below, so neither
    // rewrite can fit.
    const QString body(3000, u'b');

    {
        FileSizeLimit full(512);
        // If the limit did not take hold, the writes would succeed and the checks below would say
        // nothing about a full disk.
        ASSERT_TRUE(full.active());
        owed->setValue(u"note/body"_s, Json{{"value", body.toStdString()}, {"failed", false}});
        drafts->setValue(u"dashboard"_s, Json(body.toStdString()));
        owed->waitForWrites();
        drafts->waitForWrites();
        settle();
        EXPECT_EQ(bytesOf(*owed->filePath()), owedBefore);
        EXPECT_EQ(bytesOf(*drafts->filePath()), draftsBefore);
        // Another change meets the same full disk: still the earlier files, and no second notice.
        owed->setValue(u"other/title"_s, Json{{"value", "Offer"}, {"failed", false}});
        owed->waitForWrites();
        // Time moves to the first retry while the limit still holds, so a retry as well as a new
        // change is refused.
        clock.advance(LatestFileWriter::firstRetry);
        owed->waitForWrites();
        drafts->waitForWrites();
        settle();
        EXPECT_EQ(bytesOf(*owed->filePath()), owedBefore);
        EXPECT_EQ(bytesOf(*drafts->filePath()), draftsBefore);
        // Two files, one per store: a refused rewrite leaves no partial or temporary file beside
        // them.
        EXPECT_EQ(filesInFolder().size(), 2) << filesInFolder().join(u", "_s).toStdString();
        // The values are still here to read and send.
        EXPECT_EQ(owed->value(u"note/body"_s).value_or(Json())["value"], body.toStdString());
        EXPECT_EQ(drafts->value(u"dashboard"_s), Json(body.toStdString()));
        EXPECT_TRUE(notices.isUnkept(u"owed-edits"_s));
        EXPECT_TRUE(notices.isUnkept(u"composer-drafts"_s));
    }

    // Room again: the next retry writes both without a new change.
    clock.advance(LatestFileWriter::longestRetry);
    owed->waitForWrites();
    drafts->waitForWrites();
    settle();
    EXPECT_FALSE(notices.isUnkept(u"owed-edits"_s));
    EXPECT_FALSE(notices.isUnkept(u"composer-drafts"_s));
    // Both stores are closed first, so what the reopened ones return has to come from disk and not
    // from the memory of the old ones.
    owed.reset();
    drafts.reset();
    std::unique_ptr<AccountDraftStore> reopenedOwed = openStore(u"owed-edits"_s);
    std::unique_ptr<AccountDraftStore> reopenedDrafts = openStore(u"composer-drafts"_s);
    // The keys come back in the order they were first set, including the one set while the disk
    // was full.
    EXPECT_EQ(reopenedOwed->keys(), (QStringList{u"note/title"_s, u"note/body"_s, u"other/title"_s}));
    EXPECT_EQ(reopenedOwed->value(u"note/body"_s).value_or(Json())["value"], body.toStdString());
    EXPECT_EQ(reopenedDrafts->value(u"dashboard"_s), Json(body.toStdString()));

    // Told once for each file, in words.
    QStringList sentences;
    for (const QList<QVariant> &one : said)
        sentences.append(one.at(0).toString());
    // The two writers may report in either order, hence the sort. Two sentences after several
    // refusals show that one file is not announced twice.
    sentences.sort();
    EXPECT_EQ(sentences, (QStringList{DiskWriteNotices::sentence(u"composer-drafts"_s), DiskWriteNotices::sentence(u"owed-edits"_s)}));
}

// Another account signs in and the first comes back while the disk still refuses the first's last change: the
// first's values are the ones it had, not the file's earlier ones, and the change is written once there is room.
TEST_F(FullDiskTest, AnAccountSignedInAgainWhileItsFileIsRefusedKeepsItsLastValues)
{
    const QUuid other = QUuid::fromString(u"5d1e2a40-0000-4000-8000-0000000000c2"_s);
    QUuid signedIn = account;
    // The account is captured by reference, so assigning signedIn switches the account of the open
    // store.
    AccountDraftStore drafts(folder(), u"composer-drafts"_s, [&signedIn] { return std::optional<QUuid>(signedIn); }, &clock);
    drafts.setValue(u"dashboard"_s, Json("Call Greta"));
    drafts.waitForWrites();
    settle();
    const QString body(3000, u'b');
    {
        FileSizeLimit full(512);
        ASSERT_TRUE(full.active());
        drafts.setValue(u"dashboard"_s, Json(body.toStdString()));
        drafts.waitForWrites();
        settle();
        signedIn = other;
        // This read matters for more than its result: the store learns of the switch by asking for
        // the account, so without a call here it might not notice that another one was signed in.
        EXPECT_EQ(drafts.value(u"dashboard"_s), std::nullopt);
        signedIn = account;
        EXPECT_EQ(drafts.value(u"dashboard"_s), Json(body.toStdString())) << "the refused change was lost";
    }
    clock.advance(LatestFileWriter::longestRetry);
    drafts.waitForWrites();
    settle();
    // A second store over the same folder has none of the first one's memory, so the value it
    // returns was written.
    AccountDraftStore reopened(folder(), u"composer-drafts"_s, [] { return std::optional<QUuid>(account); }, &clock);
    EXPECT_EQ(reopened.value(u"dashboard"_s), Json(body.toStdString()));
}

// A buffered write can accept all 4096 bytes and meet the 64-byte limit only when the buffer is
// flushed. A writer that looked at the write's result alone would report success here.
TEST_F(FullDiskTest, TheWholeFileWriterChecksTheFlushNotOnlyTheWrite)
{
    const QString path = pathTo(u"kept.json"_s);
    ASSERT_TRUE(StoredFile::writeAtomically(path, "{\"a\":1}"));
    FileSizeLimit full(64);
    EXPECT_FALSE(StoredFile::writeAtomically(path, QByteArray(4096, 'x')));
    full.lift();
    EXPECT_EQ(bytesOf(path), "{\"a\":1}");
    EXPECT_EQ(filesInFolder(), QStringList{u"kept.json"_s});
}

TEST_F(FullDiskTest, AnalyticsItemsTheDiskRefusesAreHeldAndWrittenWithTheNext)
{
    const QString path = pathTo(u"analytics_prebuffer.json"_s);
    AnalyticsPrebuffer buffer(path);
    buffer.tellWhenNotKept(notices);
    // The 600 letters of padding make one item much larger than the 16 bytes of room left below.
    const auto item = [this](const QString &name) {
        return BufferedItem::make(BufferedItem::Kind::event, name, {{u"padding"_s, QString(600, u'p')}}, clock.now());
    };
    buffer.append(item(u"app_opened"_s));
    buffer.waitUntilIdle();
    const QByteArray before = bytesOf(path);
    ASSERT_FALSE(before.isEmpty());
    {
        // The limit lets the present file fit but not one with a second item, which needs over 600
        // bytes more.
        FileSizeLimit full(before.size() + 16);
        buffer.append(item(u"note_created"_s));
        buffer.waitUntilIdle();
        settle();
        EXPECT_EQ(bytesOf(path), before);
    }
    // The clock is not advanced, so it is this append, not a retry falling due, that brings the
    // held item to disk. The order of the items is kept.
    buffer.append(item(u"note_opened"_s));
    buffer.waitUntilIdle();
    settle();
    QStringList names;
    for (const BufferedItem &kept : decodeBufferedItems(bytesOf(path)))
        names.append(kept.name);
    EXPECT_EQ(names, (QStringList{u"app_opened"_s, u"note_created"_s, u"note_opened"_s}));
    // One notice for the refusal and none for the recovery, which shows in isUnkept alone.
    ASSERT_EQ(said.count(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(), DiskWriteNotices::sentence(DiskWriteNotices::usageData));
    EXPECT_FALSE(notices.isUnkept(DiskWriteNotices::usageData));
}

TEST_F(FullDiskTest, ACaptureRecordTheDiskRefusesKeepsTheEarlierOneAndIsSaid)
{
    PendingCaptureStore store(pathTo(u"pending"_s));
    store.tellWhenNotKept(notices);
    PendingCapture capture(QUuid::createUuid(), PendingCapture::Kind::voiceNote, QString(), 1.0,
                           QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC), std::nullopt, std::nullopt, u"a.m4a"_s,
                           std::nullopt, std::nullopt, PendingCapture::Origin::uploadFailed, PendingCapture::Status::waiting(),
                           std::nullopt);
    runTask(store.save(capture));
    const QByteArray before = bytesOf(store.recordPath(capture.id));
    ASSERT_FALSE(before.isEmpty());
    // The longer error text makes the second record outgrow the first by far more than the 16
    // bytes allowed below.
    capture.lastError = QString(2000, u'e');
    {
        FileSizeLimit full(before.size() + 16);
        // Unlike the stores above, a refused save reaches the caller as an exception. It is tried
        // twice to show that the second refusal adds no notice.
        EXPECT_THROW(runTask(store.save(capture)), PendingCaptureStoreError);
        EXPECT_THROW(runTask(store.save(capture)), PendingCaptureStoreError);
    }
    EXPECT_EQ(bytesOf(store.recordPath(capture.id)), before);
    EXPECT_TRUE(notices.isUnkept(DiskWriteNotices::waitingRecordings));
    // The store does not retry by itself here: the caller saves again, and that success clears the
    // unkept mark.
    runTask(store.save(capture));
    // A fresh store reads the record from disk. If none is found, the empty capture makes the
    // comparison fail instead of dereferencing nothing.
    EXPECT_EQ(PendingCaptureStore(store.directory()).find(capture.id).value_or(PendingCapture()).lastError, capture.lastError);
    EXPECT_FALSE(notices.isUnkept(DiskWriteNotices::waitingRecordings));
    ASSERT_EQ(said.count(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(), DiskWriteNotices::sentence(DiskWriteNotices::waitingRecordings));
}

} // namespace
} // namespace quorvel::test
