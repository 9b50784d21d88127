#include "WalkWatchdog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

namespace walk {

namespace {

using Steady = std::chrono::steady_clock;

// What the signal handler took: the user-interface thread's stack at the moment it was interrupted.
constexpr int stackDepth = 48;
void *takenStack[stackDepth];
std::atomic<int> takenDepth{0};
pthread_t interfaceThread;

// Posted by the handler once the stack is taken (sem_post may be called from a signal handler).
sem_t stackTaken;

void takeStack(int)
{
    const int saved = errno;
    takenDepth.store(backtrace(takenStack, stackDepth));
    sem_post(&stackTaken);
    errno = saved;
}

const int stackSignal = SIGRTMIN + 5;

// The watchdog of the walk now going on, read by the loops the app runs on the user-interface thread.
std::atomic<WalkWatchdog *> watching{nullptr};

qint64 millisecondsSince(Steady::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
}

void writeLine(int fd, const char *text)
{
    const size_t length = std::strlen(text);
    if (fd >= 0 && ::write(fd, text, length) != ssize_t(length))
        return;
}

} // namespace

WalkWatchdog::WalkWatchdog(const QString &reportPath, int ceilingMs)
    : m_ceilingMs(ceilingMs)
{
    m_report = ::open(reportPath.toLocal8Bit().constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    interfaceThread = pthread_self();
    sem_init(&stackTaken, 0, 0);
    // The first backtrace loads the unwinder; done here, not inside the handler.
    void *warm[2];
    backtrace(warm, 2);
    struct sigaction action = {};
    action.sa_handler = takeStack;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(stackSignal, &action, nullptr);
    m_context = std::make_unique<QObject>();
    m_thread = std::thread([this] { watch(); });
    watching.store(this);
}

WalkWatchdog::~WalkWatchdog()
{
    watching.store(nullptr);
    // A nested loop still running as the walk ends kept the thread from its own loop all that time.
    while (!m_nested.empty()) {
        const NestedLoop loop = m_nested.back();
        m_nested.pop_back();
        nestedLoopEnded(loop, true);
    }
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Pings still queued for the context go with it.
    m_context.reset();
    if (m_report >= 0)
        ::close(m_report);
}

void WalkWatchdog::setWalkBusy(bool busy)
{
    {
        std::lock_guard lock(m_mutex);
        m_walkBusy = busy;
    }
    m_changed.notify_all();
}

bool WalkWatchdog::nestedLoopBegins()
{
    WalkWatchdog *watchdog = watching.load();
    if (!watchdog || !pthread_equal(pthread_self(), interfaceThread))
        return false;
    NestedLoop loop;
    loop.began = Steady::now();
    loop.depth = backtrace(loop.frames, int(std::size(loop.frames)));
    watchdog->m_nested.push_back(loop);
    return true;
}

void WalkWatchdog::nestedLoopEnds()
{
    WalkWatchdog *watchdog = watching.load();
    if (!watchdog || watchdog->m_nested.empty())
        return;
    const NestedLoop loop = watchdog->m_nested.back();
    watchdog->m_nested.pop_back();
    watchdog->nestedLoopEnded(loop, false);
}

void WalkWatchdog::nestedLoopEnded(const NestedLoop &loop, bool open)
{
    const long long waited = millisecondsSince(loop.began);
    char line[128];
    std::snprintf(line, sizeof line, "nested loop %lld ms%s\n", waited, open ? " (open)" : "");
    std::string said = line;
    if (waited > m_ceilingMs) {
        std::snprintf(line, sizeof line, "stall %s%lld ms in a nested event loop\n", open ? "open " : "", waited);
        said += line;
        // The calls that began it, the takeover's own frames left out.
        char **symbols = backtrace_symbols(loop.frames, loop.depth);
        for (int frame = 2; symbols && frame < loop.depth; ++frame)
            said += std::string("  at ") + symbols[frame] + '\n';
        std::free(symbols);
    }
    writeLine(m_report, said.c_str());
}

void WalkWatchdog::answer(quint64 ping)
{
    {
        std::lock_guard lock(m_mutex);
        m_answered = ping;
    }
    m_changed.notify_all();
}

std::string WalkWatchdog::interfaceThreadStack()
{
    while (sem_trywait(&stackTaken) == 0) {
    }
    pthread_kill(interfaceThread, stackSignal);
    // The handler posts once it has the stack; a thread that cannot take the signal leaves it empty.
    timespec deadline = {};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_nsec += 200 * 1000 * 1000;
    deadline.tv_sec += deadline.tv_nsec / 1000000000;
    deadline.tv_nsec %= 1000000000;
    if (sem_timedwait(&stackTaken, &deadline) != 0)
        return {};
    std::string stack;
    const int depth = takenDepth.load();
    char **symbols = backtrace_symbols(takenStack, depth);
    for (int frame = 0; symbols && frame < depth; ++frame)
        stack += std::string("  at ") + symbols[frame] + '\n';
    std::free(symbols);
    return stack;
}

void WalkWatchdog::watch()
{
    quint64 ping = 0;
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        ++ping;
        Steady::time_point sent = Steady::now();
        QMetaObject::invokeMethod(m_context.get(), [this, ping] { answer(ping); }, Qt::QueuedConnection);
        bool stalled = false;
        std::string stack;
        while (!m_stop && m_answered < ping) {
            // The walk's own reading of the trees restarts the count once it is done.
            if (m_walkBusy) {
                m_changed.wait(lock, [&] { return m_stop || !m_walkBusy || m_answered >= ping; });
                sent = Steady::now();
                continue;
            }
            if (stalled) {
                m_changed.wait(lock, [&] { return m_stop || m_answered >= ping; });
                continue;
            }
            const bool moved = m_changed.wait_until(lock, sent + std::chrono::milliseconds(m_ceilingMs),
                                                    [&] { return m_stop || m_walkBusy || m_answered >= ping; });
            if (!moved) {
                stalled = true;
                lock.unlock();
                stack = interfaceThreadStack();
                lock.lock();
            }
        }
        if (stalled) {
            char line[96];
            if (m_answered < ping)
                std::snprintf(line, sizeof line, "stall open %lld ms\n", static_cast<long long>(millisecondsSince(sent)));
            else
                std::snprintf(line, sizeof line, "stall %lld ms\n", static_cast<long long>(millisecondsSince(sent)));
            writeLine(m_report, (std::string(line) + stack).c_str());
        }
        // The next ping a beat later, or at once on the way out.
        m_changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return m_stop; });
    }
}

} // namespace walk
