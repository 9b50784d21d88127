// The dictation key on a real X server: presses typed through XTEST by another client reach the raw-key
// watch, whatever window has focus, and drive a scripted dictation in virtual time.
#include "ManualClock.h"
#include "XTestKeyboard.h"

#include "dictation/DictationTriggerService.h"
#include "preferences/InMemoryPreferences.h"
#include "shortcuts/X11RawKeyWatch.h"
#include "EventWait.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// X keysyms: Control_R, Shift_L and lowercase c.
constexpr quint32 controlRight = 0xffe4;
constexpr quint32 shiftLeft = 0xffe1;
constexpr quint32 letterC = 0x0063;

// The X11 watch, counting what it delivers so the test knows when a typed key has arrived.
class CountingWatch final : public KeyboardWatch
{
public:
    explicit CountingWatch(QByteArray display)
        : m_watch(std::move(display))
    {
    }
    bool start(Handler handler) override
    {
        // The count goes up before the handler runs. It is a plain int, so type() relies on the
        // callback arriving on the thread that polls the count.
        return m_watch.start([this, handler = std::move(handler)](WatchedKey key, bool down) {
            ++delivered;
            handler(key, down);
        });
    }
    void stop() override { m_watch.stop(); }
    bool isWatching() const override { return m_watch.isWatching(); }
    QList<WatchedKey> heldKeys() const override { return m_watch.heldKeys(); }

    int delivered = 0;

private:
    X11RawKeyWatch m_watch;
};

class DictationKeyUnderXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a display the skip leaves SetUp at once, with typist null and keyboard empty.
        // TearDown still runs then, which is why it checks typist.
        display = qgetenv("DISPLAY");
        if (display.isEmpty())
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        typist = xcb_connect(display.constData(), nullptr);
        // xcb_connect hands back an object even when it fails, so only this call tells a dead
        // connection from a live one.
        ASSERT_FALSE(xcb_connection_has_error(typist));
        keyboard = std::make_unique<XTestKeyboard>(typist);

        auto owned = std::make_unique<CountingWatch>(display);
        // The plain pointer is taken before the move, since afterwards the service's setup owns
        // the watch. It is good only while the service keeps that watch.
        watch = owned.get();
        DictationTriggerService::Setup setup;
        setup.preferences = &preferences;
        setup.clock = &clock;
        setup.watch = std::move(owned);
        setup.phase = [this] { return phase; };
        // Stands in for the coordinator. A call with a hint is logged as the hint, one without as
        // "(stop)". The phase the service reads back flips each time: idle to listening on the
        // first call, listening to transcribing on the second.
        setup.toggle = [this](std::optional<QString> hint) {
            toggles.append(hint.value_or(u"(stop)"_s));
            phase = phase == DictationCoordinator::Phase::listening ? DictationCoordinator::Phase::transcribing
                                                                     : DictationCoordinator::Phase::listening;
        };
        setup.cancel = [this] { ++cancels; };
        service.configure(std::move(setup));
        preferences.setString(u"dictation.triggerKey"_s, u"rightControl"_s);
    }
    void TearDown() override
    {
        // The keyboard types over this connection, so it has to go before the disconnect.
        keyboard.reset();
        if (typist)
            xcb_disconnect(typist);
    }

    // Types one key change and waits until the watch has delivered it.
    void type(quint32 keysym, bool down)
    {
        // The count is read before the key is typed, so the wait ends only on an event delivered
        // after that. The wait is in real time; the manual clock does not move here.
        const int before = watch->delivered;
        keyboard->press(keysym, down);
        keyboard->sync();
        ASSERT_TRUE(test::waitUntil([&] { return watch->delivered > before; }, 10000)) << "no raw key event arrived";
    }

    QByteArray display;
    xcb_connection_t *typist = nullptr;
    std::unique_ptr<XTestKeyboard> keyboard;
    CountingWatch *watch = nullptr;
    ManualClock clock;
    InMemoryPreferences preferences;
    // Declared after the clock and the preferences, whose addresses it is given, so it is
    // destroyed before them.
    DictationTriggerService service;
    DictationCoordinator::Phase phase = DictationCoordinator::Phase::idle;
    QStringList toggles;
    int cancels = 0;
};

TEST_F(DictationKeyUnderXvfbTest, AHeldRightCtrlStartsADictationAndItsReleaseStopsIt)
{
    service.start();
    ASSERT_EQ(service.armedKey(), DictationTriggerKey::rightControl) << "Xvfb has XInput 2.1";
    type(controlRight, true);
    // The hold is half a second on the manual clock only. The start must already be logged here,
    // before the key is released.
    clock.advance(500ms);
    EXPECT_EQ(toggles, QStringList{DictationTriggerService::holdHint()});
    type(controlRight, false);
    EXPECT_EQ(toggles, (QStringList{DictationTriggerService::holdHint(), u"(stop)"_s}));
}

TEST_F(DictationKeyUnderXvfbTest, RightCtrlWithCStartsNothing)
{
    service.start();
    type(controlRight, true);
    clock.advance(100ms);
    // Ctrl is down for 100 + 400 = 500 ms in all, as long as the hold that starts a dictation in
    // the test above, so only the C in between can make the difference.
    type(letterC, true);
    type(letterC, false);
    clock.advance(400ms);
    type(controlRight, false);
    // Leaves time for a start that was merely postponed to show itself.
    clock.advance(1s);
    EXPECT_TRUE(toggles.isEmpty());
    EXPECT_EQ(cancels, 0);
}

TEST_F(DictationKeyUnderXvfbTest, AShiftAlreadyHeldWhenArmingCountsAndNothingIsWatchedWithoutAKey)
{
    // Pressed without type(): the watch is not started yet, so nothing would be counted and the
    // wait would time out.
    keyboard->press(shiftLeft, true);
    keyboard->sync();
    service.start(); // the keymap says Shift is down
    type(controlRight, true);
    clock.advance(500ms);
    type(controlRight, false);
    EXPECT_TRUE(toggles.isEmpty()) << "Shift+Right Ctrl is a shortcut, not the dictation key";
    // Lets Shift go again, so the server is not left with a held key for whatever test comes next.
    type(shiftLeft, false);

    service.setTriggerKey(DictationTriggerKey::none);
    EXPECT_FALSE(watch->isWatching());
    EXPECT_EQ(service.armedKey(), DictationTriggerKey::none);
}

} // namespace
} // namespace quorvel::test
