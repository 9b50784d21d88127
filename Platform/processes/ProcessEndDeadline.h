#pragma once

#include <chrono>

namespace quorvel::ProcessEndDeadline {

// The process's end is bounded. Once armed, what follows (the clean-ups a quit waits for, the destructors, the
// joins of Qt's and the app's threads, the global thread pool's last jobs) has `bound` to finish; past it a line
// on the standard error says so, with where the main thread stood, and the process ends with status 1 without
// waiting for the rest. Nothing stops it once armed: it is for the end only.
void arm(std::chrono::milliseconds bound);

// Arms it as the application's event loop ends (its aboutToQuit), before the slots connected after this call.
void armAtQuit(std::chrono::milliseconds bound);

// The status a process ended by the deadline has.
inline constexpr int endedStatus = 1;

} // namespace quorvel::ProcessEndDeadline
