// The capture island on weston's XWayland, the app's own path on a Wayland desktop, in a child process (the tests'
// own application is offscreen): weston's window manager has no desktops and keeps no _NET_WM_DESKTOP, and the
// island on its screen is still displayed, which the first run's coach card waits for; and as that manager ignores
// the window's input shape, the window at rest is no taller than the island, so the clear area under it takes no
// clicks meant for the window below. That manager holds the island (so its lock screen covers it) and places a
// window only as it maps it: the island shown over another program's maximised window is drawn there and takes a
// click where it is drawn, and a drag moves it and saves only where it went.
#include "EventWait.h"
#include "HeadlessWeston.h"

#include <QtCore/QProcess>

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
    // As the app runs on a Wayland desktop: its X11 platform on XWayland, in a Wayland session.
    QProcessEnvironment environment = weston.clientEnvironment();
    environment.insert(u"DISPLAY"_s, weston.display());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"TUVO_SEAT_DISPLAY"_s, weston.seatDisplay());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(TUVO_ISLAND_WESTON_CHILD), mode.isEmpty() ? QStringList{} : QStringList{mode});
    const bool finished = child.waitForFinished(180000);
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(u'\n');
    EXPECT_TRUE(finished && child.exitCode() == 0) << QString::fromLocal8Bit(child.readAllStandardError()).toStdString();
    EXPECT_EQ(lines, expected) << QString::fromLocal8Bit(child.readAllStandardError()).toStdString() << "\nweston:\n"
                               << weston.log().toStdString();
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
// and saves where it ended.
TEST(IslandUnderWestonTest, APointerDragMovesTheIslandWithThePointerAndSavesWhereItEnded)
{
    expectChildSays(u"pointer-drag"_s, {u"window went where the pointer took it"_s, u"saved where the window is"_s},
                    HeadlessWeston::X::seatWithXWayland);
}

} // namespace
} // namespace quorvel::test
