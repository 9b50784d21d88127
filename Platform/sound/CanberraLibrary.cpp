/*
 * Opens libcanberra on the first call and keeps the outcome in a static, so later calls get the
 * same result, failure included.
 */
#include "sound/CanberraLibrary.h"

namespace quorvel::canberra {

const OpenedFunctions<Functions> &opened()
{
    // libcanberra's soname has stayed at 0.
    static const OpenedFunctions<Functions> once
        = openFunctions<Functions>({{QStringLiteral("canberra"), 0}}, [](LibraryFunctions &library, Functions &found) {
              QUORVEL_CANBERRA_FUNCTIONS(QUORVEL_LIBRARY_FIND)
          });
    return once;
}

} // namespace quorvel::canberra
