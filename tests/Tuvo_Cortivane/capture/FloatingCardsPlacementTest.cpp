// Where the recording panel and the dictation HUD come up: centred at the bottom of the free area, 32 px
// above it (116 px for the HUD while the island shows), on the common screen sizes with a bottom panel;
// the HUD's five level bars and the two clocks.
#include "capture/recording/RecordingPanelController.h"
#include "dictation/DictationHUDController.h"
#include "shell/FloatingPanel.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(FloatingCardsPlacementTest, BottomCentreAboveADesktopPanel)
{
    const QSize recording(RecordingPanelController::panelWidth, RecordingPanelController::panelHeight);
    const QSize hud(360, 76);
    const struct
    {
        QRect available;
        QSize size;
        int offset;
        QPoint expected;
    } cases[] = {
        // 1920 × 1080 and 1366 × 768, each with a 32 px panel along the bottom.
        {QRect(0, 0, 1920, 1048), recording, RecordingPanelController::bottomOffset, QPoint(780, 1048 - 32 - 180)},
        {QRect(0, 0, 1366, 736), recording, RecordingPanelController::bottomOffset, QPoint(503, 736 - 32 - 180)},
        {QRect(0, 0, 1920, 1048), hud, DictationHUDController::bottomOffset, QPoint(780, 1048 - 32 - 76)},
        {QRect(0, 0, 1920, 1048), hud, DictationHUDController::bottomOffsetOverIsland, QPoint(780, 1048 - 116 - 76)},
        {QRect(0, 0, 1366, 736), hud, DictationHUDController::bottomOffset, QPoint(503, 736 - 32 - 76)},
        {QRect(0, 0, 1366, 736), hud, DictationHUDController::bottomOffsetOverIsland, QPoint(503, 736 - 116 - 76)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatingPanel::bottomCentre(c.available, c.size, c.offset), c.expected)
            << c.available.width() << " offset " << c.offset;
    EXPECT_EQ(RecordingPanelController::placement(QRect(0, 0, 1920, 1048), recording), QPoint(780, 836));
}

TEST(FloatingCardsPlacementTest, LevelBarsAndClocks)
{
    const QList<double> full = DictationHUDController::levelBarHeights(1.0);
    const double expected[] = {16.55, 21.8, 26, 19.7, 14.45};
    ASSERT_EQ(full.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(full[i], expected[i], 1e-5) << i;
    for (double height : DictationHUDController::levelBarHeights(0))
        EXPECT_EQ(height, 5);
    EXPECT_EQ(DictationHUDController::clockFor(3725), u"62:05"_s);
    EXPECT_EQ(DictationHUDController::clockFor(59.99), u"0:59"_s);
    // The recording panel's elapsed time is the same clock.
    EXPECT_EQ(DictationHUDController::clockFor(65), u"1:05"_s);
    EXPECT_EQ(DictationHUDController::clockFor(3600), u"60:00"_s);
}

} // namespace
} // namespace quorvel::test
