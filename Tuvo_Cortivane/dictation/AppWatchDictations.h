#pragma once

namespace quorvel {

// Starts the app's watch dictation listener once: the backend gateway's realtime client and signed-in
// user, the shared dictation coordinator, and logind's wake signal.
void startWatchDictations();

} // namespace quorvel
