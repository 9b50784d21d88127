/*
 * Checks the live capture display from the row's text, through the meter's bar and clock
 * arithmetic, to the delay before the row shows or hides. In the slot tests a phase published by
 * the scripted voice passes through LiveCaptureState to the slot, and nothing delayed happens
 * until the test advances the manual clock. The last test loads the meter in a QML window and
 * waits on the event loop, because its ticking depends on being visible in a window.
 */
#include "LiveCaptureMeter.h"
#include "LiveCaptureSlotState.h"
#include "LiveCaptureState.h"

#include "../capture/ScriptedIslandVoice.h"

#include "EventWait.h"
#include "ManualClock.h"
#include "QmlHarness.h"

#include <QtQml/QQmlContext>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Phase = CaptureIslandVoice::Phase;

// The kind alone picks the symbol, even when idle or after an error. The phase picks the title,
// and both of those phases fall back to "Capture" without a hint.
TEST(LiveCaptureRowTest, SymbolTitleAndHintByPhaseAndKind)
{
    using Text = LiveCaptureState::RowText;
    const QString saving = u"It will appear here in a moment, then the title and summary follow."_s;
    const struct
    {
        Phase phase;
        bool meeting;
        Text text;
    } cases[] = {
        {Phase::recording, false, {u"mic.fill"_s, u"Recording quick note"_s, u"Press the shortcut again to stop"_s}},
        {Phase::recording, true, {u"record.circle"_s, u"Recording meeting"_s, u"Mic + system audio"_s}},
        {Phase::uploading, false, {u"mic.fill"_s, u"Saving quick note…"_s, saving}},
        {Phase::uploading, true, {u"record.circle"_s, u"Saving meeting…"_s, saving}},
        {Phase::idle, false, {u"mic.fill"_s, u"Capture"_s, QString()}},
        {Phase::error, true, {u"record.circle"_s, u"Capture"_s, QString()}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LiveCaptureState::rowText(c.phase, c.meeting), c.text) << int(c.phase) << c.meeting;
    // Where no key reaches the app the quick note was started by its command.
    EXPECT_EQ(LiveCaptureState::rowText(Phase::recording, false, true).subtitle, u"Run the command again to stop"_s);
}

TEST(LiveCaptureMeterTest, BarsShowTheLevelOfTheMomentBetweenThreeAndFourteen)
{
    const QList<double> silent{3, 3, 3, 3, 3};
    const QList<double> full{9.05, 11.8, 14, 10.7, 7.95};
    // A bar is 3 plus 11 times the level times its own share (0.55, 0.8, 1, 0.7, 0.45), so level
    // 0.5 puts the first at 3 + 11 * 0.5 * 0.55 = 6.025. Levels outside 0 to 1 are clamped, and
    // NaN counts as silence.
    const struct
    {
        double level;
        QList<double> heights;
    } cases[] = {
        {0, silent},
        {-0.3, silent},
        {std::numeric_limits<double>::quiet_NaN(), silent},
        {0.5, {6.025, 7.4, 8.5, 6.85, 5.475}},
        {1, full},
        {7, full},
        {std::numeric_limits<double>::infinity(), full},
    };
    for (const auto &c : cases) {
        const QList<double> heights = LiveCaptureMeter::barHeights(c.level);
        // Stops here on a wrong count, since the loop below indexes the expected list by the size
        // of the result.
        ASSERT_EQ(heights.size(), LiveCaptureMeter::barCount) << c.level;
        for (int i = 0; i < heights.size(); ++i)
            EXPECT_NEAR(heights.at(i), c.heights.at(i), 1e-9) << c.level << " bar " << i;
    }
}

TEST(LiveCaptureMeterTest, ClockCountsWholeSecondsAndMinutesPastTheHour)
{
    // Fractions are cut off, not rounded, and minutes never roll into hours: 7325.5 s is 122
    // minutes and 5 seconds. Negative and NaN input read as zero.
    const QList<QPair<double, QString>> cases = {
        {0, u"0:00"_s},    {59.9, u"0:59"_s},     {60, u"1:00"_s},  {3599, u"59:59"_s},
        {3600, u"60:00"_s}, {7325.5, u"122:05"_s}, {-2, u"0:00"_s}, {std::numeric_limits<double>::quiet_NaN(), u"0:00"_s},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(LiveCaptureMeter::clockText(seconds), text) << seconds;
}

// The slot over a scripted coordinator in virtual time; `shown` records every change of the row.
class LiveCaptureSlotTest : public ::testing::Test
{
protected:
    LiveCaptureSlotTest()
    {
        // The raw pointer is taken before the move. The state owns the voice from then on, so
        // `voice` is valid as long as `capture` lives.
        auto scripted = std::make_unique<ScriptedIslandVoice>();
        voice = scripted.get();
        capture = std::make_unique<LiveCaptureState>(std::move(scripted), clock);
        slot.setVoice(capture.get());
        QObject::connect(&slot, &LiveCaptureSlotState::showingChanged, &slot, [this] { shown << slot.showing(); });
    }

    // Declared before the state and the slot, so it is destroyed after both of them.
    ManualClock clock;
    ScriptedIslandVoice *voice = nullptr;
    std::unique_ptr<LiveCaptureState> capture;
    LiveCaptureSlotState slot;
    QList<bool> shown;
};

TEST_F(LiveCaptureSlotTest, ACaptureOverWithinTheDelayNeverShowsTheRow)
{
    // The capture ends at 300 ms, so the re-check due at 450 ms already finds the idle phase.
    voice->publish(Phase::recording);
    clock.advance(200ms);
    voice->publish(Phase::uploading);
    clock.advance(100ms);
    voice->publish(Phase::idle);
    clock.advance(2s);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(slot.showing());
}

TEST_F(LiveCaptureSlotTest, TheRowComesAndGoesWithTheStateThatHoldsAfterTheDelay)
{
    voice->publish(Phase::recording);
    clock.advance(449ms);
    EXPECT_FALSE(slot.showing());
    clock.advance(1ms);
    EXPECT_TRUE(slot.showing());

    // Recording to saving is capturing all along: no re-check, the row stays.
    voice->publish(Phase::uploading);
    clock.advance(2s);
    EXPECT_EQ(shown, (QList<bool>{true}));

    // Saved and a new capture within the delay: each re-check reads its own moment, the row never goes.
    voice->publish(Phase::idle);
    // The re-check for idle is due 450 ms after it, but recording is back after 100 ms, so that
    // re-check finds a running capture.
    clock.advance(100ms);
    voice->publish(Phase::recording);
    clock.advance(2s);
    EXPECT_EQ(shown, (QList<bool>{true}));

    // An upload that fails hides the row 0.45 s later, like one that succeeds.
    voice->publish(Phase::error);
    clock.advance(449ms);
    EXPECT_TRUE(slot.showing());
    clock.advance(1ms);
    EXPECT_EQ(shown, (QList<bool>{true, false}));
}

TEST_F(LiveCaptureSlotTest, ASlotMadeDuringACaptureShowsItAfterTheDelay)
{
    // The capture is already running when the voice is set, so no phase change follows; setVoice
    // itself has to start the delay.
    LiveCaptureSlotState late;
    voice->publish(Phase::recording);
    late.setVoice(capture.get());
    EXPECT_FALSE(late.showing());
    clock.advance(450ms);
    EXPECT_TRUE(late.showing());
}

TEST_F(LiveCaptureSlotTest, ASlotGoneBeforeItsRecheckLeavesNothingBehind)
{
    auto gone = std::make_unique<LiveCaptureSlotState>();
    gone->setVoice(capture.get());
    voice->publish(Phase::recording);
    // Destroyed with its re-check still pending. The clock then passes the due time, and a later
    // publish tests that the voice no longer reaches it.
    gone.reset();
    clock.advance(1s);
    voice->publish(Phase::idle);
    clock.advance(1s);
    // The fixture's own slot still follows.
    EXPECT_EQ(shown, (QList<bool>{true, false}));
}

TEST_F(LiveCaptureSlotTest, TheMeterTicksOnlyWhileVisibleInAWindow)
{
    QmlHarness harness;
    harness.engine().addImportPath(u"qrc:/"_s);
    // Has to be set before the load, because the QML binds `voice` to this name.
    harness.engine().rootContext()->setContextProperty(u"testCapture"_s, capture.get());
    QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane
import TuvoCortivane.Dashboard
import QtQuick
Window {
    width: 200; height: 60; visible: true
    LiveCaptureMeter { objectName: "meter"; x: 10; y: 10; voice: testCapture }
}
)");
    if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    ASSERT_TRUE(window);
    auto *meter = qobject_cast<LiveCaptureMeter *>(harness.findItem(u"meter"_s));
    ASSERT_TRUE(meter);
    EXPECT_EQ(meter->implicitWidth(), 71);
    EXPECT_EQ(meter->implicitHeight(), 16);
    // It ticks once the window is shown on screen, which a busy machine may take a moment to say.
    EXPECT_TRUE(waitUntil([&] { return meter->ticking(); }, 10000));

    // The meter reads the capture on its own ticks; it is never told.
    voice->publish(Phase::recording, 1.0f, 75.4);
    // 75.4 s reads as 1:15, and the full level brings the middle bar to its top height of 14.
    ASSERT_TRUE(waitUntil([&] { return meter->clockText() == u"1:15"_s; }, 10000));
    EXPECT_DOUBLE_EQ(meter->shownBarHeights().at(2), 14);

    meter->setVisible(false);
    EXPECT_FALSE(meter->ticking());
    meter->setVisible(true);
    EXPECT_TRUE(meter->ticking());
    // Still visible by its own flag, but without a parent item it belongs to no window.
    meter->setParentItem(nullptr);
    EXPECT_FALSE(meter->ticking()) << "out of the window, no timer";
    delete meter;
}

} // namespace
} // namespace quorvel::test
