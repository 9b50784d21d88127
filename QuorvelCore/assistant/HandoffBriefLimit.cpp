#include "assistant/HandoffBriefLimit.h"

#include "assistant/EntryActionError.h"

namespace quorvel::HandoffBriefLimit {

qsizetype scalarCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one scalar; a lone surrogate still counts once.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

bool isOverLimit(QStringView text)
{
    // Each scalar takes at least one UTF-16 unit, so a short text needs no count.
    return text.size() > maxCharacters && scalarCount(text) > maxCharacters;
}

void validate(QStringView text)
{
    if (isOverLimit(text))
        throw EntryActionError::invalidInput(message);
}

} // namespace quorvel::HandoffBriefLimit
