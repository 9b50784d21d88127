// The actions probe's report line: the longest step between the UI thread's stamps with the work done in it,
// and the longest between swapped frames.
#include "DodorActionsProbe.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(DodorActionsProbeTest, ReportsTheLongestStepOfEachStampListAndTheFramesCounted)
{
    EXPECT_EQ(DodorActionsProbe::longestGap({}), 0);
    EXPECT_EQ(DodorActionsProbe::longestGap({40}), 0);
    // The longest step sits in the middle, not at either end and not the span between first and last.
    EXPECT_EQ(DodorActionsProbe::longestGap({0, 5, 10, 190, 195, 200}), 180);
    // The thread's own work is the processor time it used within that longest step.
    const QList<DodorActionsProbe::ThreadStamp> thread{{0, 100}, {5, 104}, {62, 124}, {67, 128}, {100, 160}};
    EXPECT_EQ(DodorActionsProbe::longestHold(thread), (std::pair<qint64, qint64>{57, 20}));
    EXPECT_EQ(DodorActionsProbe::longestHold({{0, 0}}), (std::pair<qint64, qint64>{0, 0}));
    EXPECT_EQ(DodorActionsProbe::actionLine(QStringLiteral("Escape back"), thread, {3, 36, 69, 140}),
              QStringLiteral("Escape back: UI thread held 57 ms (20 ms of its own work), longest gap between frames 71 ms "
                             "(4 frames)"));
}
