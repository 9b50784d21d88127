/*
 * Serves a Unix socket from one thread that polls a wake pipe, the listener and both ends of every
 * link. The public calls close nothing themselves: they set an atomic flag and write a byte to the
 * pipe, and the thread acts on the flag at the top of its loop. Once started, the thread alone
 * touches the links and the listener until the destructor has joined it, so neither needs a lock.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvel::test {

// A speech-dispatcher socket (SPEECHD_ADDRESS=unix_socket:<path>) on a thread of its own that counts the
// connections made to it. Without a dispatcher behind it, it takes every connection and never answers (a stopped
// or busy service); with one, it passes every byte both ways. From any thread, hangUp() drops every connection, so
// a client it holds gets its error, and close() does that and stops listening, so later ones fail at once.
class SpeechServiceStandIn
{
public:
    explicit SpeechServiceStandIn(QString path, std::optional<QString> dispatcherSocket = std::nullopt)
        : m_path(std::move(path))
        , m_dispatcher(std::move(dispatcherSocket))
    {
        // The pipe comes first because the thread cannot be woken without it. The socket listens
        // before the thread starts, so a client may connect as soon as the constructor returns.
        // After a failed step no thread runs, and listening() is false.
        if (::pipe2(m_wake, O_CLOEXEC) != 0)
            return;
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(m_path);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 16) != 0) {
            closeFd(m_listener);
            return;
        }
        m_thread = std::thread([this] { serve(); });
    }

    ~SpeechServiceStandIn()
    {
        if (m_thread.joinable()) {
            m_ending = true;
            poke();
            // The thread still uses these descriptors, so they are closed only after the join.
            m_thread.join();
        }
        closeFd(m_listener);
        closeFd(m_wake[0]);
        closeFd(m_wake[1]);
        ::unlink(m_path.toLocal8Bit().constData());
    }

    SpeechServiceStandIn(const SpeechServiceStandIn &) = delete;
    SpeechServiceStandIn &operator=(const SpeechServiceStandIn &) = delete;

    bool listening() const { return m_thread.joinable(); }
    QByteArray address() const { return "unix_socket:" + m_path.toLocal8Bit(); }
    // Counts the connections accepted so far; a link that ends does not lower it.
    int connections() const { return m_connections; }
    // Returns before the links are closed: the thread does that once it wakes. The flag is set
    // before the byte is written, so the woken thread finds it.
    void hangUp()
    {
        m_hangUp = true;
        poke();
    }
    void close()
    {
        // Must be set before hangUp(), because the thread looks at it only while it handles a
        // hang-up.
        m_closing = true;
        hangUp();
    }

private:
    // -1 stands for no descriptor, which poll() skips and closeFd() leaves alone.
    struct Link
    {
        int client = -1;
        int dispatcher = -1;
    };

    static sockaddr_un addressOf(const QString &path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = path.toLocal8Bit();
        // The struct is zero-filled and its last byte is left out of the copy, so the path stays
        // terminated.
        std::strncpy(address.sun_path, bytes.constData(), sizeof address.sun_path - 1);
        return address;
    }
    static void closeFd(int &fd)
    {
        if (fd >= 0)
            ::close(fd);
        // Clearing the caller's variable makes a second call harmless, so no descriptor number is
        // closed twice.
        fd = -1;
    }
    static bool writeAll(int fd, const char *data, ssize_t size)
    {
        while (size > 0) {
            const ssize_t written = ::write(fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            // A write may take only part: of 1000 bytes with 600 taken, the loop goes on with the
            // last 400.
            data += written;
            size -= written;
        }
        return true;
    }
    void poke()
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    }

    void serve()
    {
        std::vector<Link> links;
        while (!m_ending) {
            // Reading and clearing in one step means that a hang-up requested during the handling
            // is kept for the next round.
            if (m_hangUp.exchange(false)) {
                for (Link &link : links) {
                    closeFd(link.client);
                    closeFd(link.dispatcher);
                }
                links.clear();
                if (m_closing && m_listener >= 0) {
                    closeFd(m_listener);
                    ::unlink(m_path.toLocal8Bit().constData());
                }
            }
            // Entry 0 is the pipe and entry 1 the listener, then two entries per link, so link 1
            // has 4 and 5. A closed listener stays in as -1 to keep the positions.
            std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            for (const Link &link : links) {
                watched.push_back({link.client, POLLIN, 0});
                watched.push_back({link.dispatcher, POLLIN, 0});
            }
            if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
                break;
            if (watched[0].revents) {
                // Several wake-ups may be drained at once; nothing is lost, as the flags carry the
                // requests and the bytes only wake.
                char drained[64];
                [[maybe_unused]] const ssize_t read = ::read(m_wake[0], drained, sizeof drained);
            }
            if (m_listener >= 0 && (watched[1].revents & POLLIN)) {
                Link link{::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC), -1};
                if (link.client >= 0) {
                    ++m_connections;
                    if (m_dispatcher) {
                        link.dispatcher = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                        const sockaddr_un address = addressOf(*m_dispatcher);
                        // If the dispatcher cannot be reached, the client is still accepted and
                        // counted, and is dropped when it first sends something.
                        if (::connect(link.dispatcher, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
                            closeFd(link.dispatcher);
                    }
                    links.push_back(link);
                }
            }
            for (std::size_t i = 0; i < links.size(); ++i) {
                const pollfd &client = watched[2 + 2 * i];
                const pollfd &dispatcher = watched[3 + 2 * i];
                Link &link = links[i];
                // Any event leads to a read, not just POLLIN, so a hang-up shows up as an end of
                // data. When one side ends, both are closed.
                if (client.revents && !pass(link.client, link.dispatcher, m_dispatcher.has_value()))
                    closeFd(link.client), closeFd(link.dispatcher);
                else if (dispatcher.revents && !pass(link.dispatcher, link.client, true))
                    closeFd(link.client), closeFd(link.dispatcher);
            }
            std::erase_if(links, [](const Link &link) { return link.client < 0; });
        }
        for (Link &link : links) {
            closeFd(link.client);
            closeFd(link.dispatcher);
        }
    }

    // What came from `from` goes on to `to` (or nowhere, for a service that never answers); false once it ended.
    static bool pass(int from, int to, bool relaying)
    {
        char buffer[65536];
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            return true;
        // 0 is the orderly end of the stream, a negative value an error; both end the link.
        if (got <= 0)
            return false;
        // The bytes are read and dropped, so the client can go on sending while it waits for an
        // answer.
        if (!relaying)
            return true;
        return to >= 0 && writeAll(to, buffer, got);
    }

    QString m_path;
    std::optional<QString> m_dispatcher;
    int m_wake[2] = {-1, -1};
    int m_listener = -1;
    std::atomic<int> m_connections = 0;
    std::atomic<bool> m_hangUp = false;
    std::atomic<bool> m_closing = false;
    std::atomic<bool> m_ending = false;
    std::thread m_thread;
};

} // namespace quorvel::test
