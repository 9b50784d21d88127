/*
 * Relays bytes between X clients and a real server's socket, holding back the server's half. The
 * constructor claims a display number and starts one thread; `run()` does all relaying in that
 * thread around `poll()`, so the links and their queues need no lock. Bytes from a client go on at
 * once, bytes from the server wait in the link's queue until they are due. The destructor writes
 * to a pipe that `poll()` also watches, which ends the thread before the descriptors are closed.
 */
#pragma once

#include <QtCore/QByteArray>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace quorvel::test {

// A slow link to an X server, as over a network: a proxy on a display number of its own that hands on what the
// server sends after `delay`. Each round trip a client makes then costs the delay; requests sent together cost it
// once. It listens on an abstract socket (nothing under /tmp/.X11-unix) and holds that number's lock file, as X
// servers do, so no server started meanwhile takes it. `display()` is empty when none could be had.
class SlowXLink
{
public:
    SlowXLink(const QByteArray &serverDisplay, std::chrono::milliseconds delay)
        : m_delay(delay)
    {
        // ":7" gives /tmp/.X11-unix/X7; a name without a colon is used whole, as `indexOf()` then
        // gives -1 and `mid()` starts at 0.
        m_upstream = "/tmp/.X11-unix/X" + serverDisplay.mid(serverDisplay.indexOf(':') + 1);
        for (int number = 300; number < 1000 && m_listener < 0; ++number)
            claim(number);
        if (m_listener < 0 || ::pipe(m_wake) != 0)
            return;
        m_thread = std::thread([this] { run(); });
    }

    ~SlowXLink()
    {
        // The thread uses these descriptors until it ends, so it is woken and joined first. The
        // lock file goes last, once the listener no longer holds the number.
        if (m_thread.joinable()) {
            const char stop = 's';
            [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stop, 1);
            m_thread.join();
        }
        for (int fd : {m_listener, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
        if (!m_lockFile.isEmpty())
            ::unlink(m_lockFile.constData());
    }

    SlowXLink(const SlowXLink &) = delete;
    SlowXLink &operator=(const SlowXLink &) = delete;

    const QByteArray &display() const { return m_display; }

private:
    using Clock = std::chrono::steady_clock;

    struct Chunk
    {
        Clock::time_point due;
        QByteArray bytes;
    };

    struct Link
    {
        int client = -1;
        int server = -1;
        std::deque<Chunk> toClient;
    };

    void claim(int number)
    {
        const QByteArray lock = "/tmp/.X" + QByteArray::number(number) + "-lock";
        // O_EXCL lets the open succeed only when the file is new, so of two processes trying one
        // number just one goes on.
        const int lockFd = ::open(lock.constData(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (lockFd < 0)
            return;
        char pid[16];
        const int length = std::snprintf(pid, sizeof pid, "%10d\n", int(::getpid()));
        [[maybe_unused]] const ssize_t written = ::write(lockFd, pid, size_t(length));
        ::close(lockFd);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(number);
        // The first byte of `sun_path` stays zero, which makes the name abstract on Linux. Such a
        // name ends where the length says, not at a zero byte, so `size` counts just that byte and
        // the name: 20 bytes of path for X300.
        std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
        const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), size) != 0 || ::listen(fd, 8) != 0) {
            if (fd >= 0)
                ::close(fd);
            ::unlink(lock.constData());
            return;
        }
        m_listener = fd;
        m_lockFile = lock;
        m_display = ':' + QByteArray::number(number);
    }

    int connectUpstream() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, m_upstream.constData(), size_t(m_upstream.size()));
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    // `send()` may take only part of the bytes, hence the loop; MSG_NOSIGNAL turns a closed peer
    // into a failed call in place of a SIGPIPE that would end the process.
    static bool sendAll(int fd, const QByteArray &bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t now = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (now <= 0)
                return false;
            sent += now;
        }
        return true;
    }

    static void close(Link &link)
    {
        ::close(link.client);
        ::close(link.server);
        link.client = link.server = -1;
    }

    void run()
    {
        std::vector<Link> links;
        while (true) {
            std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            for (const Link &link : links) {
                watched.push_back({link.client, POLLIN, 0});
                watched.push_back({link.server, POLLIN, 0});
            }
            // No limit while nothing is queued, otherwise the time to the earliest chunk: fronts
            // due in 12 and 5 ms give 5, an overdue one gives 0. Looking at the fronts is enough,
            // since one fixed delay keeps each queue in order of due time.
            int timeout = -1;
            const Clock::time_point now = Clock::now();
            for (const Link &link : links) {
                if (!link.toClient.empty()) {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(link.toClient.front().due - now);
                    timeout = timeout < 0 ? int(std::max<qint64>(left.count(), 0)) : std::min(timeout, int(std::max<qint64>(left.count(), 0)));
                }
            }
            ::poll(watched.data(), nfds_t(watched.size()), timeout);
            if (watched[0].revents)
                break;
            if (watched[1].revents & POLLIN) {
                const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = client >= 0 ? connectUpstream() : -1;
                if (server >= 0)
                    links.push_back({client, server, {}});
                else if (client >= 0)
                    ::close(client);
            }
            char buffer[65536];
            for (size_t i = 0; i < links.size(); ++i) {
                Link &link = links[i];
                if (link.client < 0)
                    continue;
                if (watched[2 + 2 * i].revents) {
                    const ssize_t read = ::recv(link.client, buffer, sizeof buffer, 0);
                    if (read <= 0 || !sendAll(link.server, QByteArray(buffer, read))) {
                        close(link);
                        continue;
                    }
                }
                if (watched[3 + 2 * i].revents) {
                    const ssize_t read = ::recv(link.server, buffer, sizeof buffer, 0);
                    if (read <= 0) {
                        close(link);
                        continue;
                    }
                    // The time runs from arrival, chunk by chunk: with a delay of 50 ms, chunks
                    // read at 0 and 1 ms are due at 50 and 51, so a burst is not slowed by its
                    // length.
                    link.toClient.push_back({Clock::now() + m_delay, QByteArray(buffer, read)});
                }
                // Done for a link without events too, as a timeout of `poll()` reports none.
                while (!link.toClient.empty() && link.toClient.front().due <= Clock::now()) {
                    if (!sendAll(link.client, link.toClient.front().bytes)) {
                        close(link);
                        break;
                    }
                    link.toClient.pop_front();
                }
            }
            // Links are erased after the loop, as removing one inside it would shift the index of
            // those behind it.
            std::erase_if(links, [](const Link &link) { return link.client < 0; });
        }
        for (Link &link : links)
            if (link.client >= 0)
                close(link);
    }

    std::chrono::milliseconds m_delay;
    QByteArray m_upstream;
    QByteArray m_display;
    QByteArray m_lockFile;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace quorvel::test
