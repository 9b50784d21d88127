#include "ai/TranscriptionChunkFolders.h"

#include "FolderOwners.h"
#include "TempFolderTest.h"

#include "support/OwnerLock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

class TranscriptionChunkFoldersTest : public test::TempFolderTest
{
protected:
    QString makeFolder(const QString &name) { return test::FolderOwners::ofADeadOwner(folder(), name); }
};

// Only folders of this user that no live process holds go: a transcription running in another process (a
// second login, a test, a benchmark) or in this one keeps its folder, one whose process died goes, and so does one
// that never got its lock once it is past the minute a maker may need to take it.
TEST_F(TranscriptionChunkFoldersTest, RemovesOnlyThisUsersChunkFoldersThatNoLiveProcessHolds)
{
    test::FolderOwners owners;
    const QString deadOwner = makeFolder(u"quorvel-transcribe-Ab12Cd"_s);
    const QString heldElsewhere = owners.heldByAnotherProcess(folder(), u"quorvel-transcribe-Ef34Gh"_s);
    const QString heldHere = test::FolderOwners::withoutALock(folder(), u"quorvel-transcribe-Ij56Kl"_s, 0);
    const OwnerLock ours = OwnerLock::forFolder(heldHere);
    const QString justMade = test::FolderOwners::withoutALock(folder(), u"quorvel-transcribe-Mn78Op"_s, 0);
    const QString neverLocked = test::FolderOwners::withoutALock(folder(), u"quorvel-transcribe-Qr90St"_s, 120);
    ASSERT_FALSE(deadOwner.isEmpty());
    ASSERT_FALSE(heldElsewhere.isEmpty());
    ASSERT_TRUE(ours.isHeld());
    const QString unrelated = makeFolder(u"quorvel-other-Ab12Cd"_s);
    const QString outside = makeFolder(u"elsewhere"_s);
    ASSERT_TRUE(QFile::link(outside, pathTo(u"quorvel-transcribe-link"_s)));
    const QString someoneElses = makeFolder(u"quorvel-transcribe-Zz99Yy"_s);
    const bool otherOwner = ::getuid() == 0 && ::chown(QFile::encodeName(someoneElses).constData(), 4242, 4242) == 0;

    EXPECT_EQ(TranscriptionChunkFolders::removeLeftOvers(folder()), otherOwner ? 2 : 3);
    EXPECT_FALSE(QFileInfo::exists(deadOwner)) << "its process died";
    EXPECT_FALSE(QFileInfo::exists(neverLocked)) << "no lock, and made long ago";
    EXPECT_TRUE(QFileInfo::exists(QDir(heldElsewhere).filePath(u"part"_s))) << "another live process holds it";
    EXPECT_TRUE(QFileInfo::exists(QDir(heldHere).filePath(u"part"_s))) << "this process holds it";
    EXPECT_TRUE(QFileInfo::exists(justMade)) << "its maker may not hold its lock yet";
    EXPECT_TRUE(QFileInfo::exists(unrelated));
    EXPECT_TRUE(QFileInfo::exists(QDir(outside).filePath(u"part"_s))) << "a link is never followed";
    if (otherOwner) {
        EXPECT_TRUE(QFileInfo::exists(someoneElses)) << "another user's folder stays";
    }

    EXPECT_EQ(TranscriptionChunkFolders::removeLeftOvers(pathTo(u"missing"_s)), 0);
}

} // namespace
} // namespace quorvel
