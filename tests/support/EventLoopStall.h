#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvel::test {

// The longest time the calling thread's event loop did not turn while this lives (a 1 ms timer ticks on it).
// A watchdog thread calls `release` once, from its own thread, when the loop has not turned for
// `releaseAfter`: it ends the stall a test stages (continues a stopped program, answers a held call), so code
// that waits on the UI thread fails the test instead of hanging it.
class EventLoopStall
{
public:
    explicit EventLoopStall(std::function<void()> release = {},
                            std::chrono::milliseconds releaseAfter = std::chrono::milliseconds(3000))
        : m_release(std::move(release))
        , m_releaseAfter(releaseAfter)
    {
        m_sinceTurn.start();
        m_lastTurnMs.store(0);
        m_clock.start();
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTurn.restart());
            m_lastTurnMs.store(m_clock.elapsed());
        });
        m_ticker.start();
        m_watchdog = std::thread([this] { watch(); });
    }

    ~EventLoopStall()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_all();
        m_watchdog.join();
    }

    EventLoopStall(const EventLoopStall &) = delete;
    EventLoopStall &operator=(const EventLoopStall &) = delete;

    // Milliseconds; read on the thread that made it.
    qint64 longestMs() const { return std::max(m_longest, m_sinceTurn.elapsed()); }
    // Whether the watchdog had to end a stall.
    bool released() const { return m_released.load(); }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_ending; })) {
            if (m_released.load() || m_clock.elapsed() - m_lastTurnMs.load() < m_releaseAfter.count())
                continue;
            m_released.store(true);
            if (m_release)
                m_release();
        }
    }

    std::function<void()> m_release;
    std::chrono::milliseconds m_releaseAfter;
    QTimer m_ticker;
    QElapsedTimer m_sinceTurn;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    std::atomic<qint64> m_lastTurnMs;
    std::atomic<bool> m_released = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_ending = false;
    std::thread m_watchdog;
};

} // namespace quorvel::test
