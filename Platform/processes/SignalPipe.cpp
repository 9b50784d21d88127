/*
 * Carries a signal from its handler to the event loop: the handler writes one byte into a pipe,
 * the notifier sees it readable, and drain emits received() for each byte. The write end and the
 * earlier handlers are file-wide because a signal handler gets no object. If the pipe can't be
 * made, the write end stays -1 and the handler only passes the signal on.
 */
#include "processes/SignalPipe.h"

#include <QtCore/QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

namespace {
std::atomic<int> s_writeEnd{-1};
struct sigaction s_previous[NSIG];

void signalPipeHandler(int signal, siginfo_t *info, void *context)
{
    // The handler may interrupt code between a failed call and its look at errno, and write can
    // change errno.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (const int fd = s_writeEnd.load(); fd >= 0)
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    // A handler from before ours (Qt's watch of its own children) still sees the signal.
    const struct sigaction &previous = s_previous[signal];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction)
            previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
        previous.sa_handler(signal);
    }
    errno = saved;
}
} // namespace

SignalPipe &SignalPipe::shared()
{
    static auto *pipe = new SignalPipe;
    return *pipe;
}

SignalPipe::SignalPipe()
{
    int ends[2];
    // Non-blocking matters at both ends: a full pipe can't hang the handler, and drain's loop ends
    // once the pipe is empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_read = ends[0];
    s_writeEnd.store(ends[1]);
    m_notifier = std::make_unique<QSocketNotifier>(m_read, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalPipe::drain);
}

SignalPipe::~SignalPipe() = default;

void SignalPipe::watch(int signal, bool once)
{
    if (signal <= 0 || signal >= NSIG)
        return;
    struct sigaction action = {};
    action.sa_sigaction = signalPipeHandler;
    action.sa_flags = SA_SIGINFO | SA_RESTART | (once ? SA_RESETHAND : 0) | (signal == SIGCHLD ? SA_NOCLDSTOP : 0);
    sigemptyset(&action.sa_mask);
    struct sigaction previous = {};
    if (::sigaction(signal, &action, &previous) != 0)
        return;
    // Started with the signal ignored (nohup): it stays ignored.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) {
        ::sigaction(signal, &previous, nullptr);
        return;
    }
    // On a second watch of the same signal the previous handler is ours; storing it would make the
    // handler call itself without end.
    if (previous.sa_sigaction != signalPipeHandler)
        s_previous[signal] = previous;
}

void SignalPipe::drain()
{
    unsigned char bytes[64];
    ssize_t count;
    while ((count = ::read(m_read, bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT received(bytes[i]);
}

} // namespace quorvel
