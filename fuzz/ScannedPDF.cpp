// Arbitrary bytes as a PDF: text extraction, the scan test and page pictures never crash, never throw but
// their own refusals, and stop within their time budget (shorter here than the fuzzer's hang limit).

#include "DocumentTextExtractor.h"
#include "FuzzSupport.h"
#include "ScannedPDF.h"
#include "support/FileReadError.h"

#include <QtCore/QUrl>

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::scratchFolder() + QStringLiteral("/document.pdf");
    fuzz::writeFile(path, fuzz::bytes(data, size));
    const QUrl file = QUrl::fromLocalFile(path);
    try {
        DocumentTextExtractor::extract(file);
    } catch (const DocumentTextExtractor::ExtractionError &) {
    }
    const bool scanned = ScannedPDF::isScanned(file, std::chrono::milliseconds(1000));
    const QList<QByteArray> pages = ScannedPDF::pageImages(file, 2, 200, std::chrono::milliseconds(1000));
    FUZZ_CHECK(pages.size() <= 2);
    (void)scanned;
    return 0;
}
