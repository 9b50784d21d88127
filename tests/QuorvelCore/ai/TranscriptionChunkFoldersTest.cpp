#include "ai/TranscriptionChunkFolders.h"

#include "TempFolderTest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

class TranscriptionChunkFoldersTest : public test::TempFolderTest
{
protected:
    QString makeFolder(const QString &name)
    {
        const QString path = pathTo(name);
        EXPECT_TRUE(QDir().mkpath(path));
        QFile chunk(QDir(path).filePath(u"transcribe_chunk_0.m4a"_s));
        EXPECT_TRUE(chunk.open(QIODevice::WriteOnly));
        chunk.write("chunk");
        return path;
    }
};

TEST_F(TranscriptionChunkFoldersTest, RemovesOnlyThisUsersLeftOverChunkFolders)
{
    const QString left = makeFolder(u"quorvel-transcribe-Ab12Cd"_s);
    const QString unrelated = makeFolder(u"quorvel-other-Ab12Cd"_s);
    const QString outside = makeFolder(u"elsewhere"_s);
    ASSERT_TRUE(QFile::link(outside, pathTo(u"quorvel-transcribe-link"_s)));
    const QString someoneElses = makeFolder(u"quorvel-transcribe-Zz99Yy"_s);
    const bool otherOwner = ::getuid() == 0 && ::chown(QFile::encodeName(someoneElses).constData(), 4242, 4242) == 0;

    EXPECT_EQ(TranscriptionChunkFolders::removeLeftOvers(folder()), otherOwner ? 1 : 2);
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(unrelated));
    EXPECT_TRUE(QFileInfo::exists(QDir(outside).filePath(u"transcribe_chunk_0.m4a"_s))) << "a link is never followed";
    if (otherOwner) {
        EXPECT_TRUE(QFileInfo::exists(someoneElses)) << "another user's folder stays";
    }

    EXPECT_EQ(TranscriptionChunkFolders::removeLeftOvers(pathTo(u"missing"_s)), 0);
}

} // namespace
} // namespace quorvel
