#include "AppAppearance.h"
#include "AppearancePreference.h"
#include "Palette.h"
#include "PortalSettingsStandIn.h"
#include "SystemColorScheme.h"
#include "PrivateSessionBus.h"
#include "preferences/InMemoryPreferences.h"
#include "EventWait.h"

#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

struct StoredAppearanceCase
{
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits or underscores.
    const char *name;
    // No value leaves the key unset, which is a different case from storing an empty text.
    std::optional<QString> stored;
    AppearancePreference expected;
};

class StoredAppearanceTest : public ::testing::TestWithParam<StoredAppearanceCase>
{
};

TEST_P(StoredAppearanceTest, ReadsOnlyTheExactLowerCaseTexts)
{
    InMemoryPreferences preferences;
    // The "nothing" case skips the write so that stored() meets a missing key; the "empty" case
    // does write.
    if (GetParam().stored)
        preferences.setString(u"appearancePreference"_s, *GetParam().stored);
    EXPECT_EQ(AppearancePreferences::stored(preferences), GetParam().expected);
}

// Nothing is trimmed or case-folded: " dark" with its leading space and "Dark" both fall back to
// system, as a missing key does.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredAppearanceTest,
    ::testing::Values(StoredAppearanceCase{"nothing", std::nullopt, AppearancePreference::system},
                      StoredAppearanceCase{"light", u"light"_s, AppearancePreference::light},
                      StoredAppearanceCase{"dark", u"dark"_s, AppearancePreference::dark},
                      StoredAppearanceCase{"system", u"system"_s, AppearancePreference::system},
                      StoredAppearanceCase{"capitalDark", u"Dark"_s, AppearancePreference::system},
                      StoredAppearanceCase{"upperLight", u"LIGHT"_s, AppearancePreference::system},
                      StoredAppearanceCase{"padded", u" dark"_s, AppearancePreference::system},
                      StoredAppearanceCase{"empty", u""_s, AppearancePreference::system}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AppearancePreferenceTest, CasesRoundTripInDeclarationOrder)
{
    QStringList texts;
    for (AppearancePreference preference : AppearancePreferences::allCases()) {
        texts << AppearancePreferences::toString(preference);
        EXPECT_EQ(AppearancePreferences::parse(texts.last()), preference);
    }
    // Pins the order of allCases() as well as the texts, so reordering the cases fails here even
    // though each still round-trips.
    EXPECT_EQ(texts, (QStringList{u"system"_s, u"light"_s, u"dark"_s}));
    // parse() gives no value for an unknown text; it is stored() that turns such a text into
    // system.
    EXPECT_FALSE(AppearancePreferences::parse(u"Dark"_s));
}

TEST(AppearancePreferenceTest, ApplyingStoredForcesLightOrDarkAndSystemForcesNothing)
{
    InMemoryPreferences preferences;
    // With no scheme to ask, an unforced appearance is light, so isDark() below can be true only
    // through the forced choice.
    AppAppearance appearance(nullptr);
    const QStringList plainLaunch{u"/usr/bin/tuvo-cortivane"_s};

    preferences.setString(u"appearancePreference"_s, u"dark"_s);
    AppearancePreferences::applyStored(preferences, plainLaunch, appearance);
    EXPECT_EQ(appearance.forced(), ColorAppearance::dark);
    EXPECT_TRUE(appearance.isDark());

    // "Dark" with a capital is not a choice: the system decides again.
    preferences.setString(u"appearancePreference"_s, u"Dark"_s);
    AppearancePreferences::applyStored(preferences, plainLaunch, appearance);
    // The same object was forced dark just above, so this shows that applying an unusable text
    // clears the earlier choice instead of leaving it in place.
    EXPECT_EQ(appearance.forced(), std::nullopt);
    EXPECT_FALSE(appearance.isDark());

    preferences.setString(u"appearancePreference"_s, u"light"_s);
    AppearancePreferences::applyStored(preferences, plainLaunch, appearance);
    EXPECT_EQ(appearance.forced(), ColorAppearance::light);
}

TEST(AppearancePreferenceTest, TheLaunchOverrideSwitchAloneDecides)
{
    InMemoryPreferences preferences;
    preferences.setString(u"appearancePreference"_s, u"dark"_s);
    AppAppearance appearance(nullptr);

    // The switch is present but "sepia" is no appearance: nothing is forced, and the stored dark
    // is not used as a fallback.
    AppearancePreferences::applyStored(preferences, {u"app"_s, u"--appearance"_s, u"sepia"_s}, appearance);
    EXPECT_EQ(appearance.forced(), std::nullopt);

    // "--appearance=dark" is not the switch: the stored choice applies.
    AppearancePreferences::applyStored(preferences, {u"app"_s, u"--appearance=light"_s}, appearance);
    // Dark can only come from the store here; had the argument been read, the forced choice would
    // be light.
    EXPECT_EQ(appearance.forced(), ColorAppearance::dark);
}

TEST(PaletteTest, FollowsTheApplicationsAppearanceWithTheBrandColourInBoth)
{
    AppAppearance appearance(nullptr);
    Palette palette(appearance);
    QSignalSpy changed(&palette, &Palette::changed);

    EXPECT_FALSE(palette.dark());
    EXPECT_EQ(palette.brand(), QColor(u"#e51195"_s));
    // Taken before the switch, because the palette's getters answer for the appearance of the
    // moment.
    const QColor lightText = palette.text();
    const QColor lightWindow = palette.window();

    appearance.setForced(ColorAppearance::dark);
    EXPECT_TRUE(palette.dark());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(palette.brand(), QColor(u"#e51195"_s));
    EXPECT_NE(palette.text(), lightText);
    // Text stays readable on its own window in both.
    EXPECT_GT(palette.text().lightness(), palette.window().lightness());
    EXPECT_LT(lightText.lightness(), lightWindow.lightness());

    appearance.setForced(ColorAppearance::dark); // unchanged: no redraw
    EXPECT_EQ(changed.size(), 1);
}

TEST(PaletteTest, TheWholeApplicationsPaletteFollows)
{
    // The application's palette is shared by the whole process, so it is kept here and put back
    // for the tests that follow.
    const QPalette before = QGuiApplication::palette();
    {
        // Lives in an inner block so that it is gone before the old palette is put back.
        AppAppearance appearance(nullptr, AppAppearance::Scope::wholeApplication);
        appearance.setForced(ColorAppearance::dark);
        EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), Palette::qtPalette(ColorAppearance::dark).color(QPalette::Window));
        appearance.setForced(ColorAppearance::light);
        EXPECT_EQ(QGuiApplication::palette().color(QPalette::Text), Palette::qtPalette(ColorAppearance::light).color(QPalette::Text));
    }
    QGuiApplication::setPalette(before);
}

TEST(SystemColorSchemeTest, ReadsThePortalsValueWrappedOnceOrTwice)
{
    // In the portal's numbering 1 prefers dark, 2 prefers light and 0 has no preference, so both 2
    // and 0 read as false.
    EXPECT_EQ(SystemColorScheme::prefersDarkFromValue(QVariant::fromValue(1u)), true);
    EXPECT_EQ(SystemColorScheme::prefersDarkFromValue(QVariant::fromValue(2u)), false);
    EXPECT_EQ(SystemColorScheme::prefersDarkFromValue(QVariant::fromValue(0u)), false);
    EXPECT_EQ(SystemColorScheme::prefersDarkFromValue(QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u)))), true);
    // A value of the wrong type gives no answer at all, which keeps it apart from a plain "not
    // dark".
    EXPECT_EQ(SystemColorScheme::prefersDarkFromValue(QVariant(u"dark"_s)), std::nullopt);
}

class PortalAppearanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip returns from SetUp and the test's body does not run, so the connections below
        // may stay null.
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon could start";
        portal = bus.connect(u"portal-stand-in"_s);
        client = bus.connect(u"appearance-client"_s);
        stranger = bus.connect(u"appearance-stranger"_s);
        ASSERT_TRUE(portal->isConnected() && client->isConnected() && stranger->isConnected());
    }

    // Kept out of SetUp so that a test can choose the scheme first, or start its client before
    // there is a portal.
    void startPortal()
    {
        // The object is registered before the name is taken, so a client that reads as soon as the
        // name appears finds it answering.
        ASSERT_TRUE(portal->registerObject(u"/org/freedesktop/portal/desktop"_s, &standIn,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(portal->registerService(u"org.freedesktop.portal.Desktop"_s));
    }

    static bool waitForAnswer(QSignalSpy &answered, qsizetype count)
    {
        return test::waitUntil([&] { return answered.size() >= count; }, 5000);
    }

    test::PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> portal;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<QDBusConnection> stranger;
    test::PortalSettingsStandIn standIn;
};

TEST_F(PortalAppearanceTest, SystemFollowsThePortalLiveAndAForcedChoiceWins)
{
    standIn.colorScheme = 1;
    startPortal();
    SystemColorScheme scheme(*client);
    AppAppearance appearance(&scheme);
    Palette palette(appearance);
    QSignalSpy answered(&scheme, &SystemColorScheme::answered);

    ASSERT_TRUE(waitForAnswer(answered, 1));
    EXPECT_TRUE(palette.dark());

    standIn.change(2);
    ASSERT_TRUE(waitForAnswer(answered, 2));
    EXPECT_FALSE(palette.dark());

    // Forced light holds while the desktop turns dark; back to system, the desktop's dark shows.
    InMemoryPreferences preferences;
    preferences.setString(u"appearancePreference"_s, u"light"_s);
    AppearancePreferences::applyStored(preferences, {u"app"_s}, appearance);
    standIn.change(1);
    ASSERT_TRUE(waitForAnswer(answered, 3));
    // The third answer shows that the scheme did hear the desktop turn dark; only the forced light
    // keeps the palette from following.
    EXPECT_FALSE(palette.dark());
    preferences.setString(u"appearancePreference"_s, u"Dark"_s);
    AppearancePreferences::applyStored(preferences, {u"app"_s}, appearance);
    // No new answer is awaited: the dark heard while light was forced shows as soon as the force
    // is lifted.
    EXPECT_TRUE(palette.dark());

    // "No preference" is light.
    standIn.change(0);
    ASSERT_TRUE(waitForAnswer(answered, 4));
    EXPECT_FALSE(palette.dark());
}

TEST_F(PortalAppearanceTest, OnlyThePortalCanChangeIt)
{
    standIn.colorScheme = 2;
    startPortal();
    SystemColorScheme scheme(*client);
    QSignalSpy answered(&scheme, &SystemColorScheme::answered);
    ASSERT_TRUE(waitForAnswer(answered, 1));

    // Path, interface and member match the portal's own signal; only the sending connection
    // differs.
    QDBusMessage forged = QDBusMessage::createSignal(u"/org/freedesktop/portal/desktop"_s,
                                                     u"org.freedesktop.portal.Settings"_s, u"SettingChanged"_s);
    // Carries 1 (dark) while the portal says 2 (light), so taking it would show in the result.
    forged << u"org.freedesktop.appearance"_s << u"color-scheme"_s << QVariant::fromValue(QDBusVariant(1u));
    ASSERT_TRUE(stranger->send(forged));
    // The portal's own later change proves the forged one was delivered before it and ignored.
    standIn.change(2);
    ASSERT_TRUE(waitForAnswer(answered, 2));
    // Needed along with the check below: if the forged signal were taken, either the wait ended on
    // it and the scheme is dark, or both signals were counted and the total is three.
    EXPECT_EQ(answered.size(), 2);
    EXPECT_EQ(scheme.appearance(), ColorAppearance::light);
}

TEST_F(PortalAppearanceTest, WithoutAPortalItIsLightAndAPortalThatAppearsLaterIsRead)
{
    SystemColorScheme scheme(*client);
    QSignalSpy answered(&scheme, &SystemColorScheme::answered);
    ASSERT_TRUE(waitForAnswer(answered, 1));
    EXPECT_EQ(scheme.appearance(), ColorAppearance::light);

    standIn.colorScheme = 1;
    startPortal();
    // Nothing emits SettingChanged here, so the second answer must come from the scheme noticing
    // the name and reading the value itself.
    ASSERT_TRUE(waitForAnswer(answered, 2));
    EXPECT_EQ(scheme.appearance(), ColorAppearance::dark);

    // The portal goes away: nothing tells the scheme any more, so it is light again.
    ASSERT_TRUE(portal->unregisterService(u"org.freedesktop.portal.Desktop"_s));
    ASSERT_TRUE(waitForAnswer(answered, 3));
    EXPECT_EQ(scheme.appearance(), ColorAppearance::light);
}

TEST_F(PortalAppearanceTest, APortalWithoutTheSettingIsLight)
{
    // The scheme is left unset, so Read replies with the "not found" error.
    startPortal();
    SystemColorScheme scheme(*client);
    QSignalSpy answered(&scheme, &SystemColorScheme::answered);
    ASSERT_TRUE(waitForAnswer(answered, 1));
    EXPECT_EQ(standIn.reads, 1);
    EXPECT_EQ(scheme.appearance(), ColorAppearance::light);
}

} // namespace
} // namespace quorvel
