#pragma once

#include <QtCore/QByteArray>

#include <memory>

namespace quorvel {

// A playback stream of silence that keeps an output running on a recording's behalf (the sink does not
// idle or suspend while it plays). It has a connection and a thread of its own; stop() and restart() let a
// recorder lose it and bring it back without touching its capture (LiveCaptureGraph::stopKeepAlive and
// startKeepAlive, on a device event). Its thread is "quorvel.keepalive".
class SilentOutputStream
{
public:
    // Plays into `sink` (the default sink when empty). Throws CaptureGraphError (keepAliveFailed, with the
    // server's status) when it cannot start. Blocking.
    static std::unique_ptr<SilentOutputStream> start(const QByteArray &sink = {});
    ~SilentOutputStream();
    SilentOutputStream(const SilentOutputStream &) = delete;
    SilentOutputStream &operator=(const SilentOutputStream &) = delete;

    bool isRunning();
    // The stream's index on the server; PA_INVALID_INDEX's value (all ones) when it is not running.
    quint32 index();
    // Ends the stream; the connection stays. Blocking.
    void stop();
    // Opens the stream again after stop(); throws as start() does. Blocking.
    void restart();

private:
    struct Private;
    explicit SilentOutputStream(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace quorvel
