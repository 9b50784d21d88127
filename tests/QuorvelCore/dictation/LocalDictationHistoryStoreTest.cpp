/*
 * Checks the dictation history store against real files in a temporary folder, with a fixed clock
 * for the age limit. The first fixture covers a store without an account: size and age limits,
 * ordering, damaged or unreadable files, and clearing. The second covers the file's owner as
 * accounts sign in and out between launches. The store's writes are only certain to be on disk
 * after `waitForWrites`, so tests call it, directly or through a helper, before looking at the
 * file.
 */
#include "ManualClock.h"
#include "TempFolderTest.h"

#include "dictation/LocalDictationHistoryStore.h"

#include <nlohmann/json.hpp>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Drops the calling thread's powers to read past file permissions while it lives, so a mode-000 file is
// unreadable even for root (the store reads on the calling thread).
class WithoutFileOverride
{
public:
    // Reads the thread's capabilities and keeps them for the destructor. If that read fails
    // nothing is changed, and the destructor restores nothing.
    WithoutFileOverride()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_saved = syscall(SYS_capget, &m_header, m_data) == 0;
        if (!m_saved)
            return;
        // This capability version spreads its flags over two structs; both flags cleared here have
        // numbers below 32 and so sit in the first.
        __user_cap_data_struct reduced[2] = {m_data[0], m_data[1]};
        // Only the effective set is lowered. The permitted set keeps both flags, which is what
        // allows the destructor to raise them again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &m_header, reduced);
    }
    // Has to run on the thread that built the object, because the raw call changes the calling
    // thread alone.
    ~WithoutFileOverride()
    {
        if (m_saved)
            syscall(SYS_capset, &m_header, m_data);
    }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_data[2]{};
    bool m_saved = false;
};

class LocalDictationHistoryStoreTest : public TempFolderTest
{
protected:
    QString dataFolder() const { return pathTo(u"Quorvel"_s); }
    QString historyPath() const { return pathTo(u"Quorvel/dictation-history.json"_s); }
    QString corruptPath() const { return historyPath() + u".corrupt"_s; }

    // `n` becomes the last twelve digits of the id, so equal numbers give equal ids: 7 ends in
    // 000000000007. The date counts back from the fixture's clock.
    DictationRecord record(int n, qint64 secondsAgo, const QString &text = u"hello"_s) const
    {
        DictationRecord dictation;
        dictation.id = QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
        dictation.cleanedText = text;
        dictation.createdAt = clock.now().addSecs(-secondsAgo);
        return dictation;
    }

    // Returns void because ASSERT_TRUE needs that. The file is closed on return, so the bytes are
    // on disk before a store reads them.
    void writeFile(const QByteArray &bytes) const
    {
        QDir().mkpath(dataFolder());
        QFile file(historyPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // What the file holds once the fixture's store has written its last change.
    QByteArray fileBytes(const QString &path) const
    {
        // Waits for the fixture's `store` alone; a test that creates another store has to wait for
        // that one itself. A missing file reads as empty bytes.
        store.waitForWrites();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    nlohmann::ordered_json fileJson() const { return nlohmann::ordered_json::parse(fileBytes(historyPath()).toStdString()); }

    // A fixed time makes the age limit and the written dates exact. Declared before `store`, which
    // uses it and is destroyed first.
    ManualClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC)};
    LocalDictationHistoryStore store{dataFolder(), clock};
};

TEST_F(LocalDictationHistoryStoreTest, ABurstOfAppendsEndsWithTheLastList)
{
    for (int n = 1; n <= 50; ++n)
        store.append(record(n, 1000 - n));
    ASSERT_EQ(fileJson().size(), 50u);
    // Record 50 is 950 seconds old and record 1 is 999, so the last one appended is the newest and
    // stands first.
    EXPECT_EQ(fileJson()[0]["id"], "00000000-0000-4000-8000-000000000050");
    // No wait between the two calls: if the removal ran after the write, no file would be left.
    store.clearAll();
    store.append(record(99, 0));
    ASSERT_EQ(fileJson().size(), 1u) << "a removal and a write keep their order";
}

TEST_F(LocalDictationHistoryStoreTest, SixHundredRecordsLoadAsTheNewestFiveHundredAndAreRewritten)
{
    QList<DictationRecord> records;
    // One minute apart, so the oldest is ten hours old and only the limit on the number of records
    // applies.
    for (int n = 1; n <= 600; ++n)
        records.append(record(n, n * 60));
    writeFile(LocalDictationHistoryStore::encode(records));

    const QList<DictationRecord> loaded = store.load();
    ASSERT_EQ(loaded.size(), 500);
    EXPECT_EQ(loaded.first(), records.first());
    // Index 499 holds record 500, the oldest one kept.
    EXPECT_EQ(loaded.last(), records[499]);
    EXPECT_EQ(fileJson().size(), 500u);
    store.waitForWrites();
    // The mask drops Qt's separate owner bits and keeps those for user, group and others, so any
    // access for the latter two fails the comparison.
    EXPECT_EQ(QFileInfo(historyPath()).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser) << "user-only";
}

TEST_F(LocalDictationHistoryStoreTest, AgeRuleDropsExactlyThirtyDaysAndKeepsASecondYounger)
{
    // 30 × 86,400 seconds. The limit itself is already too old: 2,591,999 stays and 2,592,000
    // goes.
    constexpr qint64 thirtyDays = 2'592'000;
    writeFile(LocalDictationHistoryStore::encode({record(1, thirtyDays - 1), record(2, thirtyDays)}));
    const QList<DictationRecord> loaded = store.load();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].id, record(1, 0).id);

    // Every record too old: the file becomes an empty array.
    store.waitForWrites();
    LocalDictationHistoryStore other{dataFolder(), clock};
    writeFile(LocalDictationHistoryStore::encode({record(3, thirtyDays + 5), record(4, thirtyDays * 2)}));
    EXPECT_TRUE(other.load().isEmpty());
    // `fileBytes` would wait only for the fixture's store, and this write belongs to `other`.
    other.waitForWrites();
    EXPECT_EQ(fileBytes(historyPath()), "[]");
}

TEST_F(LocalDictationHistoryStoreTest, DuplicateIdsAndEqualDatesSurviveAWriteAndARead)
{
    DictationRecord first = record(7, 100, u"first"_s);
    DictationRecord second = record(7, 100, u"second"_s);
    DictationRecord tieLow = record(1, 50);
    DictationRecord tieHigh = record(9, 50);
    writeFile(LocalDictationHistoryStore::encode({first, tieLow, second, tieHigh}));
    const QList<DictationRecord> loaded = store.load();
    // Four records go in and three come out, because `first` and `second` share an id.
    ASSERT_EQ(loaded.size(), 3);
    EXPECT_EQ(loaded[0].id, tieHigh.id) << "equal dates: the greater upper-case id first";
    EXPECT_EQ(loaded[1].id, tieLow.id);
    // Of two records with the same id, the one later in the file wins.
    EXPECT_EQ(loaded[2].cleanedText, u"second"_s);

    LocalDictationHistoryStore reread{dataFolder(), clock};
    EXPECT_EQ(reread.load(), loaded);
    // Fifty seconds before 12:00:00, written in UTC with whole seconds.
    EXPECT_EQ(fileJson()[0]["created_at"], "2026-06-01T11:59:10Z");
}

TEST_F(LocalDictationHistoryStoreTest, ADamagedFileIsSetAsideAndTheNextAppendStartsAFreshOne)
{
    writeFile("this is not json");
    EXPECT_TRUE(store.load().isEmpty());
    // Checked without waiting: the damaged file has been moved by the time `load` returns.
    EXPECT_FALSE(QFileInfo::exists(historyPath()));
    EXPECT_EQ(fileBytes(corruptPath()), "this is not json");
    EXPECT_EQ(QFileInfo(corruptPath()).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser) << "user-only";

    store.append(record(1, 0));
    ASSERT_EQ(fileJson().size(), 1u);
    EXPECT_EQ(fileJson()[0]["cleaned_text"], "hello");

    // A second damaged file replaces the first one set aside; a valid array of wrong things is damaged too.
    writeFile(R"([{"id":"nope"}])");
    // The id is no UUID, so the content counts as damaged although it parses as JSON.
    LocalDictationHistoryStore later{dataFolder(), clock};
    EXPECT_TRUE(later.load().isEmpty());
    EXPECT_EQ(fileBytes(corruptPath()), R"([{"id":"nope"}])");
}

TEST_F(LocalDictationHistoryStoreTest, AnUnreadableFileIsSetAsideNotOverwritten)
{
    writeFile(LocalDictationHistoryStore::encode({record(1, 10, u"keep me"_s)}));
    ASSERT_TRUE(QFile::setPermissions(historyPath(), {}));
    {
        // Lives only in this block, so the powers are back before the later checks look at the
        // files.
        WithoutFileOverride unprivileged;
        // Tries the read first, because where it still succeeds the case cannot be set up and the
        // test is skipped.
        QFile probe(historyPath());
        if (probe.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "this process reads mode-000 files even without its override powers";
        EXPECT_TRUE(store.load().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(historyPath()));
    ASSERT_TRUE(QFileInfo::exists(corruptPath()));

    store.append(record(2, 0, u"new"_s));
    EXPECT_EQ(fileJson().size(), 1u);
    EXPECT_EQ(fileJson()[0]["cleaned_text"], "new");
    EXPECT_TRUE(fileBytes(corruptPath()).contains("keep me")) << "the set-aside copy is untouched";
}

TEST_F(LocalDictationHistoryStoreTest, AFolderInThePlaceOfTheFileIsNeverWrittenOver)
{
    // Something that exists but cannot be read as a file, also for root.
    ASSERT_TRUE(QDir().mkpath(historyPath() + u"/inner"_s));
    EXPECT_TRUE(store.load().isEmpty());
    // The folder is renamed as it stands, with its contents, which frees the path for the next
    // write.
    EXPECT_TRUE(QFileInfo(corruptPath()).isDir());
    store.append(record(1, 0));
    EXPECT_EQ(fileJson().size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(corruptPath() + u"/inner"_s));
}

TEST_F(LocalDictationHistoryStoreTest, AppendToNothingWritesOneElementAndClearAllNeverReadsAgain)
{
    // Neither a `load` nor an existing folder is needed first: the store creates the folder
    // itself, and the check below covers its permissions.
    store.append(record(1, 0));
    EXPECT_EQ(fileJson().size(), 1u);
    EXPECT_EQ(QFileInfo(dataFolder()).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser | QFile::ExeUser) << "user-only";

    store.clearAll();
    store.waitForWrites();
    EXPECT_FALSE(QFileInfo::exists(historyPath()));
    // A file that appears afterwards is not read: the cleared list stands until something is appended.
    writeFile(LocalDictationHistoryStore::encode({record(2, 0)}));
    EXPECT_TRUE(store.load().isEmpty());

    // Removing an id that is not in the list still writes the list, so the file that appeared in
    // the meantime is replaced by an empty array.
    store.remove(record(9, 0).id);
    EXPECT_EQ(fileBytes(historyPath()), "[]");
}

TEST_F(LocalDictationHistoryStoreTest, WithoutAFolderEverythingIsEmptyAndNothingIsWritten)
{
    // An empty folder path leaves the store without a file, and the list then lives only as long
    // as the object.
    LocalDictationHistoryStore nowhere{QString(), clock};
    EXPECT_FALSE(nowhere.fileURL());
    nowhere.append(record(1, 0));
    EXPECT_EQ(nowhere.load().size(), 1) << "kept in memory";
    nowhere.clearAll();
    EXPECT_TRUE(nowhere.load().isEmpty());
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// The file follows the signed-in account: each launch is a store of its own over the same folder.
class AccountHistoryTest : public TempFolderTest
{
protected:
    // The callback reads `signedIn` whenever the store asks, so a test can also switch accounts
    // under a running store.
    std::unique_ptr<LocalDictationHistoryStore> launch()
    {
        return std::make_unique<LocalDictationHistoryStore>(pathTo(u"Quorvel"_s), clock, [this] { return signedIn; });
    }
    // `n` sets both the id and the age in seconds, so a smaller number is a newer record.
    DictationRecord record(int n, const QString &text) const
    {
        DictationRecord dictation;
        dictation.id = QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
        dictation.cleanedText = text;
        dictation.createdAt = clock.now().addSecs(-n);
        return dictation;
    }
    // A record without text gives an empty string, so the list keeps its length and a missing text
    // shows up in a comparison.
    static QStringList texts(const QList<DictationRecord> &records)
    {
        QStringList out;
        for (const auto &r : records)
            out.append(r.cleanedText.value_or(QString()));
        return out;
    }
    // Waits for no store, so a test has to call `waitForWrites` on the launched one first.
    QByteArray fileBytes() const
    {
        QFile file(pathTo(u"Quorvel/dictation-history.json"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ManualClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC)};
    const QUuid alice = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-000000000001"_s);
    const QUuid bob = QUuid::fromString(u"BBBBBBBB-0000-4000-8000-000000000002"_s);
    // Empty while nobody is signed in.
    std::optional<QUuid> signedIn;
};

TEST_F(AccountHistoryTest, AnotherAccountNeverSeesTheWordsAndTheSameAccountKeepsThem)
{
    signedIn = alice;
    {
        auto store = launch();
        store->append(record(1, u"alice's words"_s));
        store->waitForWrites();
    }
    const nlohmann::ordered_json written = nlohmann::ordered_json::parse(fileBytes().toStdString());
    // With an account the file is an object that names its owner, not the bare array of the first
    // fixture. The owner is stored as `ownerOf` gives it.
    EXPECT_EQ(written["account"], LocalDictationHistoryStore::ownerOf(alice).toStdString());
    EXPECT_FALSE(fileBytes().contains("aaaaaaaa")) << "the id itself is not written";

    // Her session ended while the app was closed: a signed-out launch shows nothing and keeps the file.
    signedIn.reset();
    {
        auto store = launch();
        EXPECT_TRUE(store->load().isEmpty());
        // With nobody signed in and another owner's file on disk, the append must not reach that
        // file.
        store->append(record(2, u"nobody's"_s));
        store->waitForWrites();
    }
    EXPECT_TRUE(fileBytes().contains("alice's words"));
    EXPECT_FALSE(fileBytes().contains("nobody's"));

    // She signs in again: hers are there.
    signedIn = alice;
    {
        auto store = launch();
        EXPECT_EQ(texts(store->load()), QStringList{u"alice's words"_s});
    }

    // Someone else signs in at the next launch, or in the same run: none of hers, and the file is gone.
    signedIn = bob;
    {
        auto store = launch();
        // Loading under another account is enough to discard the file; Bob has not appended
        // anything yet.
        EXPECT_TRUE(store->load().isEmpty());
        store->waitForWrites();
        EXPECT_FALSE(fileBytes().contains("alice's words"));
        store->append(record(3, u"bob's words"_s));
        EXPECT_EQ(texts(store->load()), QStringList{u"bob's words"_s});
        // Switches the account under a store that already holds Bob's list, which must not be
        // shown to Alice either.
        signedIn = alice;
        EXPECT_TRUE(store->load().isEmpty()) << "her copy was discarded; her dictations come back from the backend";
        store->waitForWrites();
    }
}

TEST_F(AccountHistoryTest, AFileWithoutAnOwnerBecomesTheFirstAccountsAndABrokenOwnerIsSetAside)
{
    QDir().mkpath(pathTo(u"Quorvel"_s));
    {
        // The block closes the file, so its bytes are written out before the launched store reads
        // it.
        QFile file(pathTo(u"Quorvel/dictation-history.json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LocalDictationHistoryStore::encode({record(1, u"older words"_s)}));
    }
    signedIn = alice;
    {
        auto store = launch();
        // A bare array names no owner, so the account that is signed in takes it over, and the
        // rewritten file carries that owner.
        EXPECT_EQ(texts(store->load()), QStringList{u"older words"_s});
        store->waitForWrites();
    }
    EXPECT_EQ(nlohmann::ordered_json::parse(fileBytes().toStdString())["account"], LocalDictationHistoryStore::ownerOf(alice).toStdString());

    {
        QFile file(pathTo(u"Quorvel/dictation-history.json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An object without "account" is not treated like the old bare array: nobody takes it
        // over, and it is set aside as damaged.
        file.write(R"({"records": []})");
    }
    auto store = launch();
    EXPECT_TRUE(store->load().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(pathTo(u"Quorvel/dictation-history.json.corrupt"_s)));
}

} // namespace
} // namespace quorvel::test
