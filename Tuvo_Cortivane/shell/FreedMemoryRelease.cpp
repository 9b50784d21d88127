#include "FreedMemoryRelease.h"

#include "support/Clock.h"

#include <QtCore/QThreadPool>

#include <mutex>
#include <utility>

#include <malloc.h>

namespace quorvel {

// Whether a release runs, and whether another came due while it ran (it runs once more then).
struct FreedMemoryRelease::Turns
{
    std::mutex mutex;
    bool running = false;
    bool again = false;
};

FreedMemoryRelease::FreedMemoryRelease(Clock &clock, Release release, Worker worker)
    : m_clock(clock)
    , m_release(std::move(release))
    , m_worker(std::move(worker))
    , m_turns(std::make_shared<Turns>())
{
}

FreedMemoryRelease::~FreedMemoryRelease() = default;

FreedMemoryRelease &FreedMemoryRelease::shared()
{
    static FreedMemoryRelease instance(Clock::system());
    return instance;
}

void FreedMemoryRelease::pageWent()
{
    // One already waiting covers this page too. A spent timer is replaced here, never inside its own callback.
    if (m_pending && m_pending->isActive())
        return;
    m_pending = m_clock.singleShot(delay, [this] { due(); });
}

void FreedMemoryRelease::due()
{
    {
        const std::lock_guard<std::mutex> lock(m_turns->mutex);
        if (m_turns->running) {
            m_turns->again = true;
            return;
        }
        m_turns->running = true;
    }
    m_worker([release = m_release, turns = m_turns] {
        for (;;) {
            release();
            const std::lock_guard<std::mutex> lock(turns->mutex);
            if (!std::exchange(turns->again, false)) {
                turns->running = false;
                return;
            }
        }
    });
}

void FreedMemoryRelease::onThePool(std::function<void()> job)
{
    QThreadPool::globalInstance()->start(std::move(job));
}

void FreedMemoryRelease::shareFewArenas()
{
    if (qEnvironmentVariableIsSet("MALLOC_ARENA_MAX") || qgetenv("GLIBC_TUNABLES").contains("arena_max"))
        return;
    mallopt(M_ARENA_MAX, sharedArenas);
}

void FreedMemoryRelease::releaseFreedHeap()
{
    // Walks every arena, not only the calling thread's, and returns each free page inside them.
    malloc_trim(0);
}

} // namespace quorvel
