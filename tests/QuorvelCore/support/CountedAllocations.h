#pragma once

namespace quorvel::test {

// The core test program replaces operator new (capture/CaptureSampleClockTest.cpp) and counts the
// allocations of a thread between these two calls.
void startCountingAllocations();
// The allocations counted since the start; counting stops.
int stopCountingAllocations();

} // namespace quorvel::test
