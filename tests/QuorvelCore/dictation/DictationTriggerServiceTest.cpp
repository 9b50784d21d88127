/*
 * Presses scripted keys against a DictationTriggerService on a hand-moved clock and checks which
 * dictations start, stop or get cancelled. The fixture plays the coordinator: the service's
 * callbacks record into `toggles` and `cancels` and move `phase`, which the service reads back
 * through another callback. A test arms a key, walks time forward with `at`, presses and releases
 * keys, then compares the recorded calls. Event times are milliseconds on the test's own timeline,
 * chosen to fall just before or after the service's time limits.
 */
#include "LogCapture.h"
#include "ManualClock.h"
#include "ScriptedKeyboardWatch.h"

#include "dictation/DictationTriggerService.h"

#include "preferences/InMemoryPreferences.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Phase = DictationCoordinator::Phase;
using Key = DictationTriggerKey;
using W = WatchedKey;

using ScriptedKeyboard = ScriptedKeyboardWatch;

class DictationTriggerServiceTest : public ::testing::Test
{
protected:
    DictationTriggerServiceTest()
    {
        // The service takes ownership of the watch, so the raw pointer has to be taken before the
        // move. It stays usable for scripting keys because the service lives as long as the
        // fixture.
        auto owned = std::make_unique<ScriptedKeyboard>();
        keyboard = owned.get();
        DictationTriggerService::Setup setup;
        setup.preferences = &preferences;
        setup.clock = &clock;
        setup.watch = std::move(owned);
        // Read afresh on each call, so a test can change `phase` between two events and the
        // service sees the new value.
        setup.phase = [this] { return phase; };
        setup.toggle = [this](std::optional<QString> hint) {
            // A toggle without a hint is a stop. Recording it as "(stop)" keeps starts and stops
            // in one list, in the order they happened.
            toggles.append(hint.value_or(u"(stop)"_s));
            // The coordinator starts at once unless a test holds the microphone back.
            if (phase == Phase::listening)
                phase = Phase::transcribing;
            else if (!Coordinator::isBusy(phase) && startsListeningAtOnce)
                phase = Phase::listening;
        };
        setup.cancel = [this] {
            ++cancels;
            phase = Phase::idle;
        };
        service.configure(std::move(setup));
    }

    using Coordinator = DictationCoordinator;

    // Goes through the stored preference and then `arm`, so the text form of the key is exercised
    // as well as the arming.
    void useKey(Key key)
    {
        preferences.setString(u"dictation.triggerKey"_s, DictationTriggerKeys::rawValue(key));
        service.arm();
    }
    // Moves virtual time to `ms` after the test began.
    void at(qint64 ms) { clock.advance(std::chrono::milliseconds(ms) - elapsed()); }
    std::chrono::milliseconds elapsed() const { return clock.monotonic() - base; }
    // Lets everything pending run out and counts time from zero again.
    void newTimeline()
    {
        // Five seconds outlast the 0.3 s hold, the double-tap window and the late stop checks, so
        // no earlier press can affect the next case.
        clock.advance(5s);
        base = clock.monotonic();
    }
    // Both times are points on the timeline, not durations, and must not lie before the current
    // one, since `at` advances by the difference.
    void tap(W key, qint64 downAt, qint64 upAt)
    {
        at(downAt);
        keyboard->press(key);
        at(upAt);
        keyboard->release(key);
    }

    ManualClock clock;
    // Has to follow `clock`, which it reads while being initialised.
    std::chrono::milliseconds base = clock.monotonic();
    InMemoryPreferences preferences;
    ScriptedKeyboard *keyboard = nullptr;
    // Declared after `clock` and `preferences`, so it is destroyed before the objects it was given
    // pointers to.
    DictationTriggerService service;
    Phase phase = Phase::idle;
    // When false, a start is recorded but `phase` stays idle until the test sets it, like a
    // microphone that is slow to open.
    bool startsListeningAtOnce = true;
    QStringList toggles;
    int cancels = 0;
};

// The hint tells how a dictation began: a hold passes this text, a double tap passes a "tap … to
// insert" one.
const QString holdHint = u"release to insert · esc cancel"_s;

TEST_F(DictationTriggerServiceTest, NoKeyAnUnknownTextOrFnWatchNothing)
{
    for (const QVariant &stored : {QVariant(), QVariant(u"none"_s), QVariant(u"rightShift"_s), QVariant(u"globe"_s)}) {
        if (stored.isValid())
            preferences.setValue(u"dictation.triggerKey"_s, stored);
        service.start();
        EXPECT_EQ(service.armedKey(), Key::none) << stored.toString().toStdString();
        EXPECT_FALSE(keyboard->isWatching());
        EXPECT_EQ(keyboard->starts, 0) << "no key means no watch, not a watch that ignores keys";
    }
    // A full second would be enough for a hold if any key were armed.
    tap(W::rightControl, 0, 1000);
    EXPECT_TRUE(toggles.isEmpty());

    // Without raw key events (Wayland, no XInput 2.1): unarmed, said once however often it is tried.
    keyboard->available = false;
    // Opened before the first failing attempt; `useKey` and `refreshArming` then try twice, and
    // one line is expected in total.
    LogCapture log;
    useKey(Key::rightControl);
    service.refreshArming();
    EXPECT_EQ(service.armedKey(), Key::none);
    EXPECT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.lines().first().contains(u"XInput 2.1"_s));

    keyboard->available = true;
    service.refreshArming(); // the app becomes active again
    EXPECT_EQ(service.armedKey(), Key::rightControl);
}

TEST_F(DictationTriggerServiceTest, HoldStartsAndReleaseStops)
{
    useKey(Key::rightControl);
    tap(W::rightControl, 0, 299);
    EXPECT_TRUE(toggles.isEmpty()) << "released before 0.3 s: only remembered as a tap";

    // Comes 1.7 s after the first release, far outside the double-tap window, so it is judged as a
    // hold: it starts at 2300 and stops at 2800.
    tap(W::rightControl, 2000, 2800);
    EXPECT_EQ(toggles, (QStringList{holdHint, u"(stop)"_s}));
}

TEST_F(DictationTriggerServiceTest, DoubleTapWithinTheWindowStartsHandsFree)
{
    struct Case
    {
        qint64 gapMs;
        QStringList togglesAfterSecondPress;
    };
    // The gap runs from the first release to the second press. With 340 ms the press lands at 440
    // and counts as a double tap; with 360 ms it lands at 460 and is an ordinary hold, which has
    // started by the check 400 ms later.
    for (const Case &c : {Case{340, {u"tap Super to insert · esc cancel"_s}}, Case{360, {holdHint}}}) {
        SCOPED_TRACE(c.gapMs);
        toggles.clear();
        phase = Phase::idle;
        useKey(Key::rightCommand);
        tap(W::rightSuper, 0, 100);
        at(100 + c.gapMs);
        keyboard->press(W::rightSuper);
        at(100 + c.gapMs + 400);
        EXPECT_EQ(toggles, c.togglesAfterSecondPress);
        keyboard->release(W::rightSuper);
        at(100 + c.gapMs + 1400);
        // A hands-free dictation outlives the release; a hold is stopped by it.
        EXPECT_EQ(toggles.size(), c.gapMs < 350 ? 1 : 2);
        newTimeline();
    }
}

TEST_F(DictationTriggerServiceTest, ATapHeldTooLongOrChordedIsNoFirstTap)
{
    phase = Phase::transcribing;
    useKey(Key::leftControl);
    tap(W::leftControl, 0, 500);
    EXPECT_TRUE(toggles.isEmpty()) << "busy: a hold starts nothing";
    phase = Phase::idle;
    // Begins 100 ms after the long press ended, inside the double-tap window, so a start here
    // would mean that press had counted as a tap.
    tap(W::leftControl, 600, 650);
    EXPECT_TRUE(toggles.isEmpty()) << "the 0.5 s hold was no tap, so this is a first tap";

    at(5000);
    keyboard->press(W::leftControl);
    keyboard->press(W::other);
    keyboard->release(W::other);
    at(5100);
    keyboard->release(W::leftControl);
    tap(W::leftControl, 5200, 5250);
    EXPECT_TRUE(toggles.isEmpty()) << "a chorded press does not count as the first of two taps";
}

TEST_F(DictationTriggerServiceTest, AnotherKeyDuringThePressSpoilsIt)
{
    useKey(Key::rightControl);
    // Ctrl+C typed quickly: nothing ever starts.
    at(0);
    keyboard->press(W::rightControl);
    // The other key arrives before the 0.3 s hold is reached. The trigger then stays down until
    // 1000, which shows that the spoiling lasts for the whole press.
    at(100);
    keyboard->press(W::other);
    keyboard->release(W::other);
    at(1000);
    keyboard->release(W::rightControl);
    EXPECT_TRUE(toggles.isEmpty());
    EXPECT_EQ(cancels, 0);

    // C after 0.5 s: the dictation the hold began is thrown away.
    at(2000);
    keyboard->press(W::rightControl);
    at(2500);
    ASSERT_EQ(toggles, QStringList{holdHint});
    keyboard->press(W::other);
    EXPECT_EQ(cancels, 1);
    at(3000);
    keyboard->release(W::rightControl);
    // Waits a second past the release, so that a delayed stop check would have shown itself.
    at(4000);
    EXPECT_EQ(toggles.size(), 1) << "the release stops nothing";
}

TEST_F(DictationTriggerServiceTest, ModifiersHeldBeforeThePress)
{
    struct Case
    {
        const char *name;
        W held;
        bool starts;
    };
    for (const Case &c : {Case{"Shift", W::shift, false}, Case{"AltGr", W::altGr, false}, Case{"Left Alt", W::leftAlt, false},
                          Case{"Super", W::leftSuper, false}, Case{"Caps Lock", W::lock, true},
                          Case{"Left Ctrl (own family)", W::leftControl, true}}) {
        SCOPED_TRACE(c.name);
        toggles.clear();
        phase = Phase::idle;
        useKey(Key::rightControl);
        keyboard->press(c.held);
        // Both arguments are worked out before `tap` moves the clock, so the press begins 10 ms
        // from now and lasts 590 ms, long enough for a hold.
        tap(W::rightControl, elapsed().count() + 10, elapsed().count() + 600);
        keyboard->release(c.held);
        EXPECT_EQ(!toggles.isEmpty(), c.starts) << toggles.join(u", "_s).toStdString();
        newTimeline();
    }

    // A modifier already down when the watch began counts as held: Shift+Right Ctrl is a shortcut.
    toggles.clear();
    phase = Phase::idle;
    // Filled before `useKey`, so the service learns of Shift from the watch's initial state and
    // not from a press event.
    keyboard->held = {W::shift};
    useKey(Key::rightControl);
    tap(W::rightControl, elapsed().count() + 10, elapsed().count() + 600);
    EXPECT_TRUE(toggles.isEmpty());
    // Its release: the next press is clean.
    keyboard->release(W::shift);
    tap(W::rightControl, elapsed().count() + 10, elapsed().count() + 600);
    EXPECT_EQ(toggles.size(), 2);
}

TEST_F(DictationTriggerServiceTest, LeftAndRightKeysOfOneFamily)
{
    useKey(Key::rightCommand);
    tap(W::leftSuper, 0, 600);
    EXPECT_TRUE(toggles.isEmpty()) << "Left Super is not the Right Super trigger";

    useKey(Key::leftCommand);
    at(1000);
    keyboard->press(W::leftSuper);
    at(1100);
    keyboard->press(W::rightSuper);
    // The hold is counted from Left Super at 1000, so it was due at 1300 although Right Super came
    // down in between.
    at(1400);
    EXPECT_EQ(toggles, QStringList{holdHint}) << "its own family does not spoil the press";
    keyboard->release(W::rightSuper);
    keyboard->release(W::leftSuper);
    EXPECT_EQ(toggles.size(), 2);

    // Another family pressed during the press does.
    at(3000);
    keyboard->press(W::leftSuper);
    at(3100);
    keyboard->press(W::shift);
    // Shift came at 100 ms, before the hold was due at 3300, so the two entries are still those of
    // the first dictation.
    at(3500);
    EXPECT_EQ(toggles.size(), 2);
}

TEST_F(DictationTriggerServiceTest, AReleaseBeforeTheMicrophoneListensIsCaughtByALaterCheck)
{
    useKey(Key::rightControl);
    startsListeningAtOnce = false;
    at(0);
    keyboard->press(W::rightControl);
    at(310);
    ASSERT_EQ(toggles, QStringList{holdHint});
    keyboard->release(W::rightControl); // checks at 310, 430, 550, 670
    // The check at 310 found nothing listening. The microphone opens at 400, so the next check, at
    // 430, is the first that can stop it.
    at(400);
    phase = Phase::listening;
    at(429);
    EXPECT_EQ(toggles.size(), 1);
    at(430);
    EXPECT_EQ(toggles.size(), 2) << "stopped by the 120 ms check";

    // A microphone that never comes within 360 ms is not stopped by this release.
    phase = Phase::idle;
    toggles.clear();
    at(5000);
    keyboard->press(W::rightControl);
    at(5310);
    keyboard->release(W::rightControl);
    // The release at 5310 makes its last check at 5670; listening begins one millisecond later.
    at(5671);
    phase = Phase::listening;
    at(7000);
    EXPECT_EQ(toggles, QStringList{holdHint});
}

TEST_F(DictationTriggerServiceTest, AHandsFreeDictationStopsOnlyOnACleanPress)
{
    useKey(Key::rightOption);
    tap(W::rightAlt, 0, 50);
    // The press at 200 follows the first release by 150 ms. It has already started the dictation
    // by its release at 250, without waiting 0.3 s for a hold.
    tap(W::rightAlt, 200, 250);
    ASSERT_EQ(toggles, QStringList{u"tap Alt to insert · esc cancel"_s});
    ASSERT_EQ(phase, Phase::listening);

    // Alt+Tab during the dictation: it goes on.
    at(2000);
    // Unlike a chord during the hold that began a dictation, this one does not cancel: it only
    // keeps the press from counting as a stop.
    keyboard->press(W::rightAlt);
    keyboard->press(W::other);
    keyboard->release(W::other);
    at(2100);
    keyboard->release(W::rightAlt);
    at(3000);
    EXPECT_EQ(toggles.size(), 1);
    EXPECT_EQ(cancels, 0);

    tap(W::rightAlt, 4000, 4100);
    EXPECT_EQ(toggles.size(), 2);
    EXPECT_EQ(toggles.last(), u"(stop)"_s);
}

TEST_F(DictationTriggerServiceTest, ChangingTheKeyMidPressResetsWithoutCancelling)
{
    useKey(Key::rightControl);
    at(0);
    keyboard->press(W::rightControl);
    at(500);
    ASSERT_EQ(phase, Phase::listening);
    // Stores the new key and re-arms at once, dropping the press in progress but leaving the
    // running dictation alone.
    service.setTriggerKey(Key::leftOption);
    EXPECT_EQ(preferences.stringValue(u"dictation.triggerKey"_s), u"leftOption"_s);
    EXPECT_EQ(service.armedKey(), Key::leftOption);
    keyboard->release(W::rightControl);
    at(2000);
    EXPECT_EQ(toggles.size(), 1) << "the old press no longer stops anything";
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(phase, Phase::listening);

    // The new key works at once: a press while listening stops on release.
    tap(W::leftAlt, 3000, 3100);
    EXPECT_EQ(toggles.size(), 2);
    EXPECT_EQ(phase, Phase::transcribing);
}

TEST(DictationTriggerKeys, StoredNamesLabelsAndHints)
{
    EXPECT_EQ(DictationTriggerKeys::all().size(), 8);
    EXPECT_FALSE(DictationTriggerKeys::offered().contains(Key::globe));
    // Each key must come back from its stored text, or a saved choice would be lost at the next
    // start.
    for (Key key : DictationTriggerKeys::all())
        EXPECT_EQ(DictationTriggerKeys::fromRawValue(DictationTriggerKeys::rawValue(key)), key);
    // Stored names are case-sensitive: only "rightCommand" is known.
    EXPECT_EQ(DictationTriggerKeys::fromRawValue(u"RightCommand"_s), std::nullopt);
    QStringList labels;
    for (Key key : DictationTriggerKeys::offered())
        labels.append(DictationTriggerKeys::label(key));
    // The order is checked too. Keys stored as Command and Option are shown as Super and Alt.
    EXPECT_EQ(labels, (QStringList{u"Off"_s, u"Right Super"_s, u"Left Super"_s, u"Right Alt"_s, u"Left Alt"_s,
                                   u"Right Ctrl"_s, u"Left Ctrl"_s}));
    // The hint names the key family without its side: the left key gives plain "Ctrl".
    EXPECT_EQ(DictationTriggerService::tapHint(Key::leftControl), u"tap Ctrl to insert · esc cancel"_s);
}

} // namespace
} // namespace quorvel::test
