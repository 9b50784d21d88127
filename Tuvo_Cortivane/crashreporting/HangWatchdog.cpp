/*
 * Measures the time since the last heartbeat and calls back once when it reaches the threshold.
 * The beating and checking threads share only two atomics; the mutex and condition variable serve
 * to stop the loop promptly.
 */
#include "HangWatchdog.h"

#include <chrono>

namespace quorvel {

HangWatchdog::HangWatchdog(qint64 thresholdMs, Now now, OnHang onHang)
    : m_thresholdMs(thresholdMs)
    , m_now(std::move(now))
    , m_onHang(std::move(onHang))
    , m_lastBeat(m_now())
{
}

HangWatchdog::~HangWatchdog()
{
    {
        std::lock_guard guard(m_stopLock);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

qint64 HangWatchdog::steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void HangWatchdog::heartbeat()
{
    m_lastBeat.store(m_now());
    m_reportedThisStall.store(false);
}

void HangWatchdog::check()
{
    const qint64 stalled = m_now() - m_lastBeat.load();
    // The flag is set only once the threshold is reached: with 2000 ms, checks at 1500, 2000 and
    // 2500 report just the second.
    if (stalled < m_thresholdMs || m_reportedThisStall.exchange(true))
        return;
    m_onHang(stalled);
}

void HangWatchdog::startThread(qint64 intervalMs)
{
    m_thread = std::thread([this, intervalMs] {
        std::unique_lock lock(m_stopLock);
        while (!m_stopSignal.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return m_stopping; })) {
            // The callback runs unlocked, so the destructor can set m_stopping meanwhile; the
            // predicate sees it on the next wait even if the notification was missed.
            lock.unlock();
            check();
            lock.lock();
        }
    });
}

} // namespace quorvel
