// The capture island on weston's XWayland, the app's own path on a Wayland desktop, in a child process (the tests'
// own application is offscreen): weston's window manager has no desktops and keeps no _NET_WM_DESKTOP, and the
// island on its screen is still displayed, which the first run's coach card waits for; and as that manager ignores
// the window's input shape, the window at rest is no taller than the island, so the clear area under it takes no
// clicks meant for the window below. That manager holds the island (so its lock screen covers it) and places a
// window only as it maps it: the island shown over another program's maximised window is drawn there and takes a
// click where it is drawn, and a drag moves it and saves only where it went.
#include "HeadlessWeston.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Runs the child in `mode` on a fresh weston and checks what it printed.
void expectChildSays(const QString &mode, const QStringList &expected,
                     HeadlessWeston::X x = HeadlessWeston::X::withXWayland)
{
    HeadlessWeston weston{x};
    ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();
    const ChildRun run =
        weston.runOnXWayland(QStringLiteral(TUVO_ISLAND_WESTON_CHILD), mode.isEmpty() ? QStringList{} : QStringList{mode});
    EXPECT_TRUE(run.finished && run.exitCode == 0) << run.errors.toStdString();
    EXPECT_EQ(run.lines, expected) << run.errors.toStdString() << "\nweston:\n" << weston.log().toStdString();
}

TEST(IslandUnderWestonTest, TheIslandShownOverAWindowCountsAsDisplayedAndItsWindowEndsWithIt)
{
    expectChildSays({}, {u"displayed yes"_s, u"window fits the island"_s});
}

TEST(IslandUnderWestonTest, OverAMaximisedProgramTheIslandIsDrawnAndTakesTheClickWhereItIsDrawn)
{
    expectChildSays(u"maximised"_s, {u"island drawn over the maximised window"_s, u"click reached the island"_s},
                    HeadlessWeston::X::seatWithXWayland);
}

TEST(IslandUnderWestonTest, ADragMovesTheIslandAndSavesWhereItWent)
{
    expectChildSays(u"drag"_s, {u"window went to the drop"_s, u"saved where the window is"_s});
}

// weston moves a mapped window only by its own move: the island hands the drag to it, follows the pointer there
// and saves where it ended. The X server hears of the window's last places only after the pointer came back, so
// the first place the island reads lies on the way, near the top: it must neither dock there nor keep that place.
TEST(IslandUnderWestonTest, APointerDragMovesTheIslandWithThePointerAndSavesWhereItEnded)
{
    expectChildSays(u"pointer-drag"_s,
                    {u"window went where the pointer took it"_s, u"saved where the window is"_s,
                     u"settled where it was let go"_s, u"saved where the window is"_s},
                    HeadlessWeston::X::seatWithXWayland);
}

TEST(IslandUnderWestonTest, APointerDragLetGoNearTheTopDocksTheIslandOnceWestonHeldItStill)
{
    expectChildSays(u"pointer-drag-near-the-top"_s,
                    {u"window went where the pointer took it"_s, u"saved where the window is"_s,
                     u"settled docked at the top"_s, u"saved where the window is"_s},
                    HeadlessWeston::X::seatWithXWayland);
}

TEST(IslandUnderWestonTest, AnIslandHiddenBeforeItSettledKeepsThePlaceItWouldHaveSettledAt)
{
    expectChildSays(u"pointer-drag-near-the-top-and-hide"_s,
                    {u"window went where the pointer took it"_s, u"saved where the window is"_s, u"kept docked at the top"_s},
                    HeadlessWeston::X::seatWithXWayland);
}

} // namespace
} // namespace quorvel::test
