/*
 * Looks up the libheif functions named in the header's list at run time and hands out one shared
 * table of them, or null when the lookup reports a problem.
 */
#include "HeifLibrary.h"

#include "support/LibraryFunctions.h"
#include "support/Logger.h"

namespace quorvel::heif {

const Functions *functions()
{
    // A static's initialiser runs once even with several threads calling, so a failure is kept
    // too.
    static const Functions *const opened = []() -> const Functions * {
        // libheif 1.x keeps its soname at 1.
        LibraryFunctions library{{QStringLiteral("heif"), 1}};
        static Functions found;
#define QUORVEL_HEIF_RESOLVE(name) found.name = library.find<decltype(::name)>(#name);
        QUORVEL_HEIF_FUNCTIONS(QUORVEL_HEIF_RESOLVE)
#undef QUORVEL_HEIF_RESOLVE
        if (const QString problem = library.problem(); !problem.isEmpty()) {
            Logger(QStringLiteral("CaptureImage")).warning(u"⚠️", QStringLiteral("HEIF photos can't be read: ") + problem);
            return nullptr;
        }
        return &found;
    }();
    return opened;
}

} // namespace quorvel::heif
