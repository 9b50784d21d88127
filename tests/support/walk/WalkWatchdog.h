#pragma once

// The walk's watch over the app's user-interface thread: a thread of its own posts a ping to the user-interface
// thread's event loop every 50 ms, and when one is not answered within the ceiling, that thread was kept away from
// its loop: the watchdog interrupts it with a signal, whose handler takes the stack of the call it was in, and
// writes "stall <ms> ms" with that stack to the report once the loop answers again ("stall open" if it never does
// before the run ends). Time the walk itself spends reading the windows' trees is not counted (`walkBusy`).
// A loop run inside the user-interface thread's own (a dialog's or a menu's `exec`, a wait for an answer on a
// `QEventLoop`) answers the pings while the code that started it waits: each is reported as "nested loop <ms> ms",
// and one over the ceiling as "stall <ms> ms in a nested event loop" with the stack that started it ("stall open"
// when it still runs as the walk ends). The walk library takes `QEventLoop::exec` over to see them.
#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <memory>
#include <thread>
#include <vector>

namespace walk {

class WalkWatchdog
{
public:
    // Call on the user-interface thread, once its event loop runs. `reportPath` is appended to.
    WalkWatchdog(const QString &reportPath, int ceilingMs);
    ~WalkWatchdog();

    WalkWatchdog(const WalkWatchdog &) = delete;
    WalkWatchdog &operator=(const WalkWatchdog &) = delete;

    // Set by the walk while it reads the windows (its own work, not the app's).
    void setWalkBusy(bool busy);

    // A `QEventLoop::exec` begins or ends on any thread; only those on the user-interface thread while a watchdog
    // lives are nested in its loop (the app's own loop began before the walk).
    static bool nestedLoopBegins();
    static void nestedLoopEnds();

private:
    void watch();
    void answer(quint64 ping);
    // The user-interface thread's stack, taken by a signal sent to it.
    static std::string interfaceThreadStack();

    int m_ceilingMs;
    int m_report = -1;
    // Under the mutex; the watcher waits on `m_changed` for an answer, the walk's own work or the end.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    quint64 m_answered = 0;
    bool m_walkBusy = false;
    // Lives on the user-interface thread: the pings are answered there.
    std::unique_ptr<QObject> m_context;
    std::thread m_thread;
    // The nested loops running now, outermost first: when each began and the calls that began it.
    struct NestedLoop
    {
        std::chrono::steady_clock::time_point began;
        void *frames[24];
        int depth = 0;
    };
    std::vector<NestedLoop> m_nested;
    void nestedLoopEnded(const NestedLoop &loop, bool open);
};

} // namespace walk
