#pragma once

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace quorvel {

// The program behind one live recording stream: its Flatpak app id (empty outside a sandbox) and its
// binary's file name.
struct InputStreamProgram
{
    QString appId;
    QString binary;

    bool operator==(const InputStreamProgram &) const = default;
};

// The programs now recording from a microphone, one entry per stream: streams that are not corked, not
// on a monitor source and not of this process. Reads the sound server's stream list and changes
// nothing. Blocks for a round trip to the server, so call it off the UI thread. Any failure (no
// server, a refused query) answers an empty list.
std::vector<InputStreamProgram> activeInputBundleIds();

// One recording stream as a diagnostic lists it: every stream, corked or not, of every process.
struct RecordingStream
{
    qint64 processId = -1;  // -1 when the stream does not say
    QString program;        // the binary's file name, else the application's name; empty when neither
    bool corked = false;    // held, not taking audio
};

// The server's whole list of recording streams, or the code of the failure that stopped the reading.
struct RecordingStreamListing
{
    std::optional<int> failure;
    std::vector<RecordingStream> streams;
};

// Blocking: a round trip to the server.
RecordingStreamListing listRecordingStreams();

} // namespace quorvel
