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

#include <functional>
#include <memory>

using namespace quorvel;

namespace {

struct StoreKind
{
    const char *name;
    std::function<std::unique_ptr<Preferences>(const QString &path)> open;
    bool persists;
};

class PreferencesTest : public test::TempFolderTest, public ::testing::WithParamInterface<StoreKind>
{
protected:
    std::unique_ptr<Preferences> open() { return GetParam().open(pathTo(QStringLiteral("prefs.conf"))); }
};

void writeEveryType(Preferences &p)
{
    p.setBool(QStringLiteral("readAloud.enabled"), true);
    p.setInt(QStringLiteral("mac.relocation.declined.v1"), 42);
    p.setDouble(QStringLiteral("island.x"), 12.5);
    p.setString(QStringLiteral("dictation.triggerKey"), QStringLiteral("rightOption"));
    p.setStringList(QStringLiteral("recent"), {QStringLiteral("a"), QStringLiteral("b, c")});
    p.setStringList(QStringLiteral("one"), {QStringLiteral("only")});
    p.setStringList(QStringLiteral("none"), {});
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
    EXPECT_EQ(p.stringListValue(QStringLiteral("none")), QStringList{});
    EXPECT_EQ(p.bytesValue(QStringLiteral("blob")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(p.dateValue(QStringLiteral("lastSync")), QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15, 250), Qt::UTC));
    EXPECT_EQ(p.stringValue(QStringLiteral("per/user\\key")), QStringLiteral("slash"));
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
    EXPECT_FALSE(prefs->intValue(QStringLiteral("word")).has_value());
    EXPECT_FALSE(prefs->boolValue(QStringLiteral("word")).has_value());
    EXPECT_FALSE(prefs->dateValue(QStringLiteral("word")).has_value());
    prefs->setBool(QStringLiteral("flag"), false);
    EXPECT_EQ(prefs->boolValue(QStringLiteral("flag")), false);
    prefs->remove(QStringLiteral("flag"));
    EXPECT_FALSE(prefs->contains(QStringLiteral("flag")));
    prefs->flush();
    if (GetParam().persists) {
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
    EXPECT_TRUE(standard.filePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quorvel/")));
    standard.setString(QStringLiteral("shared.key"), QStringLiteral("app"));
    EXPECT_FALSE(group.contains(QStringLiteral("shared.key")));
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
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damage.bytes);
        }
        test::LogCapture log;
        SettingsPreferences reopened(path);
        EXPECT_TRUE(reopened.foundDamaged());
        ASSERT_EQ(reopened.damagedFileSetAside(), path + QStringLiteral(".damaged"));
        EXPECT_TRUE(log.contains(QStringLiteral("[Preferences] The preferences file was damaged; it was moved to ") + path
                                 + QStringLiteral(".damaged")));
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
    SettingsPreferences prefs(path, &clock, &notices);
    prefs.setString(QStringLiteral("dictation.triggerKey"), QStringLiteral("rightOption"));
    prefs.flush();
    const QByteArray before = bytesOf(path);
    ASSERT_TRUE(before.contains("rightOption"));
    const QString long1(1500, QLatin1Char('n'));

    {
        test::FileSizeLimit full(before.size() + 8);
        ASSERT_TRUE(full.active());
        prefs.setString(QStringLiteral("note.lastOpened"), long1);
        prefs.flush();
        EXPECT_EQ(bytesOf(path), before);
        EXPECT_TRUE(prefs.hasUnwritten());
        // A change writes again by itself on a later turn, and meets the same full disk.
        prefs.setBool(QStringLiteral("readAloud.enabled"), true);
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
        clock.advance(SettingsPreferences::firstRetry);
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(bytesOf(path), before);
        EXPECT_EQ(prefs.stringValue(QStringLiteral("note.lastOpened")), long1);
        EXPECT_EQ(prefs.boolValue(QStringLiteral("readAloud.enabled")), true);
    }

    // Room again: the next retry writes everything, with no new change.
    clock.advance(SettingsPreferences::longestRetry);
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(prefs.hasUnwritten());
    const QByteArray after = bytesOf(path);
    EXPECT_TRUE(after.contains("dictation.triggerKey=rightOption")) << after.constData();
    EXPECT_TRUE(after.contains("note.lastOpened=" + long1.toLatin1())) << after.constData();
    EXPECT_TRUE(after.contains("readAloud.enabled=true")) << after.constData();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("preferences.conf")});
    ASSERT_EQ(said.count(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(), DiskWriteNotices::sentence(DiskWriteNotices::settings));
}
