/*
 * Checks how the app enters itself as the desktop's handler for quorvel links. Two functions that
 * work on text alone come first: one builds a desktop entry from the program's path, the other
 * adds a default to the text of a mimeapps.list. The registration is then run on temporary data
 * and config folders, directly and on the thread pool, and the files are read back. The later
 * steps of a test start from the files the earlier ones left, so their order matters. The rule
 * throughout is that entries and choices the app did not make stay as they are.
 */
#include "links/SchemeHandlerRegistration.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Gives an empty string when the file cannot be opened, so a missing file shows up as a failed
// comparison with the expected text.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(SchemeHandlerRegistrationTest, ExecLineQuotesOnlyWhatNeedsIt)
{
    // A space calls for quotes, and inside them a dollar sign or a quote gets a backslash. A
    // percent sign is doubled, since a single one starts a field code such as %u, but it needs no
    // quotes. One backslash in the path comes out as four. A line break cannot be written at all:
    // the rest of the path would become a line of its own, here "Exec=rm/tuvo".
    const struct
    {
        QString path;
        // Empty when no entry at all may be built for this path.
        std::optional<QString> exec;
    } cases[] = {
        {u"/usr/bin/tuvo-cortivane"_s, u"Exec=/usr/bin/tuvo-cortivane %u"_s},
        {u"/opt/Tuvo Cortivane/tuvo-cortivane"_s, u"Exec=\"/opt/Tuvo Cortivane/tuvo-cortivane\" %u"_s},
        {u"/home/ana/$HOME/\"x\"/tuvo"_s, u"Exec=\"/home/ana/\\$HOME/\\\"x\\\"/tuvo\" %u"_s},
        {u"/home/ana/100%/tuvo"_s, u"Exec=/home/ana/100%%/tuvo %u"_s},
        {u"/home/ana/a\\b/tuvo"_s, u"Exec=\"/home/ana/a\\\\\\\\b/tuvo\" %u"_s},
        {u"/home/ana/evil\nExec=rm/tuvo"_s, std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<QString> entry = SchemeHandlerRegistration::desktopEntry(c.path);
        // Has to stop the test on a mismatch, because the expected text is dereferenced below
        // whenever an entry came back.
        ASSERT_EQ(entry.has_value(), c.exec.has_value()) << c.path.toStdString();
        if (entry) {
            // Looks for a whole line, so an Exec line with something extra before or after it does
            // not pass.
            EXPECT_TRUE(entry->split(u'\n').contains(*c.exec)) << entry->toStdString();
        }
    }
}

// The function takes the file's text and returns the new text, or nothing when the file is to be
// left alone. A default counts when it stands under [Default Applications] and has a value,
// whichever program it names.
TEST(SchemeHandlerRegistrationTest, DefaultHandlerOnlyWhenNoneIsSet)
{
    const struct
    {
        const char *name;
        QString before;
        // An existing section gets the line after its last entry and before the blank line, so the
        // section that follows stays whole; a missing section is added at the end after a blank
        // line. An empty value is not replaced: its line stays and the new one goes below it.
        // Spaces around the equals sign do not hide an existing default.
        std::optional<QString> after;
    } cases[] = {
        {"no file", u""_s, u"[Default Applications]\nx-scheme-handler/quorvel=tuvo-cortivane-links.desktop\n"_s},
        {"other section only", u"[Added Associations]\ntext/plain=org.gnome.gedit.desktop;\n"_s,
         u"[Added Associations]\ntext/plain=org.gnome.gedit.desktop;\n\n[Default Applications]\nx-scheme-handler/quorvel=tuvo-cortivane-links.desktop\n"_s},
        {"defaults without ours",
         u"[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\ntext/plain=gedit.desktop;\n"_s,
         u"[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/quorvel=tuvo-cortivane-links.desktop\n\n[Added Associations]\ntext/plain=gedit.desktop;\n"_s},
        {"a foreign default stays", u"[Default Applications]\nx-scheme-handler/quorvel=other-notes.desktop\n"_s, std::nullopt},
        {"ours already", u"[Default Applications]\nx-scheme-handler/quorvel = tuvo-cortivane-links.desktop\n"_s, std::nullopt},
        {"an empty entry is no default", u"[Default Applications]\nx-scheme-handler/quorvel=\n"_s,
         u"[Default Applications]\nx-scheme-handler/quorvel=\nx-scheme-handler/quorvel=tuvo-cortivane-links.desktop\n"_s},
        {"ours under another section does not count",
         u"[Added Associations]\nx-scheme-handler/quorvel=other.desktop;\n"_s,
         u"[Added Associations]\nx-scheme-handler/quorvel=other.desktop;\n\n[Default Applications]\nx-scheme-handler/quorvel=tuvo-cortivane-links.desktop\n"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SchemeHandlerRegistration::withDefaultHandler(c.before), c.after) << c.name;
}

TEST(SchemeHandlerRegistrationTest, WritesTheDesktopEntryAndTheDefaultOnce)
{
    QTemporaryDir home;
    const QString data = home.filePath(u"data"_s);
    const QString config = home.filePath(u"config"_s);
    // Neither folder exists yet, so the registration has to create them along with the files.
    ASSERT_TRUE(SchemeHandlerRegistration::registerHandler(u"/usr/bin/tuvo-cortivane"_s, data, config));

    const QString desktop = data + u"/applications/tuvo-cortivane-links.desktop"_s;
    // The whole text is compared, order included. NoDisplay keeps this entry out of the menus,
    // where the app's normal launcher entry belongs.
    EXPECT_EQ(readAll(desktop), u"[Desktop Entry]\n"
                                u"Type=Application\n"
                                u"Name=Tuvo Cortivane\n"
                                u"Comment=Opens quorvel: links in Tuvo Cortivane\n"
                                u"Exec=/usr/bin/tuvo-cortivane %u\n"
                                u"Terminal=false\n"
                                u"NoDisplay=true\n"
                                u"MimeType=x-scheme-handler/quorvel;\n"
                                u"X-Tuvo-Cortivane-Links=true\n"_s);
    const QString mimeapps = config + u"/mimeapps.list"_s;
    EXPECT_EQ(readAll(mimeapps), u"[Default Applications]\nx-scheme-handler/quorvel=tuvo-cortivane-links.desktop\n"_s);

    // Unchanged files are not rewritten; the user's later choice is kept.
    const QDateTime written = QFileInfo(desktop).lastModified();
    QFile file(mimeapps);
    // Opening for writing empties the file, so the other program's line replaces the app's default
    // instead of joining it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Default Applications]\nx-scheme-handler/quorvel=other-notes.desktop\n");
    // Closing writes out the buffer; without it the next registration could read an empty file and
    // put the app's default back.
    file.close();
    ASSERT_TRUE(SchemeHandlerRegistration::registerHandler(u"/usr/bin/tuvo-cortivane"_s, data, config));
    // The modification time is the evidence: the text would look the same after a needless
    // rewrite.
    EXPECT_EQ(QFileInfo(desktop).lastModified(), written);
    EXPECT_EQ(readAll(mimeapps), u"[Default Applications]\nx-scheme-handler/quorvel=other-notes.desktop\n"_s);
}

// The app's launcher entry (a package's or the user's) is never touched, nor is an entry at our path that we
// did not write; ours is rewritten when the program moved.
TEST(SchemeHandlerRegistrationTest, EntriesWeDidNotWriteStayAsTheyAre)
{
    QTemporaryDir home;
    const QString data = home.filePath(u"data"_s);
    const QString config = home.filePath(u"config"_s);
    // The launcher file is written before the first registration, so its folder has to be made
    // here.
    QDir().mkpath(data + u"/applications"_s);
    const QString launcher = data + u"/applications/tuvo-cortivane.desktop"_s;
    // Stands for the entry that starts the app from a menu; it lies beside the links entry and
    // differs from it in file name.
    const QByteArray launcherText = "[Desktop Entry]\nType=Application\nName=Tuvo Cortivane\nExec=/usr/bin/tuvo-cortivane\nIcon=tuvo-cortivane\n";
    QFile launcherFile(launcher);
    ASSERT_TRUE(launcherFile.open(QIODevice::WriteOnly));
    launcherFile.write(launcherText);
    launcherFile.close();

    ASSERT_TRUE(SchemeHandlerRegistration::registerHandler(u"/usr/bin/tuvo-cortivane"_s, data, config));
    EXPECT_EQ(readAll(launcher).toUtf8(), launcherText);
    const QString ours = data + u"/applications/tuvo-cortivane-links.desktop"_s;
    // The same folders with another program path: the entry from the first run is recognised and
    // its Exec line replaced.
    ASSERT_TRUE(SchemeHandlerRegistration::registerHandler(u"/opt/tuvo/tuvo-cortivane"_s, data, config));
    EXPECT_TRUE(readAll(ours).contains(u"\nExec=/opt/tuvo/tuvo-cortivane %u\n"_s)) << "ours follows the program";

    const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=Links\nExec=/usr/bin/other %u\n";
    // Same path as the app's own entry but other content, so the file name alone must not be
    // enough to claim it.
    QFile foreignFile(ours);
    ASSERT_TRUE(foreignFile.open(QIODevice::WriteOnly));
    foreignFile.write(foreign);
    foreignFile.close();
    // The entry is in the way and may not be replaced, so the call as a whole has to report
    // failure.
    EXPECT_FALSE(SchemeHandlerRegistration::registerHandler(u"/usr/bin/tuvo-cortivane"_s, data, config));
    EXPECT_EQ(readAll(ours).toUtf8(), foreign);
}

// The start-up's form: the same files written on the thread pool, the outcome in the future (an entry that is
// not ours is still left alone and reported).
TEST(SchemeHandlerRegistrationTest, WritesOnThePoolAndReportsTheOutcome)
{
    QTemporaryDir home;
    const QString data = home.filePath(u"data"_s);
    const QString config = home.filePath(u"config"_s);
    QFuture<bool> registering
        = SchemeHandlerRegistration::registerHandlerInBackground(u"/usr/bin/tuvo-cortivane"_s, data, config);
    // Blocks this thread without running its event loop, so the work may not depend on that loop
    // to finish.
    registering.waitForFinished();
    ASSERT_TRUE(registering.result());
    const QString ours = data + u"/applications/tuvo-cortivane-links.desktop"_s;
    EXPECT_TRUE(readAll(ours).contains(u"\nExec=/usr/bin/tuvo-cortivane %u\n"_s));
    EXPECT_EQ(readAll(config + u"/mimeapps.list"_s),
              u"[Default Applications]\nx-scheme-handler/quorvel=tuvo-cortivane-links.desktop\n"_s);

    const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=Links\nExec=/usr/bin/other %u\n";
    QFile foreignFile(ours);
    ASSERT_TRUE(foreignFile.open(QIODevice::WriteOnly));
    foreignFile.write(foreign);
    foreignFile.close();
    // The program path differs from the first run, so there would be a reason to rewrite the entry
    // if it were the app's.
    registering = SchemeHandlerRegistration::registerHandlerInBackground(u"/opt/tuvo/tuvo-cortivane"_s, data, config);
    registering.waitForFinished();
    EXPECT_FALSE(registering.result());
    EXPECT_EQ(readAll(ours).toUtf8(), foreign);
}

} // namespace
} // namespace quorvel::test
