#include "QrencodeLibrary.h"

namespace quorvel::qrencode {

const OpenedFunctions<Functions> &opened()
{
    // libqrencode 4.x keeps its soname at 4.
    static const OpenedFunctions<Functions> once
        = openFunctions<Functions>({{QStringLiteral("qrencode"), 4}}, [](LibraryFunctions &library, Functions &found) {
              QUORVEL_QRENCODE_FUNCTIONS(QUORVEL_LIBRARY_FIND)
          });
    return once;
}

} // namespace quorvel::qrencode
