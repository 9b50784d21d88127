// Inline Markdown: never fails; the runs together are the plain text, which is never longer than the
// source (markers are removed, entity references are longer than what they name).

#include "FuzzSupport.h"
#include "notes/MarkdownInline.h"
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
    const StyledText styled = MarkdownInline::attributedInlineMarkdown(text);
    QString joined;
    for (const InlineRun &run : styled.runs)
        joined += run.text;
    FUZZ_CHECK(joined == styled.plainText());
    FUZZ_CHECK(styled.plainText().size() <= text.size());
    // The note-page pieces built on it.
    (void)NoteClipboardFormat::inlineHTML(text);
    (void)NoteClipboardFormat::inlinePlainText(text);
    return 0;
}
