// A busy sign steps on the shared beat, five places a second, and only while its pixels are on screen: hidden,
// transparent, scrolled out of the list that clips it, in a window that is hidden or minimised, or covered by
// another program's window, it stands still and asks for no frame. A window showing spinners draws a few frames a
// second, however many it shows.
#include "EventWait.h"
#include "IdleFrames.h"
#include "ManualClock.h"
#include "QmlHarness.h"
#include "../notes/NoteViewHost.h"

#include "ItemOnScreenWatch.h"
#include "OnScreenTicker.h"
#include "support/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Two spinners at the top of a clipping list, one more far below what it shows.
const QByteArray spinnerWindow = R"(
import QtQuick
import TuvoCortivane.Components
Window {
    width: 300; height: 200
    visible: true
    Flickable {
        objectName: "list"
        anchors.fill: parent
        clip: true
        contentHeight: 2000
        SmallSpinner { objectName: "top"; x: 10; y: 10 }
        SmallSpinner { objectName: "second"; x: 40; y: 10 }
        SmallSpinner { objectName: "below"; x: 10; y: 1500 }
    }
}
)";

// The beat runs on the test's clock while it lives.
struct BeatOnManualClock
{
    explicit BeatOnManualClock(ManualClock &clock) { OnScreenTicker::setBeatClock(clock); }
    ~BeatOnManualClock() { OnScreenTicker::setBeatClock(Clock::system()); }
};

// The ticker inside a spinner.
OnScreenTicker *tickerOf(QQuickItem *spinner)
{
    return spinner ? spinner->findChild<OnScreenTicker *>() : nullptr;
}

class OnScreenTickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = loadNoteViewHost(harness, folder, spinnerWindow);
        ASSERT_NE(window, nullptr);
        top = harness.findItem(u"top"_s);
        ASSERT_NE(tickerOf(top), nullptr);
    }

    // Where the ring stands after each of `beats` beats.
    QList<int> stepsOver(OnScreenTicker *ticker, int beats)
    {
        QList<int> steps;
        for (int beat = 0; beat < beats; ++beat) {
            clock.advance(std::chrono::milliseconds(OnScreenTicker::beatMilliseconds));
            steps.append(ticker->step());
        }
        return steps;
    }

    ManualClock clock;
    BeatOnManualClock beat{clock};
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = nullptr;
    QQuickItem *top = nullptr;
};

TEST_F(OnScreenTickerTest, ASpinnerOnScreenStepsFivePlacesASecondOnTheOneBeat)
{
    OnScreenTicker *ticker = tickerOf(top);
    OnScreenTicker *second = tickerOf(harness.findItem(u"second"_s));
    ASSERT_TRUE(waitUntil([&] { return ticker->ticking() && second->ticking(); }, 5000));
    const QList<int> steps = stepsOver(ticker, 5);
    for (int i = 1; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], (steps[i - 1] + 1) % ticker->steps()) << "one place a beat";
    EXPECT_EQ(second->step(), ticker->step()) << "every spinner stands at the same place: one frame a beat";
    auto *ring = top->findChild<QQuickItem *>(u"spinnerRing"_s);
    ASSERT_NE(ring, nullptr);
    EXPECT_DOUBLE_EQ(ring->rotation(), ticker->step() * 360.0 / ticker->steps());
    EXPECT_FALSE(tickerOf(harness.findItem(u"below"_s))->ticking()) << "a spinner scrolled out of the list stands still";
}

// Each way a spinner leaves the screen stops it; each way back starts it again.
TEST_F(OnScreenTickerTest, ASpinnerOffScreenStandsStillAndStartsAgainOnceSeen)
{
    struct Case
    {
        const char *what;
        std::function<void()> hide;
        std::function<void()> show;
    };
    auto *list = harness.findItem(u"list"_s);
    const Case cases[] = {
        {"hidden", [&] { top->setVisible(false); }, [&] { top->setVisible(true); }},
        {"transparent", [&] { top->setOpacity(0); }, [&] { top->setOpacity(1); }},
        {"a parent hidden", [&] { list->setVisible(false); }, [&] { list->setVisible(true); }},
        {"not running", [&] { top->setProperty("running", false); }, [&] { top->setProperty("running", true); }},
        {"scrolled out of the list", [&] { list->setProperty("contentY", 600); }, [&] { list->setProperty("contentY", 0); }},
        {"moved out of the window", [&] { top->setX(900); }, [&] { top->setX(10); }},
        {"its window hidden", [&] { window->hide(); }, [&] { window->show(); }},
        {"its window minimised", [&] { window->showMinimized(); }, [&] { window->showNormal(); }},
        {"covered by another program",
         [] { ItemOnScreenWatch::setCoverage([](QWindow *, const QRect &) { return false; }); },
         [] { ItemOnScreenWatch::setCoverage({}); }},
    };
    OnScreenTicker *ticker = tickerOf(top);
    for (const Case &c : cases) {
        ASSERT_TRUE(waitUntil([&] { return ticker->ticking(); }, 5000)) << c.what << ": not ticking before";
        c.hide();
        window->requestUpdate();
        EXPECT_TRUE(waitUntil([&] { return !ticker->ticking(); }, 5000)) << c.what;
        const int stood = ticker->step();
        EXPECT_EQ(stepsOver(ticker, 5), QList<int>(5, stood)) << c.what << ": it moved unseen";
        c.show();
        window->requestUpdate();
        EXPECT_TRUE(waitUntil([&] { return ticker->ticking(); }, 5000)) << c.what << ": not ticking once seen again";
        EXPECT_NE(stepsOver(ticker, 1).constFirst(), stood) << c.what << ": it stood still once seen again";
    }
}

// Left alone (no key, click, wheel or pointer move in the app), a sign that keeps showing steps once every three
// seconds; the user's next move brings its five steps a second back.
TEST_F(OnScreenTickerTest, ASpinnerLeftAloneStepsOnceEveryThreeSecondsUntilTheNextInput)
{
    OnScreenTicker *ticker = tickerOf(top);
    ASSERT_TRUE(waitUntil([&] { return ticker->ticking(); }, 5000));
    const int beatsToRest = OnScreenTicker::restsAfterMilliseconds / OnScreenTicker::beatMilliseconds + 1;
    stepsOver(ticker, beatsToRest);
    const int restingBeats = 4 * OnScreenTicker::restingBeatsAStep;
    const QList<int> resting = stepsOver(ticker, restingBeats);
    int moves = 0;
    for (int i = 1; i < resting.size(); ++i)
        moves += resting[i] != resting[i - 1] ? 1 : 0;
    EXPECT_LE(moves, 4) << "over " << restingBeats << " beats at rest";
    EXPECT_GE(moves, 3) << "it stood still at rest: the work it shows goes on";
    // At rest the beat itself slows: nothing wakes the app between the steps.
    ASSERT_TRUE(clock.nextDueIn().has_value());
    EXPECT_GT(*clock.nextDueIn(), std::chrono::milliseconds(OnScreenTicker::beatMilliseconds))
        << "the beat still wakes the app five times a second to step once in three seconds";
    // Qt Quick's hover where the still pointer stands, sent after each frame, is no hand on the app.
    QHoverEvent stillPointer(QEvent::HoverMove, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(top, &stillPointer);
    EXPECT_GT(*clock.nextDueIn(), std::chrono::milliseconds(OnScreenTicker::beatMilliseconds))
        << "a frame's hover under a still pointer brought the full beat back";

    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    ASSERT_TRUE(clock.nextDueIn().has_value());
    EXPECT_LE(*clock.nextDueIn(), std::chrono::milliseconds(OnScreenTicker::beatMilliseconds)) << "the full beat is back at once";
    const QList<int> again = stepsOver(ticker, 5);
    for (int i = 1; i < again.size(); ++i)
        EXPECT_EQ(again[i], (again[i - 1] + 1) % ticker->steps()) << "one place a beat once the pointer moved";
}

// On the real clock: a window with three spinners, two of them turning, draws about five frames a second.
TEST(OnScreenTickerFramesTest, AWindowShowingSpinnersDrawsAFewFramesASecond)
{
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = loadNoteViewHost(harness, folder, spinnerWindow);
    ASSERT_NE(window, nullptr);
    // Quiet spans shorter than a beat: the window settles between two steps.
    const IdleFrames frames = framesWhileIdle(window, 2000, 120, 10000);
    EXPECT_TRUE(frames.settled) << frames.running.join(u", "_s).toStdString();
    EXPECT_LE(frames.drawn, 14) << "2 s of spinners: " << frames.running.join(u", "_s).toStdString();
    EXPECT_GE(frames.drawn, 4) << "the spinners stood still";
}

} // namespace
} // namespace quorvel::test
