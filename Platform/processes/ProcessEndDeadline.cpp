/*
 * Gives the process a fixed time to end, enforced by a detached thread that nothing joins.
 * armAtQuit only ties arm to the application's aboutToQuit, and arm starts the thread once. If the
 * process is still there when the time runs out, the thread writes one line with the main thread's
 * kernel state and ends the process itself.
 */
#include "processes/ProcessEndDeadline.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include <condition_variable>
#include <utility>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel::ProcessEndDeadline {

namespace {

// What the kernel says the main thread waits in, read without allocating much: the stack is gone by then.
std::string mainThreadState()
{
    std::string state;
    for (const char *entry : {"wchan", "syscall"}) {
        // On Linux the main thread's id equals the process id, so this path names the main thread
        // even though another thread reads it.
        const std::string path = "/proc/self/task/" + std::to_string(::getpid()) + '/' + entry;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char text[160] = {};
        const ssize_t got = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (got <= 0)
            continue;
        std::string value(text, size_t(got));
        while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
            value.pop_back();
        state += std::string(state.empty() ? "" : ", ") + entry + ' ' + value;
    }
    return state;
}

} // namespace

void arm(std::chrono::milliseconds bound)
{
    // Never destroyed: the static destructors of the end run while it waits.
    static auto *const wake = new std::condition_variable;
    static auto *const mutex = new std::mutex;
    static bool armed = false;
    {
        const std::lock_guard lock(*mutex);
        // Only the first call counts: after arm(5000 ms), an arm(1000 ms) returns here and the
        // 5000 ms stay.
        if (std::exchange(armed, true))
            return;
    }
    std::thread([bound] {
        std::unique_lock lock(*mutex);
        const auto until = std::chrono::steady_clock::now() + bound;
        // A condition variable may wake without cause; the loop then waits again for the same
        // fixed moment, so the bound doesn't grow.
        while (wake->wait_until(lock, until) != std::cv_status::timeout) {
        }
        const std::string line = "🔔 [App] The process did not end within " + std::to_string(bound.count())
                                 + " ms of its quit (main thread: " + mainThreadState()
                                 + "): ended without waiting for the rest\n";
        const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
        (void)written;
        ::_exit(endedStatus);
    }).detach();
}

void armAtQuit(std::chrono::milliseconds bound)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, [bound] { arm(bound); });
}

} // namespace quorvel::ProcessEndDeadline
