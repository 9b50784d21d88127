// The island under the pointer, through the real face in virtual time: it expands on entry and collapses
// 0.3 s after the exit unless the pointer came back; the control under the pointer is the one with the
// nearest centre along x; resting 0.35 s on the dictate control opens the recents bubble with the program
// in front recorded; leaving closes it 0.3 s later unless the pointer returns or a pick runs; a capture
// or a call closes it at once.
#include "capture/island/face/IslandControlsState.h"
#include "capture/island/IslandHoverState.h"
#include "capture/island/IslandPickState.h"
#include "capture/island/QuickActionsWidgetState.h"

#include "Gate.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// Six 28 px controls in a row, 36 px apart, on a surface whose left edge is x = 0.
constexpr double controlPitch = 36;
QRectF frameOf(int index)
{
    return QRectF(10 + index * controlPitch, 2, 28, 28);
}

class IslandHoverTest : public ::testing::Test
{
protected:
    IslandHoverTest()
    {
        IslandServices services;
        services.clock = &clock;
        services.frontProcess = [this] {
            ++frontReads;
            return front;
        };
        services.refreshRecents = [this] { ++refreshes; };
        services.islandHovered = [this](bool hovered) { hoveredFlags.append(hovered); };
        services.insertKeepingText = [this](QString text, std::optional<qint32> pid) { return insert(text, pid); };
        face = std::make_unique<QuickActionsWidgetState>(QuickActionsWidgetState::Setup{
            .services = services,
            .dock = [] { return IslandGeometry::DockState{}; },
            .adjustInputs = [this](IslandInputs &in) { patch(in); },
            .bubble =
                {
                    .show =
                        [this](std::optional<PickFeedback>, std::function<void(const DictationRecord &)> pick,
                               std::function<void(bool)> hover) {
                            bubbleEvents.append(u"show"_s);
                            onPick = std::move(pick);
                            onBubbleHover = std::move(hover);
                        },
                    .hide = [this] { bubbleEvents.append(u"hide"_s); },
                    .updateFeedback = {},
                    .reposition = {},
                },
        });
        for (int i = 0; i < 6; ++i)
            face->controls()->setControlFrame(IslandControls::toString(IslandControls::all[i]), frameOf(i));
    }

    QCoro::Task<DictationInsertOutcome> insert(QString, std::optional<qint32>)
    {
        co_await insertGate;
        co_return DictationInsertOutcome::paste();
    }

    void set(std::function<void(IslandInputs &)> change)
    {
        patch = std::move(change);
        face->refresh();
    }
    // The pointer over a control's centre, in the hover zone's coordinates (the zone's origin is 0, 0).
    void pointAt(IslandControl control)
    {
        face->pointerMoved(true, frameOf(int(control)).center());
    }
    IslandHoverState &hover() { return face->hover(); }

    ManualClock clock;
    std::optional<qint32> front = 4242;
    int frontReads = 0;
    int refreshes = 0;
    Gate insertGate;
    QList<bool> hoveredFlags;
    QStringList bubbleEvents;
    std::function<void(const DictationRecord &)> onPick;
    std::function<void(bool)> onBubbleHover;
    std::function<void(IslandInputs &)> patch = [](IslandInputs &) {};
    std::unique_ptr<QuickActionsWidgetState> face;
};

TEST_F(IslandHoverTest, CollapsesThreeTenthsAfterTheExitUnlessThePointerComesBack)
{
    face->hoverChanged(true);
    EXPECT_TRUE(face->isExpanded());
    face->hoverChanged(false);
    clock.advance(299ms);
    EXPECT_TRUE(face->isExpanded());
    clock.advance(1ms);
    EXPECT_FALSE(face->isExpanded());
    EXPECT_EQ(hoveredFlags, (QList<bool>{true, false}));

    // Back within the delay: no collapse, no flicker of the coordinator's flag.
    hoveredFlags.clear();
    face->hoverChanged(true);
    face->hoverChanged(false);
    clock.advance(200ms);
    face->hoverChanged(true);
    clock.advance(1s);
    EXPECT_TRUE(face->isExpanded());
    EXPECT_EQ(hoveredFlags, (QList<bool>{true}));
}

TEST_F(IslandHoverTest, TheControlWithTheNearestCentreAlongXIsHovered)
{
    face->hoverChanged(true);
    const double gapBetweenMemoAndMeeting = frameOf(1).right() + 6;
    struct Case
    {
        QPointF zonePoint;
        QPointF zoneOrigin;
        std::optional<IslandControl> expected;
    } cases[] = {
        {frameOf(0).center(), {}, IslandControl::dictate},
        {{gapBetweenMemoAndMeeting, 2}, {}, IslandControl::meeting},
        // Far below the controls: only x counts.
        {{frameOf(3).center().x(), 400}, {}, IslandControl::call},
        {{-500, 10}, {}, IslandControl::dictate},
        // A zone wider than the surface: the point is shifted by its negative origin.
        {{frameOf(4).center().x() + 60, 10}, {-60, 0}, IslandControl::note},
    };
    for (const Case &c : cases) {
        face->setHoverZoneOrigin(c.zoneOrigin);
        face->pointerMoved(true, c.zonePoint);
        EXPECT_EQ(hover().hoveredControl(), c.expected) << c.zonePoint.x();
    }
    face->pointerMoved(false, {});
    EXPECT_EQ(hover().hoveredControl(), std::nullopt);

    // Controls not laid out yet never count; with none laid out nothing is hovered.
    face->setHoverZoneOrigin({});
    face->controls()->setControlFrame(u"dictate"_s, QRectF());
    pointAt(IslandControl::dictate);
    EXPECT_EQ(hover().hoveredControl(), IslandControl::memo);
    for (IslandControl control : IslandControls::all)
        face->controls()->setControlFrame(IslandControls::toString(control), QRectF());
    face->pointerMoved(true, {100, 10});
    EXPECT_EQ(hover().hoveredControl(), std::nullopt);
}

TEST_F(IslandHoverTest, NoControlCountsInNoteModeWhileBusyOrWithACallShown)
{
    const std::function<void(IslandInputs &)> states[] = {
        [](IslandInputs &in) { in.noteMode = true; },
        [](IslandInputs &in) { in.voice = VoiceCaptureCoordinator::PhaseState::recording; },
        [](IslandInputs &in) { in.dictation = DictationCoordinator::Phase::listening; },
        [](IslandInputs &in) { in.callInIsland = true; in.hasCallSession = true; },
    };
    for (const auto &state : states) {
        face->hoverChanged(true);
        set(state);
        pointAt(IslandControl::dictate);
        EXPECT_EQ(hover().hoveredControl(), std::nullopt);
        clock.advance(1s);
        EXPECT_FALSE(hover().showBubble());
        set([](IslandInputs &) {});
    }
    EXPECT_EQ(frontReads, 0);
}

TEST_F(IslandHoverTest, RestingOnDictateOpensTheBubbleWithTheProgramInFront)
{
    face->hoverChanged(true);
    pointAt(IslandControl::dictate);
    clock.advance(349ms);
    pointAt(IslandControl::memo);
    clock.advance(1s);
    EXPECT_FALSE(hover().showBubble());
    EXPECT_EQ(frontReads, 0);
    EXPECT_EQ(hover().bubbleTargetPid(), std::nullopt);

    pointAt(IslandControl::dictate);
    clock.advance(350ms);
    EXPECT_TRUE(hover().showBubble());
    EXPECT_EQ(hover().bubbleTargetPid(), 4242);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(bubbleEvents, QStringList{u"show"_s});
    // The bubble keeps the island expanded after its own collapse delay.
    face->hoverChanged(false);
    onBubbleHover(true);
    clock.advance(1s);
    EXPECT_TRUE(face->isExpanded());
    EXPECT_TRUE(hover().showBubble());
}

TEST_F(IslandHoverTest, AnotherControlClosesTheBubbleUnlessThePointerReturns)
{
    face->hoverChanged(true);
    pointAt(IslandControl::dictate);
    clock.advance(350ms);
    pointAt(IslandControl::memo);
    clock.advance(299ms);
    pointAt(IslandControl::dictate);
    clock.advance(1s);
    EXPECT_TRUE(hover().showBubble());

    // Into the card within the delay also keeps it.
    face->hoverChanged(false);
    clock.advance(200ms);
    onBubbleHover(true);
    clock.advance(1s);
    EXPECT_TRUE(hover().showBubble());

    onBubbleHover(false);
    clock.advance(299ms);
    EXPECT_TRUE(hover().showBubble());
    clock.advance(1ms);
    EXPECT_FALSE(hover().showBubble());
    EXPECT_EQ(bubbleEvents, (QStringList{u"show"_s, u"hide"_s}));
}

TEST_F(IslandHoverTest, ARunningPickKeepsTheBubbleUntilItsOwnEnd)
{
    face->hoverChanged(true);
    pointAt(IslandControl::dictate);
    clock.advance(350ms);
    DictationRecord record;
    record.id = QUuid::createUuid();
    record.cleanedText = u"picked words"_s;
    onPick(record);
    face->hoverChanged(false);
    clock.advance(2s);
    EXPECT_TRUE(hover().showBubble());

    insertGate.release();
    ASSERT_TRUE(face->pick().feedback());
    EXPECT_EQ(face->pick().feedback()->text, u"Inserted · copied"_s);
    clock.advance(1099ms);
    EXPECT_TRUE(hover().showBubble());
    clock.advance(1ms);
    EXPECT_FALSE(hover().showBubble());
    EXPECT_EQ(face->pick().feedback(), std::nullopt);
}

TEST_F(IslandHoverTest, ACaptureOrACallClosesTheBubbleAtOnceAndCancelsAPendingOpen)
{
    const std::function<void(IslandInputs &)> interruptions[] = {
        [](IslandInputs &in) { in.voice = VoiceCaptureCoordinator::PhaseState::recording; },
        [](IslandInputs &in) { in.dictation = DictationCoordinator::Phase::listening; },
        [](IslandInputs &in) { in.callInIsland = true; in.hasCallSession = true; },
    };
    for (const auto &interrupt : interruptions) {
        face->hoverChanged(true);
        pointAt(IslandControl::dictate);
        clock.advance(350ms);
        ASSERT_TRUE(hover().showBubble());
        set(interrupt);
        EXPECT_FALSE(hover().showBubble());
        set([](IslandInputs &) {});

        pointAt(IslandControl::dictate);
        clock.advance(200ms);
        set(interrupt);
        set([](IslandInputs &) {});
        clock.advance(1s);
        EXPECT_FALSE(hover().showBubble());
    }
}

} // namespace
} // namespace quorvel::test
