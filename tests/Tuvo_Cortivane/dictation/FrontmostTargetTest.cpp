#include "EventWait.h"

#include "FrontmostTarget.h"
#include "desktopapps/DesktopAppIndex.h"
#include "support/FirstFrameWait.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Target = DictationCoordinator::TargetApp;

class FrontWindowOnly final : public PasteKeyboard
{
public:
    std::optional<FrontWindow> window;

    std::optional<FrontWindow> frontWindow() override { return window; }
    bool keyboardGrabbedElsewhere() override { return false; }
    bool otherKeysDown() override { return false; }
    bool postPaste(PasteChord) override { return false; }
    bool postCopy() override { return false; }
};

// At a start the session's programs are read once the main window has drawn: a press before that names its
// window by its class, and the program once they are read, even when another window is in front by then.
TEST(FrontmostTargetTest, APressBeforeTheProgramsAreReadIsNamedOnceTheyAre)
{
    QTemporaryDir temp;
    const QString icon = temp.filePath(u"editor.png"_s);
    QDir().mkpath(temp.filePath(u"applications"_s));
    for (const auto &[path, bytes] :
         {std::pair{icon, QByteArray("png")},
          std::pair{temp.filePath(u"applications/org.gnome.TextEditor.desktop"_s),
                    "[Desktop Entry]\nType=Application\nName=Text Editor\nStartupWMClass=Gnome-text-editor\nIcon="
                        + QFile::encodeName(icon) + "\n"}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    FirstFrameWait::hold();
    DesktopAppIndex apps({temp.filePath(u"applications"_s)}, {temp.path()});
    FrontWindowOnly keyboard;
    keyboard.window = FrontWindow{7, 4242, u"Gnome-text-editor"_s, u"gnome-text-editor"_s};
    QObject context;
    QList<Target> named;
    FrontmostTarget front(&keyboard, apps, &context, [&named](const Target &target) { named.append(target); });

    const std::optional<Target> pressed = front.take();
    FirstFrameWait::release();
    EXPECT_EQ(pressed, (Target{4242, u"Gnome-text-editor"_s, u"Gnome-text-editor"_s, {}}));
    keyboard.window = FrontWindow{8, 5151, u"XTerm"_s, u"xterm"_s};
    ASSERT_TRUE(waitUntil([&named] { return !named.isEmpty(); }, 30000));
    EXPECT_EQ(named, (QList<Target>{{4242, u"Gnome-text-editor"_s, u"Text Editor"_s, icon}}));
    EXPECT_EQ(front.take(), (Target{5151, u"XTerm"_s, u"XTerm"_s, {}})) << "an unknown program";

    // No window in front at the last press: nothing to name at the next read.
    keyboard.window.reset();
    EXPECT_EQ(front.take(), std::nullopt);
    int reads = 0;
    apps.whenChanged(&context, [&reads] { ++reads; });
    apps.refresh();
    ASSERT_TRUE(waitUntil([&reads] { return reads > 0; }, 30000));
    EXPECT_EQ(named.size(), 1);
}

} // namespace
} // namespace quorvel::test
