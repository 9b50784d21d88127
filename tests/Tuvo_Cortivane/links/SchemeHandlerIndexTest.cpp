#include "EnvironmentFor.h"
#include "EventLoopStall.h"
#include "EventWait.h"
#include "HeldPipe.h"
#include "TempFolderTest.h"

#include "SafeLinkOpener.h"
#include "SchemeHandlerIndex.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class SchemeHandlerFolders : public TempFolderTest
{
protected:
    void write(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(pathTo(name)).path());
        QFile file(pathTo(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
};

// The app's opener as the main window, the note page and the share picker use it, while the user's mimeapps.list
// would hold a read for ever (a folder on a stalled remote disk): it answers at once and, before the associations
// are read, hands the link to the desktop rather than say that no program takes it.
class SchemeHandlerSessionTest : public SchemeHandlerFolders
{
};

TEST_F(SchemeHandlerSessionTest, TheOpenerAnswersAtOnceWhileTheAssociationsAreRead)
{
    write(u"system/applications/mail.desktop"_s, "[Desktop Entry]\nType=Application\nName=Mail\n");
    write(u"system/applications/mimeinfo.cache"_s, "[MIME Cache]\nx-scheme-handler/mailto=mail.desktop;\n");
    ASSERT_TRUE(QDir().mkpath(pathTo(u"config"_s)));
    const QString pipe = pathTo(u"pipe"_s);
    ASSERT_TRUE(makeHeldPipe(pipe, pathTo(u"config/mimeapps.list"_s)));
    const EnvironmentFor session{{"XDG_CONFIG_HOME", pathTo(u"config"_s)}, {"XDG_CONFIG_DIRS", pathTo(u"sysconfig"_s)},
                                 {"XDG_DATA_HOME", pathTo(u"user"_s)}, {"XDG_DATA_DIRS", pathTo(u"system"_s)}};

    QList<QUrl> launched;
    // No other test of this program asks the session's associations: they are read here, over these folders.
    SafeLinkOpener opener([&launched](const QUrl &url) {
        launched.append(url);
        return true;
    });
    QSignalSpy notOpened(&opener, &SafeLinkOpener::notOpened);
    const QUrl claudeCode(u"claude-cli://open"_s);
    {
        // A read held on this thread is let go, and the file taken away so that no later read waits on it.
        const EventLoopStall stall([pipe, held = pathTo(u"config/mimeapps.list"_s)] {
            QFile::remove(held);
            releaseHeldPipe(pipe);
        });
        EXPECT_TRUE(opener.openMailDraft(u"a@example.org"_s));
        EXPECT_TRUE(opener.openAppLink(claudeCode));
        ASSERT_FALSE(stall.released()) << "the window's thread waited " << stall.longestMs() << " ms on mimeapps.list";
    }
    EXPECT_EQ(launched.size(), 2) << "not known yet: the desktop's launcher decides";
    EXPECT_EQ(notOpened.size(), 0);

    // The worker's read ends once the pipe gives it an empty file.
    ASSERT_TRUE(waitUntil(
        [&pipe] {
            releaseHeldPipe(pipe);
            return SchemeHandlerIndex::session().isRead();
        },
        30000));
    EXPECT_FALSE(opener.openAppLink(claudeCode));
    ASSERT_EQ(notOpened.size(), 1);
    EXPECT_EQ(notOpened.at(0).at(0).toString(), u"Couldn't open Claude: no program on this computer opens its links."_s);
    EXPECT_TRUE(opener.openMailDraft(u"a@example.org"_s));
    EXPECT_EQ(launched.size(), 3);
}

class SchemeHandlerIndexTest : public SchemeHandlerFolders
{
};

TEST_F(SchemeHandlerIndexTest, AnswersFromWhatWasReadAndReadsAgainWhenAnAssociationChanges)
{
    write(u"system/applications/claude-code.desktop"_s, "[Desktop Entry]\nType=Application\nName=Claude Code\n");
    ASSERT_TRUE(QDir().mkpath(pathTo(u"config"_s)));
    ASSERT_TRUE(QDir().mkpath(pathTo(u"user/applications"_s)));
    SchemeHandlerIndex index({pathTo(u"config"_s)}, {pathTo(u"user"_s), pathTo(u"system"_s)});
    int told = 0;
    QObject::connect(&index, &SchemeHandlerIndex::changed, &index, [&told] { ++told; });

    EXPECT_EQ(index.handles(u"claude-cli"_s), std::nullopt) << "nothing read yet";
    ASSERT_TRUE(waitUntil([&index] { return index.isRead(); }, 30000));
    EXPECT_EQ(index.handles(u"claude-cli"_s), false);

    struct Change
    {
        const char *what;
        std::function<void()> make;
        bool handled;
    };
    const QList<Change> changes{
        {"the user chose a program (a new mimeapps.list)",
         [this] {
             write(u"config/mimeapps.list"_s, "[Default Applications]\nx-scheme-handler/claude-cli=claude-code.desktop\n");
         },
         true},
        {"the user took the association away (the same file rewritten)",
         [this] {
             write(u"config/mimeapps.list"_s, "[Removed Associations]\nx-scheme-handler/claude-cli=claude-code.desktop;\n");
         },
         false},
        {"a program installed for the user alone",
         [this] {
             write(u"user/applications/claude-local.desktop"_s,
                   "[Desktop Entry]\nName=Claude\nMimeType=x-scheme-handler/Claude-CLI;\n");
         },
         true},
        {"that program removed", [this] { QFile::remove(pathTo(u"user/applications/claude-local.desktop"_s)); }, false},
    };
    for (const Change &change : changes) {
        const int before = told;
        change.make();
        EXPECT_TRUE(waitUntil([&] { return told > before && index.handles(u"CLAUDE-CLI"_s) == change.handled; }, 30000))
            << change.what;
    }
}

} // namespace
} // namespace quorvel::test
