/*
 * Builds colours from 8-bit components or from hexadecimal text. For text, the ends are trimmed,
 * the digits are gathered into one integer, and the length of the trimmed text then decides which
 * bits feed which channel. Every constructor here ends in rgb255, which scales to the 0 to 1
 * range. The only shared state is the brand colour, built on first use.
 */
#include "support/Color.h"

#include "support/TextRules.h"

#include <QtCore/QChar>
#include <QtCore/QString>

#include <cstdint>

namespace quorvel {

namespace {

bool isLetterOrDigitAt(QStringView text, qsizetype index, qsizetype *length)
{
    char32_t codePoint = text.at(index).unicode();
    *length = 1;
    // A surrogate pair is judged as one code point, and length tells the caller to step over both
    // halves.
    if (QChar::isHighSurrogate(codePoint) && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        codePoint = QChar::surrogateToUcs4(text.at(index), text.at(index + 1));
        *length = 2;
    }
    return QChar::isLetterOrNumber(codePoint);
}

// Drops every character that is not a letter or a digit from both ends; inner characters stay.
QStringView trimmedToLettersAndDigits(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype length = 1;
        if (isLetterOrDigitAt(text, start, &length))
            break;
        start += length;
    }
    qsizetype end = text.size();
    // Walking backwards, a low half steps back to its high half first, so a pair is never split.
    while (end > start) {
        qsizetype at = end - 1;
        if (text.at(at).isLowSurrogate() && at > start && text.at(at - 1).isHighSurrogate())
            --at;
        qsizetype length = 1;
        if (isLetterOrDigitAt(text, at, &length))
            break;
        end = at;
    }
    return text.mid(start, end - start);
}

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Hexadecimal digits from the start (an "0x" prefix skipped), up to the first other character.
std::uint64_t scanHex(QStringView text)
{
    // The prefix counts only when a hex digit follows it.
    qsizetype index = 0;
    if (text.size() > 2 && text.at(0) == u'0' && (text.at(1) == u'x' || text.at(1) == u'X')
        && hexDigitValue(text.at(2)) >= 0)
        index = 2;
    std::uint64_t value = 0;
    for (; index < text.size(); ++index) {
        const int digit = hexDigitValue(text.at(index));
        if (digit < 0)
            break;
        value = value * 16 + std::uint64_t(digit);
    }
    return value;
}

} // namespace

Color Color::rgb255(int red, int green, int blue, int alpha)
{
    return Color{red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0};
}

Color Color::fromHex(QStringView text)
{
    // Removes marks such as a leading "#", so "#e51195" is counted as six characters.
    const QStringView trimmed = trimmedToLettersAndDigits(text);
    const std::uint64_t v = scanHex(trimmed);
    switch (graphemeCount(trimmed)) {
    case 3:
        // Multiplying by 17 doubles a digit: "f80" gives 15, 8 and 0, so 255, 136 and 0.
        return rgb255(int((v >> 8) * 17), int(((v >> 4) & 0xF) * 17), int((v & 0xF) * 17), 255);
    case 6:
        // "e51195" gives 229, 17 and 149.
        return rgb255(int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF), 255);
    case 8:
        return rgb255(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), int(v >> 24));
    default:
        return rgb255(0, 0, 0, 255);
    }
}

const Color &Color::brandPink()
{
    static const Color brand = fromHex(u"e51195");
    return brand;
}

Color Color::systemGray()
{
    return rgb255(142, 142, 147);
}

Color Color::systemBlue()
{
    return rgb255(0, 122, 255);
}

Color Color::withOpacity(double factor) const
{
    Color copy = *this;
    copy.opacity *= factor;
    return copy;
}

} // namespace quorvel
