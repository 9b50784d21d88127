// The quick-note chord on a real X server: Super+Ctrl typed through XTEST by another client reaches the
// raw-key watch and toggles a scripted voice note; with "a" typed in between it does not.
#include "EventWait.h"
#include "ManualClock.h"
#include "XTestKeyboard.h"

#include "capture/recording/QuickNoteChordTrigger.h"
#include "preferences/InMemoryPreferences.h"
#include "shortcuts/X11RawKeyWatch.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// X keysyms rather than keycodes; type() below hands them to the XTEST keyboard.
constexpr quint32 controlLeft = 0xffe3;
constexpr quint32 superLeft = 0xffeb;
constexpr quint32 letterA = 0x0061;

// Passes everything through to the real raw-key watch and counts what comes out, so the test can
// tell when a typed key has arrived.
class CountingWatch final : public KeyboardWatch
{
public:
    explicit CountingWatch(QByteArray display)
        : m_watch(std::move(display))
    {
    }
    bool start(Handler handler) override
    {
        // The wrapper captures `this`, so the object has to stay in place while m_watch can
        // deliver. Every event counts, press or release, whether or not it belongs to the chord.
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

TEST(QuickNoteChordUnderXvfbTest, CtrlSuperTappedTogglesAVoiceNoteAndALetterBetweenSpoilsIt)
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    xcb_connection_t *typist = xcb_connect(display.constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(typist));
    {
        // The inner block destroys the keyboard and the trigger before xcb_disconnect closes the
        // typist's connection, which the keyboard was built on.
        XTestKeyboard keyboard(typist);
        InMemoryPreferences preferences;
        ManualClock clock;
        QuickNoteChordTrigger trigger(preferences);
        auto owned = std::make_unique<CountingWatch>(display);
        CountingWatch *watch = owned.get();
        int toggles = 0;
        trigger.configure(std::move(owned), clock, [&toggles] { ++toggles; });
        trigger.start();
        ASSERT_TRUE(trigger.isChordAvailable()) << "Xvfb has XInput 2.1";
        // Each key is waited for before the next is sent. The count is read before the press; read
        // afterwards, it could already include the event, and the wait would run out its 10 s.
        auto type = [&](quint32 keysym, bool down) {
            const int before = watch->delivered;
            keyboard.press(keysym, down);
            keyboard.sync();
            ASSERT_TRUE(waitUntil([&] { return watch->delivered > before; }, 10000)) << "no raw key event arrived";
        };
        type(controlLeft, true);
        type(superLeft, true);
        // Only this call moves the trigger's time, so slow delivery by the server cannot push the
        // tap past 0.8 s.
        clock.advance(200ms);
        type(superLeft, false);
        type(controlLeft, false);
        EXPECT_EQ(toggles, 1);

        // The clock stands still for this whole round, so only the letter can be what stops the
        // toggle; the count stays at the 1 left by the first round.
        type(controlLeft, true);
        type(superLeft, true);
        type(letterA, true);
        type(letterA, false);
        type(superLeft, false);
        type(controlLeft, false);
        EXPECT_EQ(toggles, 1) << "a letter between spoils the chord";
    }
    xcb_disconnect(typist);
}

} // namespace
} // namespace quorvel::test
