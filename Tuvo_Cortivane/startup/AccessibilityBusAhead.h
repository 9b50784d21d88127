#pragma once

#include <chrono>

class QDBusConnection;

namespace quorvel {

// Whether Qt's accessibility bridge may speak to the desktop's accessibility bus this run. As the first control is
// made, Qt's bridge reads whether assistive technology is on from `org.a11y.Bus` with two blocking property reads on
// the UI thread, and once it is on, connects to the bus that service names and registers with its registry, blocking
// too: a service that has hung holds the start 25 s per call. So the same questions are asked first, on a worker and
// within `bound`, before any window is made. When they are answered (or no accessibility bus runs) Qt's bridge goes
// its own way, following the desktop as before; when they are not, the bridge is made at once over a bus address
// that cannot connect, so it stays off for this run, and one line says so.
class AccessibilityBusAhead
{
public:
    enum class Verdict {
        // No accessibility bus on the session bus: Qt's bridge only watches for one.
        absent,
        // Every question Qt's bridge would ask synchronously was answered in time.
        answered,
        // Something did not answer within the bound.
        silent,
    };

    static constexpr std::chrono::milliseconds bound{1000};

    // Asks on `bus` what Qt's bridge would ask, blocking the calling thread (a worker's) for at most `within`.
    // Reads AT_SPI_BUS_ADDRESS, which Qt's bridge connects to directly when it is set.
    static Verdict ask(const QDBusConnection &bus, std::chrono::milliseconds within);

    // Called once the application object exists and before any window: asks on a worker over the session bus,
    // waits at most `bound` for the verdict, and keeps Qt's bridge off when the bus stayed silent.
    static Verdict settleBeforeWindows();
};

} // namespace quorvel
