/*
 * Converts between UUIDs and their hyphenated text. Both parse overloads share one template, which
 * reads UTF-16 units or UTF-8 bytes alike through the codeUnit overloads and gives up at the first
 * character that does not fit.
 */
#include "support/UuidText.h"

#include <QtCore/QByteArrayView>

#include <array>

namespace quorvel {

namespace {

// The value of one hexadecimal digit, or -1.
int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

char16_t codeUnit(QChar c)
{
    return c.unicode();
}

char16_t codeUnit(char c)
{
    // Going through uchar keeps a byte above 0x7F from sign-extending where char is signed.
    return uchar(c);
}

// The 16 bytes of the 8-4-4-4-12 form, read straight from its characters.
template<typename Text>
std::optional<QUuid> readUuidText(const Text &text)
{
    // The fixed length keeps text[i + 1] in range, and 36 characters less four hyphens leave 32
    // digits, exactly enough for the 16 bytes.
    if (text.size() != 36)
        return std::nullopt;
    std::array<uchar, 16> bytes{};
    std::size_t byte = 0;
    for (qsizetype i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (codeUnit(text[i]) != u'-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexValue(codeUnit(text[i]));
        const int low = hexValue(codeUnit(text[i + 1]));
        if (high < 0 || low < 0)
            return std::nullopt;
        // The first digit is the high half: "a7" gives 10 << 4 | 7 = 167.
        bytes[byte++] = uchar(high << 4 | low);
        i += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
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
    return readUuidText(text);
}

std::optional<QUuid> parseUuidText(std::string_view utf8)
{
    return readUuidText(utf8);
}

} // namespace quorvel
