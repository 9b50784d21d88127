#pragma once

#include <QtCore/QString>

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

} // namespace quorvel
