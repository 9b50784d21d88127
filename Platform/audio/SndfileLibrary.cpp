/*
 * Opens libsndfile at the first call of opened() and keeps the outcome, table or problem, for all
 * later calls.
 */
#include "audio/SndfileLibrary.h"

namespace quorvel::sndfile {

const OpenedFunctions<Functions> &opened()
{
    // libsndfile's soname has stayed at 1.
    static const OpenedFunctions<Functions> once
        = openFunctions<Functions>({{QStringLiteral("sndfile"), 1}}, [](LibraryFunctions &library, Functions &found) {
              QUORVEL_SNDFILE_FUNCTIONS(QUORVEL_LIBRARY_FIND)
          });
    return once;
}

} // namespace quorvel::sndfile
