/*
 * Opens libspeechd and looks up its functions on the first call, and gives every later call that
 * same result, found or not.
 */
#include "speech/SpeechdLibrary.h"

namespace quorvel::speechd {

const OpenedFunctions<Functions> &opened()
{
    // Debian 12's libspeechd (speech-dispatcher 0.11) has soname 2.
    static const OpenedFunctions<Functions> once
        = openFunctions<Functions>({{QStringLiteral("speechd"), 2}}, [](LibraryFunctions &library, Functions &found) {
              QUORVEL_SPEECHD_FUNCTIONS(QUORVEL_LIBRARY_FIND)
          });
    return once;
}

} // namespace quorvel::speechd
