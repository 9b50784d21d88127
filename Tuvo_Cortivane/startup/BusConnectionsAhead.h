#pragma once

namespace quorvel {

// Opens the session and system bus connections on a worker thread while the start goes on (the fonts, the start-up
// steps): the first service that needs one would otherwise wait for it on the user-interface thread, a few
// milliseconds each, more where a bus is missing and its absence is only learnt by trying. Later callers get the
// same connections, or wait for the attempt in progress. Called once the application object exists.
void openBusConnectionsAhead();

} // namespace quorvel
