// Line Markdown: never fails; every block it gives is well formed and the clipboard forms built on it
// take any text.

#include "FuzzSupport.h"
#include "notes/MarkdownBlockParser.h"
#include "sharing/NoteClipboardFormat.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    const QList<MarkdownBlock> blocks = MarkdownBlockParser::parse(text);
    for (const MarkdownBlock &block : blocks) {
        FUZZ_CHECK(block.depth >= 0 && block.depth <= 2);
        FUZZ_CHECK(!block.text.contains(QLatin1Char('\n')) || block.kind == MarkdownBlock::Kind::paragraph);
    }
    (void)MarkdownBlockParser::plainText(text);
    const NoteClipboardFormat::Items items = NoteClipboardFormat::items(text);
    FUZZ_CHECK(items.html.has_value() == !blocks.isEmpty());
    return 0;
}
