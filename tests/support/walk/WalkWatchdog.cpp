#include "WalkWatchdog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace walk {

namespace {

using Steady = std::chrono::steady_clock;

// What the signal handler took: the user-interface thread's stack at the moment it was interrupted.
constexpr int stackDepth = 48;
void *takenStack[stackDepth];
std::atomic<int> takenDepth{0};
pthread_t interfaceThread;

void takeStack(int)
{
    const int saved = errno;
    takenDepth.store(backtrace(takenStack, stackDepth));
    errno = saved;
}

const int stackSignal = SIGRTMIN + 5;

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
}

WalkWatchdog::~WalkWatchdog()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    // Pings still queued for the context go with it.
    m_context.reset();
    if (m_report >= 0)
        ::close(m_report);
}

void WalkWatchdog::setWalkBusy(bool busy)
{
    m_walkBusy = busy;
}

void WalkWatchdog::answer(quint64 ping)
{
    m_answered = ping;
}

void WalkWatchdog::watch()
{
    quint64 ping = 0;
    while (!m_stop) {
        ++ping;
        Steady::time_point sent = Steady::now();
        QMetaObject::invokeMethod(m_context.get(), [this, ping] { answer(ping); }, Qt::QueuedConnection);
        bool stalled = false;
        std::string stack;
        while (!m_stop && m_answered.load() < ping) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The walk's own reading of the trees restarts the count.
            if (m_walkBusy.load()) {
                sent = Steady::now();
                continue;
            }
            if (!stalled && millisecondsSince(sent) > m_ceilingMs) {
                stalled = true;
                takenDepth = 0;
                pthread_kill(interfaceThread, stackSignal);
                for (int waited = 0; waited < 100 && takenDepth.load() == 0; ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                char **symbols = backtrace_symbols(takenStack, takenDepth.load());
                for (int frame = 0; symbols && frame < takenDepth.load(); ++frame)
                    stack += std::string("  at ") + symbols[frame] + '\n';
                std::free(symbols);
            }
        }
        if (stalled) {
            char line[96];
            if (m_answered.load() < ping)
                std::snprintf(line, sizeof line, "stall open %lld ms\n", static_cast<long long>(millisecondsSince(sent)));
            else
                std::snprintf(line, sizeof line, "stall %lld ms\n", static_cast<long long>(millisecondsSince(sent)));
            writeLine(m_report, (std::string(line) + stack).c_str());
        }
        for (int slept = 0; slept < 10 && !m_stop; ++slept)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace walk
