#pragma once

#include <QtCore/QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvel {

// Tells when the user-interface thread has stopped beating: `heartbeat` is called there on a timer,
// `check` on the watchdog's own thread. One stall is reported once, when it has lasted `threshold`;
// the next report needs a beat in between.
class HangWatchdog
{
public:
    // Monotonic milliseconds.
    using Now = std::function<qint64()>;
    using OnHang = std::function<void(qint64 stalledMs)>;

    HangWatchdog(qint64 thresholdMs, Now now, OnHang onHang);
    ~HangWatchdog();

    void heartbeat();
    void check();
    // Calls `check` every `intervalMs` on a thread of its own until destroyed.
    void startThread(qint64 intervalMs);

    static qint64 steadyNow();

private:
    const qint64 m_thresholdMs;
    const Now m_now;
    const OnHang m_onHang;
    std::atomic<qint64> m_lastBeat;
    std::atomic<bool> m_reportedThisStall{false};

    std::mutex m_stopLock;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace quorvel
