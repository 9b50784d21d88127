/*
 * Checks the arithmetic behind a row of animated sound-level bars, then checks that the QML item
 * draws the same numbers. A parameterised test feeds a table of level, time and index into the
 * height and opacity functions, and a second test covers the row width. The last test loads a
 * window with several rows frozen at one moment, looks up bars by object name and compares their
 * geometry with the table's resting and full-level values.
 */
#include "../notes/NoteViewHost.h"

#include "CaptureWaveBarsRule.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quorvel;

namespace {

struct WaveBarCase
{
    const char *name;
    double level;
    double time;
    int index;
    double height;
    double opacity;
};

// 6 × time + 0.55 × index = π/2 puts a bar at the top of its wave.
constexpr double crest = std::numbers::pi / 12;
constexpr double trough = -std::numbers::pi / 12;

const WaveBarCase waveBarCases[] = {
    {"RestingAtLevelZero", 0, 0.73, 5, 3, 0.55},
    {"RestingAtLevelZeroOnTheCrest", 0, crest, 0, 3, 0.55},
    {"FullLevelOnTheCrest", 1, crest, 0, 23, 0.9},
    {"FullLevelInTheTrough", 1, trough, 0, 3, 0.9},
    {"HalfLevelOnTheMidline", 0.5, 0, 0, 8, 0.725},
    {"NeighbourIsPhasedBy055", 1, 0, 1, 3 + 20 * (0.5 + 0.5 * std::sin(0.55)), 0.9},
    {"TwelfthBarSpansAlmostAWave", 1, 0, 11, 3 + 20 * (0.5 + 0.5 * std::sin(6.05)), 0.9},
    {"NegativeLevelStaysAtThree", -1, crest, 0, 3, 0.2},
};

class WaveBarRuleTest : public ::testing::TestWithParam<WaveBarCase>
{
};

} // namespace

TEST_P(WaveBarRuleTest, HeightAndOpacity)
{
    const WaveBarCase &c = GetParam();
    EXPECT_NEAR(CaptureWaveBarsRule::barHeight(c.level, c.time, c.index), c.height, 1e-9);
    EXPECT_NEAR(CaptureWaveBarsRule::barOpacity(c.level), c.opacity, 1e-9);
}

// Each case name becomes part of a test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WaveBarRuleTest, ::testing::ValuesIn(waveBarCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CaptureWaveBarsRule, RowIsTwoPointsPerBarAndGap)
{
    // Twelve bars of 2 plus eleven gaps of 2 make 24 + 22 = 46.
    EXPECT_EQ(CaptureWaveBarsRule::rowWidth(12), 46);
    EXPECT_EQ(CaptureWaveBarsRule::rowWidth(1), 2);
    EXPECT_EQ(CaptureWaveBarsRule::rowWidth(0), 0);
    EXPECT_EQ(CaptureWaveBarsRule::rowWidth(-3), 0);
}

TEST(CaptureWaveBarsView, DrawsTheRuleAtEveryLevel)
{
    // Seventeen significant digits let the time survive the trip through text as the same double.
    const QByteArray host = QStringLiteral(R"(
import QtQuick
import TuvoCortivane
import TuvoCortivane.Recorder

Window {
    width: 200
    height: 110
    visible: true
    color: "white"
    Column {
        anchors.centerIn: parent
        spacing: 6
        CaptureWaveBars { objectName: "quiet"; level: 0; time: %1 }
        CaptureWaveBars { objectName: "half"; level: 0.5; time: %1 }
        CaptureWaveBars { objectName: "loud"; level: 1; time: %1 }
        CaptureWaveBars { objectName: "none"; level: 1; bars: 0 }
    }
}
)").arg(crest, 0, 'g', 17).toUtf8();
    QTemporaryDir folder;
    test::QmlHarness harness;
    QQuickWindow *window = test::loadNoteViewHost(harness, folder, host);
    ASSERT_NE(window, nullptr);

    QQuickItem *loud = harness.findItem(QStringLiteral("loud"));
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(loud->implicitWidth(), 46);
    EXPECT_EQ(loud->implicitHeight(), 22);
    QQuickItem *crestBar = test::findVisualItem(loud, QStringLiteral("waveBar0"));
    ASSERT_NE(crestBar, nullptr);
    EXPECT_DOUBLE_EQ(crestBar->height(), 23);
    EXPECT_DOUBLE_EQ(crestBar->width(), 2);
    EXPECT_NEAR(crestBar->opacity(), 0.9, 1e-6);
    for (int index = 0; index < 12; ++index) {
        QQuickItem *bar = test::findVisualItem(harness.findItem(QStringLiteral("quiet")), QStringLiteral("waveBar%1").arg(index));
        ASSERT_NE(bar, nullptr) << index;
        EXPECT_DOUBLE_EQ(bar->height(), 3) << index;
        EXPECT_NEAR(bar->opacity(), 0.55, 1e-6) << index;
    }
    QQuickItem *none = harness.findItem(QStringLiteral("none"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->implicitWidth(), 0);
    EXPECT_EQ(none->implicitHeight(), 22);
    EXPECT_EQ(test::findVisualItem(none, QStringLiteral("waveBar0")), nullptr);

    harness.saveGrab(QStringLiteral("capture-wave-bars"));
}
