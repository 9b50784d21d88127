/*
 * Exercises the desktop app index, which reads folders of desktop entries in the background and
 * answers lookups from what it has read so far. One test goes through the session's shared lookup
 * and proves that the asking thread is not held up, even by an entry whose read would block. The
 * other builds an index of its own, then installs, hides and removes programs and waits for the
 * index to tell its follower. Since reading is asynchronous, new results are waited for and not
 * expected straight after a change.
 */
#include "EnvironmentFor.h"
#include "EventLoopStall.h"
#include "EventWait.h"
#include "HeldPipe.h"
#include "TempFolderTest.h"

#include "desktopapps/DesktopAppIndex.h"

#include <QtCore/QFile>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class DesktopAppIndexTest : public TempFolderTest
{
protected:
    // Creates the parent folders as well. A failed ASSERT_TRUE leaves only this helper; the
    // calling test is marked as failed but goes on.
    void write(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(pathTo(name)).path());
        QFile file(pathTo(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // All entries share the icon name "term", and the window class line is written only when one
    // is given.
    void writeEntry(const QString &name, const QString &appName, const QString &windowClass = {})
    {
        QByteArray bytes = "[Desktop Entry]\nType=Application\nName=" + appName.toUtf8() + "\nIcon=term\n";
        if (!windowClass.isEmpty())
            bytes += "StartupWMClass=" + windowClass.toUtf8() + "\n";
        write(name, bytes);
    }
    // A desktop entry that is a link to a pipe no program writes: opening it for reading waits until one does.
    QString pipeEntry(const QString &name)
    {
        // The pipe's name is fixed, so a test can hold one such entry at a time.
        const QString pipe = pathTo(u"pipe"_s);
        EXPECT_TRUE(makeHeldPipe(pipe, pathTo(name)));
        return pipe;
    }
    static void openForWriting(const QString &pipe) { releaseHeldPipe(pipe); }
};

// The session's lookup, as the dictation and the polish ask it for the window in front, over folders of many
// entries one of which would hold a read for ever.
TEST_F(DesktopAppIndexTest, TheSessionLookupAnswersAtOnceWhileItReadsTheFolders)
{
    write(u"data/icons/hicolor/48x48/apps/term.png"_s, "png");
    for (int n = 0; n < 200; ++n)
        writeEntry(u"data/applications/org.example.Tool%1.desktop"_s.arg(n), u"Tool %1"_s.arg(n));
    writeEntry(u"data/applications/kde/konsole-app.desktop"_s, u"Konsole"_s, u"konsole"_s);
    const QString pipe = pipeEntry(u"data/applications/org.example.Waiting.desktop"_s);
    // Must be in place before the first call of system(), so that the lookup is made over the
    // test's folders and not the machine's own.
    const EnvironmentFor session{{"XDG_DATA_HOME", pathTo(u"home"_s)}, {"XDG_DATA_DIRS", pathTo(u"data"_s)}};

    // No other test of this program asks the session's lookup: it is made here, over these folders.
    std::optional<DesktopApp> unknown = DesktopApp{};
    {
        // The callback opens the pipe for writing, which would end a read stuck on it. released()
        // must stay false, or the answers may have come only because the pipe was let go.
        const EventLoopStall stall([pipe] { openForWriting(pipe); });
        // The variable starts out filled, so the nullopt checked below can only come from this
        // call.
        unknown = DesktopAppLookup::system().find(u"xterm"_s);
        ASSERT_FALSE(stall.released()) << "the window's thread waited " << stall.longestMs() << " ms on the folders";
        EXPECT_TRUE(waitUntil([] { return DesktopAppLookup::system().find(u"konsole"_s).has_value(); }, 30000))
            << "the entries are read off this thread, past the pipe";
        EXPECT_FALSE(stall.released());
    }
    EXPECT_EQ(unknown, std::nullopt);
    const std::optional<DesktopApp> konsole = DesktopAppLookup::system().find(u"Konsole"_s);
    ASSERT_TRUE(konsole);
    // A subfolder becomes part of the id, joined with a dash: kde/konsole-app.desktop gives
    // kde-konsole-app.
    EXPECT_EQ(konsole->desktopId, u"kde-konsole-app"_s);
    EXPECT_EQ(konsole->iconPath, pathTo(u"data/icons/hicolor/48x48/apps/term.png"_s));
    // Found by the last part of its id, org.example.Tool7, which differs from its shown name "Tool
    // 7".
    EXPECT_EQ(DesktopAppLookup::system().find(u"Tool7"_s)->name, u"Tool 7"_s);
    EXPECT_EQ(DesktopAppLookup::system().find(u"xterm"_s), std::nullopt);
}

TEST_F(DesktopAppIndexTest, AnswersFromWhatWasReadAndReadsAgainWhenAFolderChanges)
{
    writeEntry(u"data/applications/org.gnome.TextEditor.desktop"_s, u"Text Editor"_s);
    // The user's own folder does not exist yet (its data folder does): the first program installed for them makes it.
    ASSERT_TRUE(QDir().mkpath(pathTo(u"home"_s)));
    // The user's folder comes first, and its entries win over those of the same id in the data
    // folder; the hiding case below depends on that.
    DesktopAppIndex apps({pathTo(u"home/applications"_s), pathTo(u"data/applications"_s)}, {pathTo(u"data"_s)});
    QObject follower;
    int told = 0;
    apps.whenChanged(&follower, [&told] { ++told; });

    EXPECT_EQ(apps.find(u"org.gnome.TextEditor"_s), std::nullopt) << "nothing read yet: an unknown program";
    ASSERT_TRUE(waitUntil([&apps] { return apps.isRead(); }, 30000));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(apps.find(u"org.gnome.TextEditor.desktop"_s)->name, u"Text Editor"_s);

    struct Change
    {
        const char *what;
        std::function<void()> make;
        QString appId;
        // No value means that the program must not be found after the change.
        std::optional<QString> name;
    };
    // The order matters: the last change removes the entry that the first one installed.
    const QList<Change> changes{
        {"a program installed for the user alone",
         [this] { writeEntry(u"home/applications/org.kde.kate.desktop"_s, u"Kate"_s); }, u"kate"_s, u"Kate"_s},
        {"a program the user's entry hides",
         [this] {
             write(u"home/applications/org.gnome.TextEditor.desktop"_s, "[Desktop Entry]\nType=Application\nHidden=true\n");
         },
         u"org.gnome.TextEditor"_s, std::nullopt},
        {"a program removed", [this] { QFile::remove(pathTo(u"home/applications/org.kde.kate.desktop"_s)); }, u"kate"_s,
         std::nullopt},
    };
    for (const Change &change : changes) {
        // Taken before the change is made, so a notification that arrives quickly is still
        // counted.
        const int before = told;
        change.make();
        // Compares presence only. The wait needs this besides the notification, which may come for
        // a half-made change, such as a new folder whose entry is not yet written. The name is
        // checked afterwards.
        const auto shown = [&] { return apps.find(change.appId).has_value() == change.name.has_value(); };
        EXPECT_TRUE(waitUntil([&] { return told > before && shown(); }, 30000)) << change.what;
        const std::optional<DesktopApp> found = apps.find(change.appId);
        EXPECT_EQ(found ? std::optional<QString>(found->name) : std::nullopt, change.name) << change.what;
    }
}

} // namespace
} // namespace quorvel::test
