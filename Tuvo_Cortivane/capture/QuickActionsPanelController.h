#pragma once

namespace quorvel {

// The capture island's panel as a call typing into the island needs it.
class QuickActionsPanelController
{
public:
    // Makes the island's panel key (true) or gives its key status back (false). The island has no
    // key-accepting panel yet, so only the flag is kept.
    static void setIslandKeyFocus(bool focus);
    static bool islandKeyFocus();
};

} // namespace quorvel
