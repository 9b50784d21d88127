// The desktop's animation wish read through the portal stand-in on a private bus.
#include "IncreasedContrast.h"
#include "PortalSettingsStandIn.h"
#include "PrivateSessionBus.h"
#include "ReduceMotion.h"
#include "EventWait.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// The three results differ: true and false are real answers, and nullopt means that no boolean was
// given. The unsigned 1 must give nullopt although a QVariant could convert it to a bool, so the
// type is checked and not merely the conversion.
TEST(ReduceMotionValues, ReadsOnlyABooleanHoweverWrapped)
{
    EXPECT_EQ(ReduceMotion::animationsEnabledFromValue(QVariant(true)), true);
    EXPECT_EQ(ReduceMotion::animationsEnabledFromValue(QVariant::fromValue(QDBusVariant(QVariant(false)))), false);
    EXPECT_EQ(ReduceMotion::animationsEnabledFromValue(QVariant(1u)), std::nullopt);
    EXPECT_EQ(ReduceMotion::animationsEnabledFromValue(QVariant()), std::nullopt);
}

class PortalReduceMotionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon could start";
        portal = bus.connect(u"motion-portal"_s);
        client = bus.connect(u"motion-client"_s);
        ASSERT_TRUE(portal->isConnected() && client->isConnected());
        // The object is exported before the service name is taken, so a client that sees the name
        // owned also finds the object behind it.
        ASSERT_TRUE(portal->registerObject(u"/org/freedesktop/portal/desktop"_s, &standIn,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(portal->registerService(u"org.freedesktop.portal.Desktop"_s));
    }

    // The count is the total since the spy was made, not the number of further answers: after one
    // answer, waiting for the next change means passing 2.
    static bool waitForAnswer(QSignalSpy &answered, qsizetype count)
    {
        return test::waitUntil([&] { return answered.size() >= count; }, 5000);
    }

    test::PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> portal;
    std::unique_ptr<QDBusConnection> client;
    test::PortalSettingsStandIn standIn;
};

TEST_F(PortalReduceMotionTest, FollowsEnableAnimationsAndKeepsThemOnWhenUnknown)
{
    const struct
    {
        const char *name;
        std::optional<bool> enableAnimations;
        bool reduceMotion;
    } cases[] = {{"animations on", true, false}, {"animations off", false, true}, {"no such key", std::nullopt, false}};
    for (const auto &c : cases) {
        standIn.enableAnimations = c.enableAnimations;
        ReduceMotion motion(*client);
        // The spy can only be attached once the constructor has returned, so this relies on the
        // first answer arriving later, while the wait runs.
        QSignalSpy answered(&motion, &ReduceMotion::answered);
        ASSERT_TRUE(waitForAnswer(answered, 1)) << c.name;
        EXPECT_EQ(motion.reduceMotion(), c.reduceMotion) << c.name;
    }
}

TEST_F(PortalReduceMotionTest, ALiveChangeIsFollowed)
{
    standIn.enableAnimations = true;
    ReduceMotion motion(*client);
    QSignalSpy answered(&motion, &ReduceMotion::answered);
    QSignalSpy changed(&motion, &ReduceMotion::reduceMotionChanged);
    ASSERT_TRUE(waitForAnswer(answered, 1));
    standIn.changeAnimations(false);
    ASSERT_TRUE(waitForAnswer(answered, 2));
    EXPECT_TRUE(motion.reduceMotion());
    // The spy was there before the first answer, so a count of 1 also proves that reading
    // "animations on" at the start announced no change.
    EXPECT_EQ(changed.size(), 1);
    // A colour-scheme change is another setting's news.
    standIn.change(1);
    standIn.changeAnimations(true);
    ASSERT_TRUE(waitForAnswer(answered, 3));
    // The animation change sent after the foreign one acts as a fence. Had the colour-scheme
    // change been answered too, the total would be 4 by now.
    EXPECT_EQ(answered.size(), 3);
    EXPECT_FALSE(motion.reduceMotion());
}

// The same portal on the same private bus, for the desktop's high-contrast switch.
using PortalContrastTest = PortalReduceMotionTest;

TEST_F(PortalContrastTest, FollowsHighContrastLiveAndIsOffWhenUnknown)
{
    const struct
    {
        const char *name;
        std::optional<bool> highContrast;
        bool increased;
    } cases[] = {{"on", true, true}, {"off", false, false}, {"no such key", std::nullopt, false}};
    for (const auto &c : cases) {
        standIn.highContrast = c.highContrast;
        IncreasedContrast contrast(*client);
        QSignalSpy answered(&contrast, &IncreasedContrast::answered);
        ASSERT_TRUE(waitForAnswer(answered, 1)) << c.name;
        EXPECT_EQ(contrast.increasedContrast(), c.increased) << c.name;
    }

    // The last case above left this key unset, so it is given a value again and the live part
    // starts from a known "off".
    standIn.highContrast = false;
    IncreasedContrast contrast(*client);
    QSignalSpy answered(&contrast, &IncreasedContrast::answered);
    QSignalSpy changed(&contrast, &IncreasedContrast::increasedContrastChanged);
    ASSERT_TRUE(waitForAnswer(answered, 1));
    standIn.changeHighContrast(true);
    ASSERT_TRUE(waitForAnswer(answered, 2));
    EXPECT_TRUE(contrast.increasedContrast());
    EXPECT_EQ(changed.size(), 1);
    // Another setting's news changes nothing here.
    standIn.changeAnimations(false);
    standIn.changeHighContrast(false);
    ASSERT_TRUE(waitForAnswer(answered, 3));
    EXPECT_EQ(answered.size(), 3);
    EXPECT_FALSE(contrast.increasedContrast());
}

} // namespace
} // namespace quorvel
