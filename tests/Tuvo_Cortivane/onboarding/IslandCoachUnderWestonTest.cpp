// The first-run coach card under the capture island on weston's XWayland with a seat (a child process, since the
// tests' own application is offscreen): weston's manager holds the card (so its lock screen covers it) and places
// it only as it maps it; each card still hangs under the island, over the app's maximised main window, and its
// buttons take the pointer's clicks where they are drawn. The manager's frame around the card (a clear shadow
// margin) lies over no part of the island: the first beat is done by hovering the pill. While the meeting beat's
// consent dialog asks, the card covers none of it (weston places the dialog itself: the card stands aside), and it is
// seen again once the dialog is answered.
#include "HeadlessWeston.h"

#include <QtCore/QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(IslandCoachUnderWestonTest, EachCardHangsUnderTheIslandTakesClicksWhereItIsDrawnAndLeavesThePillToTheHand)
{
    HeadlessWeston weston{HeadlessWeston::X::seatWithXWayland};
    ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();
    const ChildRun run = weston.runOnXWayland(QStringLiteral(TUVO_ISLAND_COACH_WESTON_CHILD));
    const QString &errors = run.errors;
    const QStringList &lines = run.lines;
    EXPECT_TRUE(run.finished && run.exitCode == 0) << errors.toStdString();
    EXPECT_EQ(lines, (QStringList{u"card under the island"_s, u"continue took the click"_s, u"card under the island"_s,
                                  u"skip took the click"_s, u"hover 5 of 5"_s,
                                  u"consent clear of the card"_s, u"card back after the answer"_s}))
        << errors.toStdString() << "\nweston:\n" << weston.log().toStdString();
}

} // namespace
} // namespace quorvel::test
