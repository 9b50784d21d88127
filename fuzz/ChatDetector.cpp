// Copied text tested as a chat and a member name tested as chat media: any text is an answer, never a
// crash, and the chat test never looks past its first 400 lines.

#include "ChatDetector.h"
#include "FuzzSupport.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    ChatDetector::looksLikeChat(text);
    // Lines after the 400th are never looked at.
    const QString padded = QString(QStringLiteral("plain line\n")).repeated(ChatDetector::linesExamined) + text;
    FUZZ_CHECK(!ChatDetector::looksLikeChat(padded));
    ChatDetector::isMediaAttachment(text.left(256));
    return 0;
}
