/*
 * Checks that preferences of every kind used here survive a round trip through a settings file and
 * a memory store, and then how the file store copes with damaged files, refused writes and slow
 * disks. One pair of helpers writes and expects a fixed set of values, which the round trip,
 * damage and byte-for-byte tests share. The disk tests take over timing: a manual clock decides
 * when retries fall due, and a callback holds the store's writer thread until the test lets it go.
 * They then compare the file's bytes with what the store says in memory.
 */
#include "EventWait.h"
#include "FileSizeLimit.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "TempFolderTest.h"

#include "preferences/InMemoryPreferences.h"
#include "preferences/SettingsPreferences.h"
#include "support/DiskWriteNotices.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace quorvel;

namespace {

struct StoreKind
{
    const char *name;
    std::function<std::unique_ptr<Preferences>(const QString &path)> open;
    // Whether a second store opened on the same path sees the first one's values. The memory store
    // ignores the path, so the reopening checks are skipped for it.
    bool persists;
};

class PreferencesTest : public test::TempFolderTest, public ::testing::WithParamInterface<StoreKind>
{
protected:
    // Each call builds a new store over the same path. Tests reopen while the first store is still
    // alive, so they have to flush it first.
    std::unique_ptr<Preferences> open() { return GetParam().open(pathTo(QStringLiteral("prefs.conf"))); }
};

// The values are picked for what a text file could lose: a comma inside a list item, lists of one
// and of none, a zero byte, milliseconds, and separators inside a key.
void writeEveryType(Preferences &p)
{
    p.setBool(QStringLiteral("readAloud.enabled"), true);
    p.setInt(QStringLiteral("mac.relocation.declined.v1"), 42);
    p.setDouble(QStringLiteral("island.x"), 12.5);
    p.setString(QStringLiteral("dictation.triggerKey"), QStringLiteral("rightOption"));
    p.setStringList(QStringLiteral("recent"), {QStringLiteral("a"), QStringLiteral("b, c")});
    p.setStringList(QStringLiteral("one"), {QStringLiteral("only")});
    p.setStringList(QStringLiteral("none"), {});
    // The length is given because the literal starts with a zero byte; taken as a C string it
    // would be empty.
    p.setBytes(QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3));
    p.setDate(QStringLiteral("lastSync"), QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15, 250), Qt::UTC));
    p.setString(QStringLiteral("per/user\\key"), QStringLiteral("slash"));
}

void expectEveryType(const Preferences &p)
{
    EXPECT_EQ(p.boolValue(QStringLiteral("readAloud.enabled")), true);
    EXPECT_EQ(p.intValue(QStringLiteral("mac.relocation.declined.v1")), 42);
    EXPECT_EQ(p.doubleValue(QStringLiteral("island.x")), 12.5);
    EXPECT_EQ(p.stringValue(QStringLiteral("dictation.triggerKey")), QStringLiteral("rightOption"));
    EXPECT_EQ(p.stringListValue(QStringLiteral("recent")), (QStringList{QStringLiteral("a"), QStringLiteral("b, c")}));
    EXPECT_EQ(p.stringListValue(QStringLiteral("one")), QStringList{QStringLiteral("only")});
    // An empty list has to come back as a list that is present and empty; an absent value would
    // not compare equal.
    EXPECT_EQ(p.stringListValue(QStringLiteral("none")), QStringList{});
    EXPECT_EQ(p.bytesValue(QStringLiteral("blob")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(p.dateValue(QStringLiteral("lastSync")), QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15, 250), Qt::UTC));
    EXPECT_EQ(p.stringValue(QStringLiteral("per/user\\key")), QStringLiteral("slash"));
    // The slash is part of one key's name and must not make a group or key called "per".
    EXPECT_FALSE(p.contains(QStringLiteral("per")));
}

} // namespace

TEST_P(PreferencesTest, EveryTypeRoundTrips)
{
    auto prefs = open();
    writeEveryType(*prefs);
    expectEveryType(*prefs);
    prefs->flush();
    if (GetParam().persists) {
        auto reopened = open();
        expectEveryType(*reopened);
    }
}

TEST_P(PreferencesTest, MissingRemovedAndMistypedValuesReadAsAbsent)
{
    auto prefs = open();
    EXPECT_FALSE(prefs->boolValue(QStringLiteral("absent")).has_value());
    EXPECT_FALSE(prefs->stringListValue(QStringLiteral("absent")).has_value());
    prefs->setString(QStringLiteral("word"), QStringLiteral("hello"));
    // A word asked for as a number is absent, not 0, so a caller's own default applies instead of
    // a made-up value.
    EXPECT_FALSE(prefs->intValue(QStringLiteral("word")).has_value());
    EXPECT_FALSE(prefs->boolValue(QStringLiteral("word")).has_value());
    EXPECT_FALSE(prefs->dateValue(QStringLiteral("word")).has_value());
    prefs->setBool(QStringLiteral("flag"), false);
    // A stored false is a value and differs from absent, which is why the getters return an
    // optional.
    EXPECT_EQ(prefs->boolValue(QStringLiteral("flag")), false);
    prefs->remove(QStringLiteral("flag"));
    EXPECT_FALSE(prefs->contains(QStringLiteral("flag")));
    prefs->flush();
    if (GetParam().persists) {
        // A fresh store reads the file itself, so this shows that the removal was written and not
        // just made in memory.
        EXPECT_FALSE(open()->contains(QStringLiteral("flag")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PreferencesTest,
    ::testing::Values(
        StoreKind{"settingsFile", [](const QString &path) { return std::make_unique<SettingsPreferences>(path); }, true},
        StoreKind{"inMemory", [](const QString &) { return std::make_unique<InMemoryPreferences>(); }, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SettingsPreferencesTest, StandardAndGroupStoresAreSeparateFilesUnderTheConfigFolder)
{
    auto &standard = SettingsPreferences::standard();
    auto &group = SettingsPreferences::appGroup();
    EXPECT_NE(standard.filePath(), group.filePath());
    // Needs XDG_CONFIG_HOME set for the run; unset, the expected path would begin at /Quorvel/.
    EXPECT_TRUE(standard.filePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quorvel/")));
    standard.setString(QStringLiteral("shared.key"), QStringLiteral("app"));
    EXPECT_FALSE(group.contains(QStringLiteral("shared.key")));
    // The key is taken out again because standard() hands out a shared store, whose file other
    // tests could read.
    standard.remove(QStringLiteral("shared.key"));
}

// A file this store could not have written is kept aside and logged before the first write could replace it;
// one it wrote, with every kind of value in it, is read as it is.
TEST(SettingsPreferencesTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.conf"));
    {
        SettingsPreferences written(path);
        writeEveryType(written);
        written.flush();
    }
    {
        SettingsPreferences sound(path);
        EXPECT_FALSE(sound.foundDamaged());
        expectEveryType(sound);
    }
    // Neither a first start with no file nor the reading of a good one may put anything aside.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged")));

    const struct
    {
        const char *name;
        QByteArray bytes;
    } damages[] = {
        {"binary junk", QByteArray("\x00\x9f\x92\x96\xff\xfe[General]\x01\x02", 16)},
        {"text that is no setting", "mac.firstRun.completed.v1\ntrue\nnot a line of ours\n"},
        {"an unclosed section", "[General\nreadAloud.enabled=true\n"},
        {"an empty file (a crash, a truncation)", QByteArray()},
    };
    for (const auto &damage : damages) {
        SCOPED_TRACE(damage.name);
        {
            // The inner scope closes the file, so the bytes are on disk before the store opens it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damage.bytes);
        }
        // The capture starts before the store is built, since opening the file is what finds the
        // damage.
        test::LogCapture log;
        SettingsPreferences reopened(path);
        EXPECT_TRUE(reopened.foundDamaged());
        // From the second case on, the file set aside by the case before is already there. The
        // same name is still expected, and further down this case's bytes in it, so the newer
        // damage replaces the older.
        ASSERT_EQ(reopened.damagedFileSetAside(), path + QStringLiteral(".damaged"));
        EXPECT_TRUE(log.contains(QStringLiteral("[Preferences] The preferences file was damaged; it was moved to ") + path
                                 + QStringLiteral(".damaged")));
        // The unclosed section holds this very key with a value, and even that is not picked out
        // of a damaged file.
        EXPECT_FALSE(reopened.contains(QStringLiteral("readAloud.enabled")));
        reopened.setBool(QStringLiteral("readAloud.enabled"), true);
        reopened.flush();
        QFile aside(path + QStringLiteral(".damaged"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), damage.bytes) << "the next write leaves the damaged file as it was";
        EXPECT_TRUE(SettingsPreferences(path).boolValue(QStringLiteral("readAloud.enabled")));
    }
}

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // A file that is missing or cannot be opened gives the same empty bytes as an empty one, so
    // callers that compare contents first check that there are some.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// On a disk that fills up (a file-size limit on the process) a rewrite of the settings that cannot be finished
// leaves the earlier file byte for byte, whether it was asked for (flush) or came by itself after a change; the
// values stay readable, are written once there is room, and the user is told once.
TEST(SettingsPreferencesTest, AWriteTheDiskRefusesKeepsTheEarlierFileAndTheValues)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.conf"));
    test::ManualClock clock;
    DiskWriteNotices notices;
    QSignalSpy said(&notices, &DiskWriteNotices::said);
    // Declared after the clock and the notices it points to, so it is destroyed before them.
    // Retries wait on the manual clock and come due only when the test advances it.
    SettingsPreferences prefs(path, &clock, &notices);
    prefs.setString(QStringLiteral("dictation.triggerKey"), QStringLiteral("rightOption"));
    prefs.flush();
    const QByteArray before = bytesOf(path);
    ASSERT_TRUE(before.contains("rightOption"));
    const QString long1(1500, QLatin1Char('n'));

    {
        // With its one key the file is 43 bytes long, so the limit is 51 and a rewrite with the
        // 1500-letter value cannot fit. The limit ends with this scope.
        test::FileSizeLimit full(before.size() + 8);
        // Without the limit in force the writes would succeed and the checks below would say
        // nothing about a full disk.
        ASSERT_TRUE(full.active());
        prefs.setString(QStringLiteral("note.lastOpened"), long1);
        prefs.flush();
        EXPECT_EQ(bytesOf(path), before);
        EXPECT_TRUE(prefs.hasUnwritten());
        // A change writes again by itself on a later turn, and meets the same full disk.
        prefs.setBool(QStringLiteral("readAloud.enabled"), true);
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
        // Brings a retry due while the disk is still full, so the failure is met by a change, by a
        // retry and by flush.
        clock.advance(SettingsPreferences::firstRetry);
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
        // The writer is done with the full disk before there is room again.
        prefs.flush();
        EXPECT_TRUE(prefs.hasUnwritten());
        EXPECT_EQ(bytesOf(path), before);
        EXPECT_EQ(prefs.stringValue(QStringLiteral("note.lastOpened")), long1);
        EXPECT_EQ(prefs.boolValue(QStringLiteral("readAloud.enabled")), true);
    }

    // Room again: the next retry writes everything, with no new change.
    clock.advance(SettingsPreferences::longestRetry);
    // The longest wait covers whatever delay the failures have led to. The write happens on
    // another thread, hence the polling.
    EXPECT_TRUE(test::waitUntil([&] { return !prefs.hasUnwritten(); }));
    const QByteArray after = bytesOf(path);
    EXPECT_TRUE(after.contains("dictation.triggerKey=rightOption")) << after.constData();
    EXPECT_TRUE(after.contains("note.lastOpened=" + long1.toLatin1())) << after.constData();
    EXPECT_TRUE(after.contains("readAloud.enabled=true")) << after.constData();
    // Hidden files are listed too, so a half-written temporary file left by a failed write would
    // show up.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("preferences.conf")});
    // Asserted, since the next line reads the first notice. Several writes failed above, yet just
    // one notice is expected.
    ASSERT_EQ(said.count(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(), DiskWriteNotices::sentence(DiskWriteNotices::settings));
}

namespace {

// Holds the store's writer where the disk would be: each write waits there until the test opens it (or a
// ceiling passes, so a store that waited on it from the test's own thread fails instead of hanging).
class WriterHold
{
public:
    std::function<void()> seam()
    {
        // The callback keeps a pointer to this object, so the hold must outlive the store; the
        // tests declare it first.
        return [this] {
            std::unique_lock lock(m_mutex);
            if (std::this_thread::get_id() == m_testThread)
                m_heldTheTestThread = true;
            // Runs with m_mutex locked, so the function must not call open(), held() or writes():
            // the mutex is not recursive and the writer would lock itself up.
            if (m_onEachWrite)
                m_onEachWrite();
            // m_writes counts the writes that ever arrived, m_held those waiting now; after open()
            // the second falls back to 0 while the first stays.
            ++m_writes;
            ++m_held;
            m_changed.notify_all();
            // The wait gives up the lock, which lets the test call in meanwhile. Once m_open is
            // set it returns at once, so later writes pass straight through.
            m_changed.wait_for(lock, std::chrono::seconds(3), [this] { return m_open; });
            --m_held;
        };
    }
    // Runs on the writer, in turn with the test, before each write.
    void onEachWrite(std::function<void()> look)
    {
        const std::lock_guard lock(m_mutex);
        m_onEachWrite = std::move(look);
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int held()
    {
        const std::lock_guard lock(m_mutex);
        return m_held;
    }
    int writes()
    {
        const std::lock_guard lock(m_mutex);
        return m_writes;
    }
    bool heldTheTestThread()
    {
        const std::lock_guard lock(m_mutex);
        return m_heldTheTestThread;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_onEachWrite;
    // Taken when the hold is built, so it has to be built on the test's own thread.
    const std::thread::id m_testThread = std::this_thread::get_id();
    int m_held = 0;
    int m_writes = 0;
    bool m_open = false;
    bool m_heldTheTestThread = false;
};

} // namespace

// While the disk takes its time, changes, reads and turns of the event loop go on at once and read the newest
// value; the write that was held then puts everything in the file.
TEST(SettingsPreferencesTest, TheInterfaceThreadGoesOnWhileTheDiskIsSlow)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.conf"));
    test::ManualClock clock;
    DiskWriteNotices notices;
    WriterHold disk;
    SettingsPreferences prefs(path, &clock, &notices, disk.seam());
    prefs.setString(QStringLiteral("dictation.triggerKey"), QStringLiteral("rightOption"));
    test::settleEvents();
    EXPECT_TRUE(test::waitUntil([&] { return disk.held() == 1; })) << "the change's own write reaches the disk";
    // The loop has to finish within the hold's three seconds, or the first write would go on by
    // itself and the count below would no longer show it held.
    for (int count = 0; count < 50; ++count) {
        prefs.setInt(QStringLiteral("island.x"), count);
        prefs.remove(QStringLiteral("note.lastOpened"));
        test::settleEvents();
        EXPECT_EQ(prefs.intValue(QStringLiteral("island.x")), count);
    }
    EXPECT_EQ(disk.held(), 1) << "the changes came back while the first write was still held";
    EXPECT_FALSE(disk.heldTheTestThread()) << "the disk was written from the interface thread";

    // Opened before the flush, so that neither the held write nor a following one sits out the
    // ceiling.
    disk.open();
    prefs.flush();
    EXPECT_FALSE(prefs.hasUnwritten());
    const QByteArray written = bytesOf(path);
    EXPECT_TRUE(written.contains("dictation.triggerKey=rightOption\n")) << written.constData();
    // The line break in the search proves the whole value: 49, the last of the 50 counts, and not
    // the start of a longer number.
    EXPECT_TRUE(written.contains("island.x=49\n")) << written.constData();
}

// Many quick changes, some while a write is held and some while the writer runs free: each write the disk sees
// is at least as new as the one before, the waiting ones coalesce, and the newest value is the one kept.
TEST(SettingsPreferencesTest, ManyQuickChangesEndWithTheNewestAndNeverGoBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.conf"));
    WriterHold disk;
    // Filled on the writer's thread and read only after the store's scope has ended, so it needs
    // no lock of its own.
    QList<int> seenOnDisk;
    disk.onEachWrite([&] {
        const QByteArray bytes = bytesOf(path);
        const qsizetype at = bytes.indexOf("count=");
        // In "[General]\ncount=42\n" the key is at 10 and the line break at 18, so 18 - 10 - 6 = 2
        // characters are read. A file not yet written gives -1, which sorts before every count.
        seenOnDisk.append(at < 0 ? -1 : bytes.mid(at + 6, bytes.indexOf('\n', at) - at - 6).toInt());
    });
    {
        SettingsPreferences prefs(path, nullptr, nullptr, disk.seam());
        prefs.setInt(QStringLiteral("count"), 0);
        test::settleEvents();
        ASSERT_TRUE(test::waitUntil([&] { return disk.held() == 1; }));
        for (int count = 1; count < 100; ++count) {
            prefs.setInt(QStringLiteral("count"), count);
            test::settleEvents();
        }
        disk.open();
        // One write carried 0 and the second carries 99; a write for each change would take the
        // count past two.
        EXPECT_TRUE(test::waitUntil([&] { return disk.writes() == 2 && disk.held() == 0; }))
            << "the 99 changes made while the first write was held are one write";
        for (int count = 100; count < 300; ++count) {
            prefs.setInt(QStringLiteral("count"), count);
            test::settleEvents();
        }
        prefs.flush();
        EXPECT_EQ(SettingsPreferences(path).intValue(QStringLiteral("count")), 299);
    }
    // The look comes before each write and sees what the last one left: -1, then 0, then 99. A
    // third entry therefore needs a write from the last 200 changes.
    ASSERT_GE(seenOnDisk.size(), 3);
    EXPECT_TRUE(std::is_sorted(seenOnDisk.cbegin(), seenOnDisk.cend())) << seenOnDisk.size();
    EXPECT_EQ(SettingsPreferences(path).intValue(QStringLiteral("count")), 299);
}

// The end writes the newest values, also those changed on the last turn and while an earlier write was held.
TEST(SettingsPreferencesTest, TheEndWritesTheNewestValues)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.conf"));
    WriterHold disk;
    {
        SettingsPreferences prefs(path, nullptr, nullptr, disk.seam());
        prefs.setString(QStringLiteral("dictation.triggerKey"), QStringLiteral("fn"));
        test::settleEvents();
        ASSERT_TRUE(test::waitUntil([&] { return disk.held() == 1; }));
        // No event loop turn and no flush follow these two changes, so it is left to the store's
        // destructor to get them into the file.
        prefs.setString(QStringLiteral("dictation.triggerKey"), QStringLiteral("rightOption"));
        prefs.setBool(QStringLiteral("readAloud.enabled"), true);
        // Let go before the scope ends, or the destructor would meet a writer still held.
        disk.open();
    }
    SettingsPreferences reopened(path);
    EXPECT_EQ(reopened.stringValue(QStringLiteral("dictation.triggerKey")), QStringLiteral("rightOption"));
    EXPECT_EQ(reopened.boolValue(QStringLiteral("readAloud.enabled")), true);
}

// A file as earlier runs wrote it, every kind of value in it, is read and written back byte for byte.
TEST(SettingsPreferencesTest, AFileOfAnEarlierRunIsWrittenBackByteForByte)
{
    // Some lines need care to read back: a list of one looks like a plain string, the comma inside
    // an item is kept by quotes, and the key's slash is escaped twice, from / to %2F to %252F.
    const QByteArray earlier = "[General]\n"
                               "blob=@ByteArray(\\0\\x1\\xff)\n"
                               "dictation.triggerKey=rightOption\n"
                               "island.x=12.5\n"
                               "lastSync=@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x8d\\xad\\x1\\xd3&\\xd2\\x1)\n"
                               "mac.relocation.declined.v1=42\n"
                               "none=@Invalid()\n"
                               "one=only\n"
                               "per%252Fuser%255Ckey=slash\n"
                               "readAloud.enabled=true\n"
                               "recent=a, \"b, c\"\n";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.conf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    SettingsPreferences prefs(path);
    expectEveryType(prefs);
    // Adding a key and removing it again makes the store really rewrite the file, so the last
    // comparison is with new output and not with a file nobody touched.
    prefs.setString(QStringLiteral("note.lastOpened"), QStringLiteral("a note"));
    prefs.flush();
    EXPECT_TRUE(bytesOf(path).contains("note.lastOpened=a note\n"));
    prefs.remove(QStringLiteral("note.lastOpened"));
    prefs.flush();
    EXPECT_EQ(bytesOf(path), earlier);
}
