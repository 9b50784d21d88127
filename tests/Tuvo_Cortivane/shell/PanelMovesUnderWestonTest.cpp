// Floating panels moved while they are shown, on weston's XWayland, whose manager places a window only as it maps
// it and ignores every move asked after that (a child process, since the tests' own application is offscreen):
// each lands where the app put it, and one the user drags where the pointer took it.
#include "HeadlessWeston.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

void expectMovedPanelSays(const QString &mode, const QStringList &expected,
                          HeadlessWeston::X x = HeadlessWeston::X::withXWayland)
{
    HeadlessWeston weston{x};
    ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();
    const ChildRun run = weston.runOnXWayland(QStringLiteral(TUVO_PANEL_MOVES_WESTON_CHILD), {mode});
    EXPECT_TRUE(run.finished && run.exitCode == 0) << run.errors.toStdString();
    EXPECT_EQ(run.lines, expected) << run.errors.toStdString() << "\nweston:\n" << weston.log().toStdString();
}

TEST(PanelMovesUnderWestonTest, TheCompanionCollapsedAndExpandedKeepsItsTopRightCorner)
{
    expectMovedPanelSays(u"companion"_s, {u"collapsed keeps its top right"_s, u"expanded keeps its top right"_s});
}

// weston moves a mapped window only by its own move: the drag handle hands the drag to it.
TEST(PanelMovesUnderWestonTest, TheCompanionDraggedByItsHandleFollowsThePointerAndKeepsWhereItWent)
{
    expectMovedPanelSays(u"companion-drag"_s, {u"companion went where the pointer took it"_s, u"kept where it went"_s},
                         HeadlessWeston::X::seatWithXWayland);
}

TEST(PanelMovesUnderWestonTest, ACardShownAgainElsewhereGoesThere)
{
    expectMovedPanelSays(u"card"_s, {u"card went where it was shown again"_s});
}

} // namespace
} // namespace quorvel::test
