#include "support/UuidText.h"

namespace quorvel {

namespace {

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QString upperText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString lowerText(const QUuid &id)
{
    // QUuid writes lower-case hexadecimal already.
    return id.toString(QUuid::WithoutBraces);
}

QString uuidText(const QUuid &id, UuidCase letterCase)
{
    return letterCase == UuidCase::upper ? upperText(id) : lowerText(id);
}

std::optional<QUuid> parseUuidText(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const QChar c = text[i];
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace) {
            if (c != u'-')
                return std::nullopt;
        } else if (!isHexDigit(c.unicode())) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(text);
}

} // namespace quorvel
