#include "dictation/DictationCoordinator.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(DictationCoordinatorTest, StartsIdleAndOnlyRunningPhasesAreBusy)
{
    EXPECT_EQ(DictationCoordinator().phase(), DictationCoordinator::Phase::idle);
    using Phase = DictationCoordinator::Phase;
    const struct
    {
        Phase phase;
        bool busy;
    } cases[] = {{Phase::success, false},   {Phase::copiedFallback, false}, {Phase::error, false},
                 {Phase::idle, false},      {Phase::listening, true},       {Phase::transcribing, true},
                 {Phase::inserting, true}};
    for (const auto &c : cases)
        EXPECT_EQ(DictationCoordinator::isBusy(c.phase), c.busy) << int(c.phase);
}

} // namespace
} // namespace quorvel::test
