#pragma once

#include "google/LoopbackHTTP.h"

#include <QtCore/QtGlobal>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QObject;

namespace quorvel {

// Answers one parsed request; never fails: every refusal is a response.
using LoopbackHandler = std::function<QCoro::Task<LoopbackHTTP::Response>(LoopbackHTTP::Request)>;

// A one-request-per-connection HTTP/1.1 listener on 127.0.0.1 at a port the system picks. Sockets live
// on a thread of their own; each parsed request is answered by the handler on the thread that created
// the server, and the answer closes the connection. Reads come in 64 KiB pieces; a request may carry
// 32,000 header and 1,000,000 body bytes. The sockets' thread is "com.quorvel.mac.loopback".
class LoopbackServer
{
public:
    explicit LoopbackServer(LoopbackHandler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    // Starts listening once; the port. Throws QuorvelError when no port can be had.
    quint16 start();
    // Closes the port; connections already accepted finish their request.
    void stop();
    bool isListening() const;

    static constexpr qint64 readChunk = 65'536;

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

} // namespace quorvel
