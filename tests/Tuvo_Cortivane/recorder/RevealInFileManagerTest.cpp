// Reveal in the file manager: ShowItems of org.freedesktop.FileManager1 on the session bus, or the
// folder opened when no file manager answers there. A private D-Bus daemon stands in for the desktop.
#include "PrivateSessionBus.h"
#include "EventWait.h"

#include "QueueEnvironment.h"
#include "links/FileManagerReveal.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// The class info gives the object the interface name that callers address; without it Qt would
// export the slot under a name derived from the class.
class FileManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;

public Q_SLOTS:
    // The two parameters match the D-Bus signature of ShowItems, a string array and a startup id,
    // and a slot with other types would not be matched. Each call appends one list, so the size of
    // shown counts calls, not files.
    void ShowItems(const QStringList &uris, const QString &) { shown.append(uris); }
};

class RevealInFileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves both connections null, which is harmless because the test body does
        // not run after it.
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon could start";
        service = bus.connect(u"file-manager"_s);
        client = bus.connect(u"reveal-client"_s);
        ASSERT_TRUE(service->isConnected() && client->isConnected());

        // The audio file has to exist on disk, since canonicalFilePath(), used in the
        // expectations, returns an empty string for a missing path.
        store = folder.filePath(u"pending"_s);
        QDir().mkpath(store);
        audio = store + u"/5f0c3a54-8d1e-4f7a-9c2b-3e4d5a6b7c8d.m4a"_s;
        QFile file(audio);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("audio");
    }

    QTemporaryDir folder;
    // Members are destroyed in reverse order, so both connections go before the daemon they talk
    // to, and the folder goes last.
    test::PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> service;
    std::unique_ptr<QDBusConnection> client;
    FileManagerStandIn standIn;
    QString store;
    QString audio;
};

} // namespace

TEST_F(RevealInFileManagerTest, TheFileManagerSelectsTheFile)
{
    ASSERT_TRUE(service->registerService(u"org.freedesktop.FileManager1"_s));
    ASSERT_TRUE(service->registerObject(u"/org/freedesktop/FileManager1"_s, &standIn, QDBusConnection::ExportAllSlots));
    QStringList opened;
    revealInFolder(audio, store, *client, [&opened](QString path) { opened.append(path); });
    ASSERT_TRUE(test::waitUntil([this] { return !standIn.shown.isEmpty(); }, 5000));
    // The canonical path is expected, so the comparison also holds where the temporary folder lies
    // behind a symbolic link.
    EXPECT_EQ(standIn.shown.first(), QStringList{QUrl::fromLocalFile(QFileInfo(audio).canonicalFilePath()).toString()});
    EXPECT_TRUE(opened.isEmpty());

    // Nothing outside the store is shown, whatever path is asked for: refused before any call is sent.
    revealInFolder(folder.filePath(u"elsewhere.m4a"_s), store, *client, [&opened](QString path) { opened.append(path); });
    // This path leaves the store and comes back: it reduces to pending/missing.m4a, which is
    // inside but was never created.
    revealInFolder(store + u"/../pending/missing.m4a"_s, store, *client, [&opened](QString path) { opened.append(path); });
    EXPECT_EQ(standIn.shown.size(), 1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(RevealInFileManagerTest, WithoutAFileManagerTheFolderOpens)
{
    QStringList opened;
    // Nobody has registered the service name on this private bus, so the fallback receives the
    // folder, not the audio file.
    revealInFolder(audio, store, *client, [&opened](QString path) { opened.append(path); });
    ASSERT_TRUE(test::waitUntil([&opened] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QStringList{QFileInfo(store).canonicalFilePath()});
}

TEST_F(RevealInFileManagerTest, AnExportShowsBothFilesInOneCallInTheirOrder)
{
    ASSERT_TRUE(service->registerService(u"org.freedesktop.FileManager1"_s));
    ASSERT_TRUE(service->registerObject(u"/org/freedesktop/FileManager1"_s, &standIn, QDBusConnection::ExportAllSlots));
    const QString json = folder.filePath(u"Tuvo-export-2026-12-19.json"_s);
    const QString markdown = folder.filePath(u"Tuvo-export-2026-12-19.md"_s);
    QStringList opened;
    // Neither export file is created, and the expected addresses come from the plain paths, not
    // from canonical ones. Both must be in the first recorded list, which proves a single call.
    showInFileManager({json, markdown}, *client, [&opened](QString path) { opened.append(path); });
    ASSERT_TRUE(test::waitUntil([this] { return !standIn.shown.isEmpty(); }, 5000));
    EXPECT_EQ(standIn.shown.first(),
              (QStringList{QUrl::fromLocalFile(json).toString(), QUrl::fromLocalFile(markdown).toString()}));
    EXPECT_TRUE(opened.isEmpty());
}

#include "RevealInFileManagerTest.moc"
