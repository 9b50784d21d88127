#pragma once

#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>

#include <utility>

namespace quorvel::test {

// Every worker of the global pool held until `release` (or the end of scope): work handed to a worker waits,
// work done on the calling thread does not, as with a disk that stalls under the worker.
class HeldWorkers
{
public:
    HeldWorkers()
    {
        QThreadPool &pool = *QThreadPool::globalInstance();
        m_count = pool.maxThreadCount();
        for (int i = 0; i < m_count; ++i)
            pool.start([this] {
                m_started.release();
                m_gate.acquire();
            });
        m_started.acquire(m_count);
    }
    HeldWorkers(const HeldWorkers &) = delete;
    HeldWorkers &operator=(const HeldWorkers &) = delete;
    ~HeldWorkers() { release(); }

    void release() { m_gate.release(std::exchange(m_count, 0)); }

private:
    int m_count = 0;
    QSemaphore m_started;
    QSemaphore m_gate;
};

} // namespace quorvel::test
