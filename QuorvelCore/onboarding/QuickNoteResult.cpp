#include "onboarding/QuickNoteResult.h"

namespace quorvel {

bool QuickNoteResult::isFinalTitle(const std::optional<QString> &text)
{
    if (!text)
        return false;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return false;
    const char32_t first = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1
        ? QChar::surrogateToUcs4(trimmed.at(0), trimmed.at(1))
        : char32_t(trimmed.at(0).unicode());
    return first != U'\U0001F399' && first != U'\U0001F3A4';
}

} // namespace quorvel
