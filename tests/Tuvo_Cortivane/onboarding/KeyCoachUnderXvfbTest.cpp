// The key coach on a real X server (Xvfb): keys pressed through XTEST into one of our windows reach the
// coach's monitor with their X keysyms, so the right-hand Super key is told from the left one.
#include "ManualClock.h"
#include "TestEnvironment.h"
#include "XTestKeyboard.h"

#include "onboarding/island/KeyCoach.h"
#include "preferences/InMemoryPreferences.h"
#include "EventWait.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

constexpr quint32 superR = 0xffec;
constexpr quint32 superL = 0xffeb;
constexpr quint32 shiftL = 0xffe1;

class KeyCoachUnderXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        preferences.setString(u"dictation.triggerKey"_s, u"rightCommand"_s);
        window.resize(200, 120);
        window.show();
        window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &window; }, 10000)) << "our window never took the keyboard";
        connection = xcb_connect(nullptr, nullptr);
        keyboard = std::make_unique<XTestKeyboard>(connection);
        // No dictation trial: the coach only watches; a trigger service is armed, so it drives nothing.
        coach.start(OnboardingBeat::dictate, FirstRunTrials{}, true);
    }
    void TearDown() override
    {
        coach.stop();
        keyboard.reset();
        if (connection)
            xcb_disconnect(connection);
    }

    void key(quint32 keysym, bool down)
    {
        keyboard->press(keysym, down);
        xcb_flush(connection);
        keyboard->sync();
    }

    ManualClock clock;
    InMemoryPreferences preferences;
    KeyCoach coach{KeyCoach::Services{clock, preferences, nullptr, [] { return true; }, nullptr}};
    QWindow window;
    xcb_connection_t *connection = nullptr;
    std::unique_ptr<XTestKeyboard> keyboard;
};

TEST_F(KeyCoachUnderXvfbTest, RightSuperAloneIsThePressAndHeldLongEnoughItIsNoHint)
{
    // The coach needs the trials set to listen; an empty bundle still counts as set.
    key(superR, true);
    ASSERT_TRUE(waitUntil([&] { return coach.triggerKeyIsDown(); }, 10000)) << "Super_R never reached the coach";
    EXPECT_EQ(coach.state().stage, KeyCoachStage::pressed());
    EXPECT_EQ(coach.state().attempts, 1);
    EXPECT_TRUE(coach.heldModifiers().testFlag(Qt::MetaModifier));
    clock.advance(900ms);
    key(superR, false);
    ASSERT_TRUE(waitUntil([&] { return !coach.triggerKeyIsDown(); }, 10000));
    EXPECT_FALSE(coach.state().hint) << "held 0.9 s: long enough";

    // The coach sees the left key come and go (its modifier held, then none) before the count is read.
    key(superL, true);
    ASSERT_TRUE(waitUntil([&] { return coach.heldModifiers().testFlag(Qt::MetaModifier); }, 10000));
    key(superL, false);
    ASSERT_TRUE(waitUntil([&] { return coach.heldModifiers() == Qt::NoModifier; }, 10000));
    EXPECT_EQ(coach.state().attempts, 1) << "the left Super key is not the trigger";
}

TEST_F(KeyCoachUnderXvfbTest, RightSuperWithShiftHeldIsAChordAndAShortHoldAsksToHoldLonger)
{
    key(shiftL, true);
    key(superR, true);
    ASSERT_TRUE(waitUntil([&] { return coach.heldModifiers().testFlag(Qt::MetaModifier); }, 10000));
    EXPECT_FALSE(coach.triggerKeyIsDown()) << "with Shift held the press is a chord";
    key(superR, false);
    key(shiftL, false);
    ASSERT_TRUE(waitUntil([&] { return coach.heldModifiers() == Qt::NoModifier; }, 10000));
    EXPECT_EQ(coach.state().attempts, 0);

    key(superR, true);
    ASSERT_TRUE(waitUntil([&] { return coach.triggerKeyIsDown(); }, 10000));
    clock.advance(300ms);
    key(superR, false);
    ASSERT_TRUE(waitUntil([&] { return !coach.triggerKeyIsDown(); }, 10000));
    EXPECT_EQ(coach.state().stage, KeyCoachStage::waiting());
    EXPECT_EQ(coach.state().hint, KeyCoachHint::holdLonger);
}

} // namespace
} // namespace quorvel::test

int main(int argc, char **argv)
{
    quorvel::test::isolateFromTheDesktop();
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (QGuiApplication::platformName() != u"xcb"_s) {
        std::fprintf(stderr, "needs an X server\n");
        return 0;
    }
    return RUN_ALL_TESTS();
}
