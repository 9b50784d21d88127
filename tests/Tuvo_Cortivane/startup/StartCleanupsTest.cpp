// Every clean-up a start runs over the folders this user's processes share, taken from the one list the start
// sequence runs: each removes what a dead process left and leaves what a live one (another process, or this
// one) holds, run as its start step runs it, over the place the app finds.
#include "EventWait.h"
#include "FolderOwners.h"
#include "PrivateTempPath.h"

#include "StartCleanups.h"
#include "StartupSequence.h"
#include "support/OwnerLock.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class PrivateRuntimeFolder
{
public:
    PrivateRuntimeFolder()
        : m_previous(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", m_folder.path().toUtf8());
    }
    ~PrivateRuntimeFolder() { qputenv("XDG_RUNTIME_DIR", m_previous); }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

TEST(StartCleanupsTest, EachStartCleanupRemovesOnlyWhatNoLiveProcessHolds)
{
    PrivateTempPath temporary;
    PrivateRuntimeFolder runtime;
    const QList<StartCleanup> cleanups = StartCleanups::all();
    ASSERT_FALSE(cleanups.isEmpty());
    QStringList steps;
    for (const StartupSequence::Step &step : StartupSequence({u"/usr/bin/tuvo-cortivane"_s}).steps())
        steps.append(step.name);

    for (const StartCleanup &cleanup : cleanups) {
        SCOPED_TRACE(cleanup.step.toStdString());
        EXPECT_TRUE(steps.contains(cleanup.step)) << "the start sequence runs it";
        const QString place = cleanup.place();
        ASSERT_TRUE(QDir().mkpath(place));
        QFile::setPermissions(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_FALSE(cleanup.prefixes.isEmpty());

        auto owners = std::make_unique<FolderOwners>();
        std::vector<OwnerLock> ours;
        QStringList live;
        QStringList dead;
        for (const QString &prefix : cleanup.prefixes) {
            live.append(owners->heldByAnotherProcess(place, prefix + u"other"_s));
            live.append(FolderOwners::withoutALock(place, prefix + u"ours"_s, 0));
            ours.push_back(OwnerLock::forFolder(live.last()));
            ASSERT_TRUE(ours.back().isHeld());
            dead.append(FolderOwners::ofADeadOwner(place, prefix + u"dead"_s));
        }
        ASSERT_FALSE(live.contains(QString()) || dead.contains(QString()));

        StartCleanups::runFor(cleanup.step);
        for (const QString &folder : std::as_const(dead))
            EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(folder); }, 30000)) << folder.toStdString() << ": its owner died";
        for (const QString &folder : std::as_const(live))
            EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(u"part"_s))) << folder.toStdString() << ": a live process holds it";

        // Its own count, over the same place, once the owners are gone.
        ours.clear();
        owners.reset();
        EXPECT_EQ(cleanup.remove(place), int(live.size()));
    }
}

// Every clean-up of a shared place the code holds (each removes through OwnerLock::removeUnheldFolders) is one of
// the list the start runs: found from the sources, so one written beside the list, run later or never, fails.
TEST(StartCleanupsTest, EveryCleanupOfASharedPlaceInTheCodeIsOneTheStartRuns)
{
    const QString root = QStringLiteral(TUVO_SOURCE_DIR);
    QFile listFile(root + u"/Tuvo_Cortivane/startup/StartCleanups.cpp"_s);
    ASSERT_TRUE(listFile.open(QIODevice::ReadOnly));
    const QString list = QString::fromUtf8(listFile.readAll());
    QStringList found;
    for (const QString &tree : {u"Tuvo_Cortivane"_s, u"QuorvelCore"_s, u"Platform"_s}) {
        QDirIterator files(root + u'/' + tree, {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (QFileInfo(path).fileName() == u"OwnerLock.cpp"_s || !file.open(QIODevice::ReadOnly)
                || !QString::fromUtf8(file.readAll()).contains(u"OwnerLock::removeUnheldFolders("_s))
                continue;
            const QString owner = QFileInfo(path).completeBaseName();
            found.append(owner);
            EXPECT_TRUE(list.contains(owner + u"::"_s)) << path.toStdString() << " removes what ended processes left, "
                                                        << "but the start's clean-ups do not run it";
        }
    }
    EXPECT_EQ(found.size(), StartCleanups::all().size()) << found.join(u", "_s).toStdString();
}

} // namespace
} // namespace quorvel::test
