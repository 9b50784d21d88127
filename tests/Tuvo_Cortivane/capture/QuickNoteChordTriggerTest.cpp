// The quick-note chord's switch and its machine in virtual time over scripted keys: Super+Ctrl tapped
// within 0.8 s toggles a voice note; other modifiers, other keys and a long hold do not.
#include "QuickNoteChordTrigger.h"
#include "preferences/InMemoryPreferences.h"

#include "ManualClock.h"
#include "ScriptedKeyboardWatch.h"

#include <QtTest/QSignalSpy>

#include <variant>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {
namespace {

// No trigger is configured here, so the answers come from the preference store alone. Only a
// stored false turns the chord off: with nothing stored, or with the text "maybe", which is not a
// switch value, it stays on.
TEST(QuickNoteChordTriggerTest, EnabledUnlessTheSwitchIsStoredOffAndNeverAvailableOnThisDesktop)
{
    InMemoryPreferences preferences;
    QuickNoteChordTrigger trigger(preferences);
    QSignalSpy changed(&trigger, &QuickNoteChordTrigger::enabledChanged);

    EXPECT_TRUE(trigger.isEnabled());
    preferences.setString(u"quickNote.chordEnabled"_s, u"maybe"_s);
    EXPECT_TRUE(trigger.isEnabled());
    preferences.setBool(u"quickNote.chordEnabled"_s, false);
    EXPECT_FALSE(trigger.isEnabled());
    preferences.setBool(u"quickNote.chordEnabled"_s, true);
    EXPECT_TRUE(trigger.isEnabled());

    // Without a keyboard watch there is no chord: texts about it read as with it off.
    EXPECT_FALSE(trigger.isChordAvailable());
    // start() without configure() still counts as started. The spy was attached before the first
    // write, so the single signal is the total over three preference writes and start() together.
    trigger.start();
    EXPECT_TRUE(trigger.isStarted());
    EXPECT_EQ(changed.size(), 1);
}

using K = WatchedKey;

// Runs the trigger against a scripted keyboard and a clock that moves only when told to.
// preferences and clock are declared before trigger because members are destroyed in reverse
// order, and the trigger must go before what it refers to.
struct ChordFixture : ::testing::Test
{
    InMemoryPreferences preferences;
    test::ManualClock clock;
    // Not owned: the trigger takes the watch in SetUp, so this pointer is good only as long as the
    // trigger keeps that watch.
    test::ScriptedKeyboardWatch *keys = nullptr;
    QuickNoteChordTrigger trigger{preferences};
    int toggles = 0;

    // The raw pointer is taken before the move, since `watch` is empty afterwards. start() is left
    // to each test, so that a test can store the switch first.
    void SetUp() override
    {
        auto watch = std::make_unique<test::ScriptedKeyboardWatch>();
        keys = watch.get();
        trigger.configure(std::move(watch), clock, [this] { ++toggles; });
    }

    // "+key" presses, "-key" releases, a number waits that many milliseconds.
    int play(std::initializer_list<std::variant<std::pair<K, bool>, int>> script)
    {
        // Returning the difference lets many scripts share one fixture. After the first case
        // toggles is 1, so a second tap starts from before = 1, ends at 2 and still returns 1.
        const int before = toggles;
        for (const auto &step : script) {
            if (const int *wait = std::get_if<int>(&step))
                clock.advance(std::chrono::milliseconds(*wait));
            else if (std::get<0>(step).second)
                keys->press(std::get<0>(step).first);
            else
                keys->release(std::get<0>(step).first);
        }
        return toggles - before;
    }
};

std::pair<K, bool> down(K key)
{
    return {key, true};
}

std::pair<K, bool> up(K key)
{
    return {key, false};
}

// The cases run one after another on the same trigger and clock, so each script must release every
// key it presses; a key left down would still be held when the next case begins. The 800 and 799
// ms cases pin the limit as exclusive: a hold of exactly 0.8 s is already too long.
TEST_F(ChordFixture, TapsToggleAndEverythingElseDoesNot)
{
    trigger.start();
    ASSERT_TRUE(trigger.isWatching());
    EXPECT_TRUE(trigger.isChordAvailable());
    struct Case
    {
        const char *name;
        // The array behind this list lives as long as `cases`, because the braces initialise the
        // aggregate directly. A list assigned later from a temporary would be left dangling.
        std::initializer_list<std::variant<std::pair<K, bool>, int>> script;
        int toggles;
    } cases[] = {
        {"tap", {down(K::leftControl), down(K::leftSuper), 300, up(K::leftSuper), up(K::leftControl)}, 1},
        {"right keys, Super first", {down(K::rightSuper), down(K::rightControl), up(K::rightControl), up(K::rightSuper)}, 1},
        {"released one by one fires once", {down(K::leftControl), down(K::leftSuper), up(K::leftSuper), 200, up(K::leftControl)}, 1},
        {"held 0.8 s", {down(K::leftControl), down(K::leftSuper), 800, up(K::leftSuper), up(K::leftControl)}, 0},
        {"held just under 0.8 s", {down(K::leftControl), down(K::leftSuper), 799, up(K::leftSuper), up(K::leftControl)}, 1},
        {"Shift already down", {down(K::shift), down(K::leftControl), down(K::leftSuper), up(K::leftSuper), up(K::leftControl), up(K::shift)}, 0},
        {"Shift added", {down(K::leftControl), down(K::leftSuper), down(K::shift), up(K::shift), up(K::leftSuper), up(K::leftControl)}, 0},
        {"Alt added", {down(K::leftControl), down(K::leftSuper), down(K::leftAlt), up(K::leftSuper), up(K::leftAlt), up(K::leftControl)}, 0},
        {"AltGr already down", {down(K::altGr), down(K::leftControl), down(K::leftSuper), up(K::leftSuper), up(K::leftControl), up(K::altGr)}, 0},
        {"a key between", {down(K::leftControl), down(K::leftSuper), down(K::other), up(K::other), up(K::leftSuper), up(K::leftControl)}, 0},
        {"Caps Lock between", {down(K::leftControl), down(K::leftSuper), down(K::lock), up(K::lock), up(K::leftSuper), up(K::leftControl)}, 1},
        {"Control alone", {down(K::leftControl), up(K::leftControl)}, 0},
        {"a key before the chord", {down(K::other), up(K::other), down(K::leftControl), down(K::leftSuper), up(K::leftSuper), up(K::leftControl)}, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(play(c.script), c.toggles) << c.name;
}

TEST_F(ChordFixture, OffMeansNothingWatchedAndAnUnservedSessionHasNoChord)
{
    // Stored before start(), so the trigger finds the chord off the first time it decides whether
    // to watch.
    preferences.setBool(QString::fromUtf16(QuickNoteChordTrigger::enabledKey), false);
    trigger.start();
    EXPECT_FALSE(trigger.isWatching());
    EXPECT_FALSE(trigger.isChordAvailable());
    EXPECT_EQ(play({down(K::leftControl), down(K::leftSuper), up(K::leftSuper), up(K::leftControl)}), 0);

    preferences.setBool(QString::fromUtf16(QuickNoteChordTrigger::enabledKey), true);
    trigger.installMonitors();
    EXPECT_TRUE(trigger.isWatching());
    // Keys held when watching begins count: Ctrl already down, Super tapped.
    keys->held = {K::leftControl};
    // The held keys were set after watching had begun, so the monitors are installed again to pick
    // them up. The script never presses or releases Ctrl: Super going down completes the chord,
    // and its release alone fires the toggle.
    trigger.installMonitors();
    EXPECT_EQ(play({down(K::leftSuper), up(K::leftSuper)}), 1);

    // The switch is still on at this point, so both answers turn false only because the watch is
    // unavailable.
    keys->available = false;
    trigger.installMonitors();
    EXPECT_FALSE(trigger.chordSupported());
    EXPECT_FALSE(trigger.isChordAvailable());
}

} // namespace
} // namespace quorvel
