#pragma once

#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>

#include <memory>
#include <utility>

namespace quorvel::test {

// Every worker of a pool (the global one unless named, or the stored-file writers' `LatestFileWriter::workers()`)
// held until `release` (or the end of scope): work handed to a worker waits, work done on the calling thread does
// not, as with a disk that stalls under the worker. The pool runs its queue in order, so work queued after these
// waits also when a worker is still busy with earlier work.
class HeldWorkers
{
public:
    explicit HeldWorkers(QThreadPool &pool = *QThreadPool::globalInstance())
    {
        m_count = pool.maxThreadCount();
        for (int i = 0; i < m_count; ++i)
            pool.start([gate = m_gate] { gate->acquire(); });
    }
    HeldWorkers(const HeldWorkers &) = delete;
    HeldWorkers &operator=(const HeldWorkers &) = delete;
    ~HeldWorkers() { release(); }

    void release() { m_gate->release(std::exchange(m_count, 0)); }

private:
    int m_count = 0;
    // Shared with the held tasks: one still queued when this goes passes its gate later.
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
};

} // namespace quorvel::test
