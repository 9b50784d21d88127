#pragma once

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace quorvel {

// Sets a process's playback aside while a diagnostic records the default sink's monitor: a null sink of its
// own takes every playback stream of that process, those playing now and those that start later, so the
// monitor carries what this computer plays except that process. Unloading the sink sends the streams back
// to the default sink. Calls block for round trips to the sound server.
class OwnPlaybackDetour
{
public:
    // Connects to the server; nullptr with the server's code in `status` when it cannot be reached.
    static std::unique_ptr<OwnPlaybackDetour> connect(int *status);
    ~OwnPlaybackDetour();
    OwnPlaybackDetour(const OwnPlaybackDetour &) = delete;
    OwnPlaybackDetour &operator=(const OwnPlaybackDetour &) = delete;

    // This process as the server knows it (its client index); none with the code in `status`.
    std::optional<quint32> ownClient(int *status);
    // Loads the null sink (named after `description`) and moves the streams of process `pid` into it;
    // answers the module's index, or none with the code in `status`.
    std::optional<quint32> divert(qint64 pid, const QString &description, int *status);
    // Playback streams moved so far.
    int movedStreams();
    // Unloads the sink; answers the server's code (0 when it went).
    int restore();

private:
    struct Private;
    explicit OwnPlaybackDetour(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace quorvel
