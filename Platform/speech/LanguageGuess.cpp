#include "speech/LanguageGuess.h"

#include <cld2/public/compact_lang_det.h>

namespace quorvel {

std::optional<QString> guessLanguage(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    bool reliable = false;
    const CLD2::Language language =
        CLD2::DetectLanguage(utf8.constData(), static_cast<int>(utf8.size()), true, &reliable);
    // CLD2 answers English for text it cannot tell; only a reliable answer counts.
    if (language == CLD2::UNKNOWN_LANGUAGE || !reliable)
        return std::nullopt;
    return QString::fromLatin1(CLD2::LanguageCode(language));
}

} // namespace quorvel
