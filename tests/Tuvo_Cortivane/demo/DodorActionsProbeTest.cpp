// The actions probe's report line: the longest step between the UI thread's stamps and between swapped frames.
#include "DodorActionsProbe.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(DodorActionsProbeTest, ReportsTheLongestStepOfEachStampListAndTheFramesCounted)
{
    EXPECT_EQ(DodorActionsProbe::longestGap({}), 0);
    EXPECT_EQ(DodorActionsProbe::longestGap({40}), 0);
    // The longest step sits in the middle, not at either end and not the span between first and last.
    EXPECT_EQ(DodorActionsProbe::longestGap({0, 5, 10, 190, 195, 200}), 180);
    EXPECT_EQ(DodorActionsProbe::actionLine(QStringLiteral("Escape back"), {0, 5, 62, 67}, {3, 36, 69, 140}),
              QStringLiteral("Escape back: UI thread held 57 ms, longest gap between frames 71 ms (4 frames)"));
}
