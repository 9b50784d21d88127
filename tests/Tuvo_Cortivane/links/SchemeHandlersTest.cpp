/*
 * Asks whether a program handles claude-cli after writing association files, caches and desktop
 * entries into temporary folders. The question goes to a static function that gets the folders
 * with each call, so each answer has to reflect the files as they are then. The steps of a test
 * build on each other's files and cannot be reordered.
 */
#include "SchemeHandlers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// A user's and a system's XDG directories under one temporary folder.
class SchemeHandlersTest : public ::testing::Test
{
protected:
    // Creates missing parent folders and replaces a file that is already there, so a test can
    // change its mind about an association by writing it again.
    void write(const QString &relative, const QByteArray &text)
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    bool hasClaude() const
    {
        // The user's data folder goes before the system's one.
        return SchemeHandlers::hasHandler(u"claude-cli"_s, {root.filePath(u"config"_s)},
                                          {root.filePath(u"user"_s), root.filePath(u"system"_s)});
    }

    QTemporaryDir root;
};

TEST_F(SchemeHandlersTest, AnAssociationCountsOnlyWhenItsDesktopFileExists)
{
    EXPECT_FALSE(hasClaude()) << "nothing installed";

    write(u"config/mimeapps.list"_s, "[Default Applications]\nx-scheme-handler/claude-cli=claude-code.desktop\n");
    EXPECT_FALSE(hasClaude()) << "a stale association";
    write(u"system/applications/claude-code.desktop"_s, "[Desktop Entry]\nName=Claude Code\nExec=claude %u\n");
    EXPECT_TRUE(hasClaude());

    write(u"config/mimeapps.list"_s, "[Default Applications]\nx-scheme-handler/claude-cli-other=claude-code.desktop\n"
                                     "x-scheme-handler/https=claude-code.desktop\n");
    // The desktop file still exists, so the association alone decides. "claude-cli-other" begins
    // with the scheme asked for, and matching by prefix would wrongly say yes.
    EXPECT_FALSE(hasClaude()) << "another scheme's line";
}

TEST_F(SchemeHandlersTest, CachesAndTheUsersOwnDesktopFilesAreRead)
{
    write(u"system/applications/claude-code.desktop"_s, "[Desktop Entry]\nName=Claude Code\n");
    write(u"system/applications/mimeinfo.cache"_s, "[MIME Cache]\nx-scheme-handler/claude-cli=claude-code.desktop;\n");
    EXPECT_TRUE(hasClaude());

    // The user took the association away.
    write(u"config/mimeapps.list"_s, "[Removed Associations]\nx-scheme-handler/claude-cli=claude-code.desktop;\n");
    // The cache still lists the program; the user's removal outweighs it.
    EXPECT_FALSE(hasClaude());

    // A program installed for this user alone, missing from every cache.
    write(u"user/applications/claude-local.desktop"_s,
          "[Desktop Entry]\nName=Claude\nMimeType=text/plain;x-scheme-handler/claude-cli;\n[Desktop Action x]\n");
    // The removal names claude-code.desktop and so does not touch this other program. Its scheme
    // is second in the MimeType list, so the whole list has to be searched.
    EXPECT_TRUE(hasClaude());
}

} // namespace
} // namespace quorvel
