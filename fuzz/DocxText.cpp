// A Word document's main text: only the declared errors escape; the paragraph reader and the entity
// decoder take any text.

#include "DocumentTextExtractor.h"
#include "DocxText.h"
#include "FuzzSupport.h"
#include "ZipReader.h"
#include "support/FileReadError.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The document XML alone: what the reader sees once the member is inflated.
    const QString xml = fuzz::text(data, size);
    const QString paragraphs = DocxText::paragraphsOf(xml);
    FUZZ_CHECK(paragraphs == paragraphs.trimmed());
    (void)DocxText::decodeEntities(xml);

    // The same bytes as a whole .docx file.
    const QString path = fuzz::scratchFolder() + QStringLiteral("/document.docx");
    fuzz::writeFile(path, fuzz::bytes(data, size));
    try {
        (void)DocxText::text(path);
    } catch (const ZipError &) {
    } catch (const DocumentTextExtractor::ExtractionError &) {
    } catch (const FileReadError &) {
    }
    return 0;
}
