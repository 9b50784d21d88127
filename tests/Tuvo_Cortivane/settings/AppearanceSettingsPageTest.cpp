// The Appearance page: a pick stores the choice and repaints an open window at once, unless the launch
// forced an appearance; pictures of the page light and dark.
#include "EventWait.h"
#include "InlineWindow.h"
#include "QmlHarness.h"

#include "appearance/AppAppearance.h"
#include "appearance/Palette.h"
#include "preferences/InMemoryPreferences.h"
#include "settings/appearance/AppearanceSettingsPageState.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The forced appearance is shared by the whole process, so the fixture saves it, runs each test
// from a known value and puts it back. Without that, one test's pick would colour the next one's
// window.
class AppearanceSettingsPageTest : public ::testing::Test
{
protected:
    AppearanceSettingsPageTest()
        : forcedBefore(AppAppearance::shared().forced())
    {
        // Light is forced on purpose: when a test later finds nothing forced, the page itself must
        // have cleared it.
        AppAppearance::shared().setForced(ColorAppearance::light);
    }
    ~AppearanceSettingsPageTest() override { AppAppearance::shared().setForced(forcedBefore); }

    // The arguments stand for the launch's command line and decide whether a pick may change the
    // appearance. Preferences have to be filled before this call, since the page applies the
    // stored choice when shown.
    QQuickWindow *open(QStringList arguments)
    {
        state = std::make_unique<AppearanceSettingsPageState>(preferences, std::move(arguments), AppAppearance::shared());
        // The QML below names testPage, so it has to exist before the load.
        harness.engine().rootContext()->setContextProperty(u"testPage"_s, state.get());
        QQuickWindow *window = loadInlineWindow(harness, R"(
            import TuvoCortivane
            import TuvoCortivane.Appearance
            import TuvoCortivane.Settings
            import QtQuick
            Window {
                objectName: "appearanceWindow"
                width: 620; height: 420; visible: true
                color: Palette.window
                AppearanceSettingsPage { anchors.fill: parent; pageState: testPage }
            })");
        // ASSERT macros return without a value and can't be used in a function that returns a
        // window. Callers check the result for null instead.
        if (window)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }
    // Repeater rows are visual children only: walked by item, not found by QObject parent.
    static QQuickItem *itemNamed(QQuickItem *root, const QString &objectName)
    {
        // A null root is returned as it is, which also means "not found".
        if (!root || root->objectName() == objectName)
            return root;
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = itemNamed(child, objectName))
                return found;
        return nullptr;
    }
    bool isChecked(const QString &objectName) const
    {
        QQuickItem *item = itemNamed(harness.window()->contentItem(), objectName);
        // An item that can't be found reads as not checked.
        return item && item->property("checked").toBool();
    }
    QColor windowColor() const { return harness.window()->color(); }
    void click(const QString &objectName)
    {
        QQuickItem *item = itemNamed(harness.window()->contentItem(), objectName);
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        // The item's own centre, such as (50, 20) for one of 100 by 40, moved into the scene
        // coordinates that the mouse event uses.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Empty when nothing was forced, so the destructor can restore that case as well.
    std::optional<ColorAppearance> forcedBefore;
    InMemoryPreferences preferences;
    // Made before the harness, so the window goes first.
    std::unique_ptr<AppearanceSettingsPageState> state;
    QmlHarness harness;
};

TEST_F(AppearanceSettingsPageTest, PickingDarkRepaintsTheOpenWindowAndSystemFollowsTheDesktopAgain)
{
    preferences.setString(u"appearancePreference"_s, u"sepia"_s);
    ASSERT_NE(open({u"tuvo-cortivane"_s}), nullptr);
    // An unknown stored text reads as System and is left as it is.
    EXPECT_EQ(state->selectionName(), u"system"_s);
    EXPECT_EQ(state->rawPreference(), u"sepia"_s);
    EXPECT_TRUE(isChecked(u"appearanceOption_system"_s));
    // Shown, the page applied the stored choice: System follows the desktop (light here).
    EXPECT_EQ(AppAppearance::shared().forced(), std::nullopt);
    // Kept so that the later pick of Light can be compared with what System showed on a light
    // desktop.
    const QColor light = windowColor();

    click(u"appearanceOption_dark"_s);
    EXPECT_EQ(preferences.stringValue(u"appearancePreference"_s), u"dark"_s);
    EXPECT_EQ(AppAppearance::shared().forced(), ColorAppearance::dark);
    // The window's colour may follow a little after the pick, so wait for a change first and check
    // the exact colour afterwards.
    EXPECT_TRUE(waitUntil([&] { return windowColor() != light; }));
    EXPECT_EQ(windowColor(), Palette::toQColor(Palette::colors(ColorAppearance::dark).window));
    EXPECT_TRUE(isChecked(u"appearanceOption_dark"_s));
    EXPECT_FALSE(isChecked(u"appearanceOption_system"_s));
    // The whole application follows, controls included.
    EXPECT_LT(QGuiApplication::palette().color(QPalette::Window).lightness(), 128);
    EXPECT_FALSE(harness.saveGrab(u"appearance-page-dark"_s).isEmpty());

    click(u"appearanceOption_light"_s);
    EXPECT_EQ(AppAppearance::shared().forced(), ColorAppearance::light);
    EXPECT_TRUE(waitUntil([&] { return windowColor() == light; }));
    EXPECT_FALSE(harness.saveGrab(u"appearance-page-light"_s).isEmpty());

    click(u"appearanceOption_system"_s);
    EXPECT_EQ(preferences.stringValue(u"appearancePreference"_s), u"system"_s);
    EXPECT_EQ(AppAppearance::shared().forced(), std::nullopt);
}

TEST_F(AppearanceSettingsPageTest, ALaunchThatForcedAnAppearanceKeepsItWhileThePickIsStored)
{
    preferences.setString(u"appearancePreference"_s, u"light"_s);
    AppAppearance::shared().setForced(ColorAppearance::dark);
    ASSERT_NE(open({u"tuvo-cortivane"_s, u"--appearance"_s, u"dark"_s}), nullptr);
    // The page shows the stored pick, not the appearance in force: Light is checked while the
    // window is dark.
    EXPECT_TRUE(isChecked(u"appearanceOption_light"_s));
    click(u"appearanceOption_system"_s);
    EXPECT_EQ(preferences.stringValue(u"appearancePreference"_s), u"system"_s);
    // In the other test the same pick clears the forced value. Here the launch argument holds it
    // at dark, and only the preference changes.
    EXPECT_EQ(AppAppearance::shared().forced(), ColorAppearance::dark);
}

} // namespace
} // namespace quorvel::test
