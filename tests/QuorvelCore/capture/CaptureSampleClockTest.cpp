/*
 * Replaces the program's global operator new and delete with versions that can count, and drives
 * CaptureSampleClock through tables of stamps. A row holds the start rate, the stamps to feed and
 * the state expected at the end; one parameterized test plays the rows, feeding stamps in order
 * because an answer depends on those before it. The last test uses the counter to show that
 * observe allocates nothing. The on/off flag is per thread but the count is shared, so two threads
 * counting at once would mix their numbers.
 */
#include "capture/CaptureSampleClock.h"
#include "../support/CountedAllocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

using namespace quorvel;

// Counts the allocations made on a thread while it asks to be counted; every other allocation of the
// test program passes through unchanged.
namespace {
// A plain bool with a constant initial value, so reading it inside operator new runs no
// constructor that could allocate in turn.
thread_local bool countingAllocations = false;
std::atomic<int> allocationsCounted{0};

void *allocateCounted(std::size_t size)
{
    if (countingAllocations)
        ++allocationsCounted;
    // malloc(0) may return null, which would be mistaken for lack of memory here, so an empty
    // request asks for one byte.
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void quorvel::test::startCountingAllocations()
{
    allocationsCounted = 0;
    countingAllocations = true;
}

int quorvel::test::stopCountingAllocations()
{
    countingAllocations = false;
    // Reads and clears in one step, so the next count starts from 0.
    return allocationsCounted.exchange(0);
}

// Replacing the global operators reaches code outside this namespace too. The memory comes from
// malloc, so the delete forms below have to hand it to free; a mismatch would corrupt the heap.
void *operator new(std::size_t size)
{
    return allocateCounted(size);
}
void *operator new[](std::size_t size)
{
    return allocateCounted(size);
}
void operator delete(void *memory) noexcept
{
    std::free(memory);
}
void operator delete[](void *memory) noexcept
{
    std::free(memory);
}
void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void *memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

// One call of observe: the stamp handed over and the answer expected.
struct Stamp
{
    double sampleTime;
    double hostSeconds;
    bool changes;
};

struct ClockCase
{
    const char *name;
    double startRate;
    std::vector<Stamp> stamps;
    double rateAfter;
    std::optional<double> candidateAfter;
};

// Stamps of consecutive 0.3 s windows measuring the given rates, after an anchor at (0, 100).
std::vector<Stamp> windows(std::initializer_list<std::pair<double, bool>> measured)
{
    // The first stamp only sets the anchor, so its answer is false.
    std::vector<Stamp> stamps{{0, 100, false}};
    double samples = 0;
    double host = 100;
    for (const auto &[rate, changes] : measured) {
        // Both sums keep growing because observe takes absolute positions, not differences. Two
        // windows of 44100 give (13230, 100.3) and (26460, 100.6).
        samples += rate * 0.3;
        host += 0.3;
        stamps.push_back({samples, host, changes});
    }
    return stamps;
}

class CaptureSampleClockTest : public testing::TestWithParam<ClockCase>
{
};

TEST_P(CaptureSampleClockTest, FollowsTheDeliveredRate)
{
    const ClockCase &c = GetParam();
    CaptureSampleClock clock(c.startRate);
    for (size_t i = 0; i < c.stamps.size(); ++i) {
        const Stamp &stamp = c.stamps[i];
        EXPECT_EQ(clock.observe(stamp.sampleTime, stamp.hostSeconds), stamp.changes) << "stamp " << i;
    }
    EXPECT_EQ(clock.rate, c.rateAfter);
    // Also shows whether a candidate is still waiting for a second agreeing window; nullopt means
    // that none is.
    EXPECT_EQ(clock.candidate, c.candidateAfter);
}

const double nan = std::numeric_limits<double>::quiet_NaN();

// A measured rate counts as a standard one within two percent: 47100 lies 1.875 % below 48000 and
// snaps to it, while 46900 lies about 2.3 % below and matches nothing. In the backwards sample
// time case the last window runs from 10 to 13240, again 44100, yet answers false, because the
// step back dropped the candidate found earlier.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CaptureSampleClockTest,
    testing::Values(
        ClockCase{"AnchorOnly", 48000, {{1000, 5, false}}, 48000, std::nullopt},
        ClockCase{"ShortWindowsKeepTheAnchor",
                  48000,
                  // 0.1 s and 0.2 s after the anchor are too short; at 0.3 s the window from the first anchor measures 44100.
                  {{0, 10, false}, {4410, 10.1, false}, {8820, 10.2, false}, {13230, 10.3, false}},
                  48000,
                  44100},
        ClockCase{"TwoAgreeingWindowsChangeTheRate", 48000, windows({{44100, false}, {44100, true}, {44100, false}}), 44100,
                  std::nullopt},
        ClockCase{"TheCurrentRateInBetweenStartsOver", 48000, windows({{44100, false}, {48000, false}, {44100, false}}),
                  48000, 44100},
        ClockCase{"NoStandardRateInBetweenStartsOver", 48000, windows({{44100, false}, {30000, false}, {44100, false}}),
                  48000, 44100},
        ClockCase{"WithinTwoPercentSnaps", 44100, windows({{47100, false}, {47100, true}}), 48000, std::nullopt},
        ClockCase{"JustOutsideTwoPercentMatchesNothing", 44100, windows({{46900, false}, {46900, false}}), 44100,
                  std::nullopt},
        ClockCase{"ADifferentSecondCandidateReplacesTheFirst", 48000, windows({{44100, false}, {32000, false}}), 48000,
                  32000},
        ClockCase{"SampleTimeBackwardsReanchorsAndClearsTheCandidate",
                  48000,
                  {{0, 100, false}, {13230, 100.3, false}, {10, 100.6, false}, {13240, 100.9, false}},
                  48000,
                  44100},
        ClockCase{"HostTimeBackwardsReanchors", 48000, {{0, 100, false}, {13230, 99, false}, {26460, 99.3, false}}, 48000,
                  44100},
        ClockCase{"NotANumberReanchors", 48000, {{0, 100, false}, {nan, 100.3, false}, {13230, 100.6, false}}, 48000,
                  std::nullopt}),
    [](const testing::TestParamInfo<ClockCase> &info) { return std::string(info.param.name); });

TEST(CaptureSampleClockAllocationTest, ObserveAllocatesNothing)
{
    CaptureSampleClock clock(48000);
    // Built before counting starts, since filling the vector allocates.
    std::vector<Stamp> stamps = windows({{44100, false}, {44100, true}, {30000, false}, {48000, false}, {48000, true}});
    // Steps back in both times, so the re-anchoring path is covered by the count as well.
    stamps.push_back({0, 0, false});
    int changes = 0;
    allocationsCounted = 0;
    countingAllocations = true;
    // The counter itself works: one allocation inside the window is seen.
    delete new int(1);
    // Takes the probe's allocation out of the count, leaving 0 for the loop.
    const int probe = allocationsCounted.exchange(0);
    for (const Stamp &stamp : stamps)
        changes += clock.observe(stamp.sampleTime, stamp.hostSeconds) ? 1 : 0;
    // Switched off before the expectations, which may allocate themselves.
    countingAllocations = false;
    EXPECT_EQ(probe, 1);
    EXPECT_EQ(allocationsCounted.load(), 0);
    // 48000 to 44100 and back to 48000; the 30000 window between them changes nothing.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(clock.rate, 48000);
}

} // namespace
