/*
 * Checks how a desktop entry and its icon are found from an application id or a window class, over
 * a small tree of entries and icons written for each test. Every entry stands for one rule: a
 * plain id, an icon that is missing, an entry in a subfolder with its own window class, and a
 * hidden one. The lookup answers on the spot here, so nothing is waited for.
 */
#include "TempFolderTest.h"

#include "desktopapps/DesktopAppLookup.h"

#include <QtCore/QFile>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class XdgDesktopAppLookupTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The action group has a Name of its own, "New Window", which must not replace the one in
        // the main group.
        write(u"data/applications/org.gnome.TextEditor.desktop"_s,
              "[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\nIcon=org.gnome.TextEditor\n"
              "[Desktop Action new-window]\nName=New Window\n");
        write(u"data/applications/org.mozilla.firefox.desktop"_s,
              "[Desktop Entry]\nType=Application\nName=Firefox\nIcon=/nowhere/firefox.png\n");
        write(u"data/applications/kde/konsole-app.desktop"_s,
              "[Desktop Entry]\nType=Application\nName=Konsole\nStartupWMClass=konsole\nIcon=utilities-terminal\n");
        write(u"data/applications/removed.desktop"_s, "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
        write(u"data/icons/hicolor/48x48/apps/org.gnome.TextEditor.png"_s, "png");
        // Lies outside the icon theme, so finding it shows that the pixmaps folder is searched
        // too.
        write(u"data/pixmaps/utilities-terminal.svg"_s, "<svg/>");
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(pathTo(name)).path());
        QFile file(pathTo(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    XdgDesktopAppLookup lookup() const { return XdgDesktopAppLookup({pathTo(u"data/applications"_s)}, {pathTo(u"data"_s)}); }
};

TEST_F(XdgDesktopAppLookupTest, FindsTheEntryByDesktopIdOrWindowClass)
{
    const XdgDesktopAppLookup apps = lookup();
    const std::optional<DesktopApp> editor = apps.find(u"org.gnome.TextEditor.desktop"_s);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->name, u"Text Editor"_s);
    EXPECT_EQ(editor->iconPath, pathTo(u"data/icons/hicolor/48x48/apps/org.gnome.TextEditor.png"_s));
    // The ".desktop" ending is optional; both spellings give an equal result.
    EXPECT_EQ(apps.find(u"org.gnome.TextEditor"_s), editor);

    // Window classes: the last part of a reverse-domain id, or the entry's own StartupWMClass.
    const std::optional<DesktopApp> firefox = apps.find(u"Firefox"_s);
    ASSERT_TRUE(firefox);
    EXPECT_EQ(firefox->desktopId, u"org.mozilla.firefox"_s);
    EXPECT_TRUE(firefox->iconPath.isEmpty()) << "its icon file is missing";
    // The id kde-konsole-app has no part after a dot that would match, so this one is found
    // through StartupWMClass, whatever the case of the letters.
    const std::optional<DesktopApp> konsole = apps.find(u"Konsole"_s);
    ASSERT_TRUE(konsole);
    EXPECT_EQ(konsole->desktopId, u"kde-konsole-app"_s);
    EXPECT_EQ(konsole->iconPath, pathTo(u"data/pixmaps/utilities-terminal.svg"_s));
}

TEST_F(XdgDesktopAppLookupTest, NothingForUninstalledHiddenOrPathLikeIds)
{
    const XdgDesktopAppLookup apps = lookup();
    // "removed" has an entry, but one marked Hidden. The id with "../" would lead back to that
    // same file if it were used as a path.
    for (const QString &id : {u"com.example.Missing"_s, u"removed"_s, u""_s, u"../applications/removed"_s, u".hidden"_s})
        EXPECT_FALSE(apps.find(id)) << id.toStdString();
}

} // namespace
} // namespace quorvel::test
