/*
 * Resolves the Tesseract, Leptonica and OpenMP functions listed in the header into one table on
 * the first call; later calls get the same answer, the table or null.
 */
#include "OcrLibraries.h"

#include "support/LibraryFunctions.h"
#include "support/Logger.h"

namespace quorvel::ocr {

const Functions *functions()
{
    // A static's initialiser runs once even when threads race for it, so a failed load is not
    // tried again in this process.
    static const Functions *const opened = []() -> const Functions * {
        // The sonames of Debian 12's Tesseract 5, Leptonica 1.82 and GCC's OpenMP runtime.
        LibraryFunctions libraries{{QStringLiteral("tesseract"), 5}, {QStringLiteral("lept"), 5}, {QStringLiteral("gomp"), 1}};
        static Functions found;
#define QUORVEL_OCR_RESOLVE(name) found.name = libraries.find<decltype(::name)>(#name);
        QUORVEL_OCR_FUNCTIONS(QUORVEL_OCR_RESOLVE)
#undef QUORVEL_OCR_RESOLVE
        if (const QString problem = libraries.problem(); !problem.isEmpty()) {
            Logger(QStringLiteral("ReadAloud")).warning(u"⚠️", QStringLiteral("Screen text can't be read: ") + problem);
            return nullptr;
        }
        return &found;
    }();
    return opened;
}

} // namespace quorvel::ocr
