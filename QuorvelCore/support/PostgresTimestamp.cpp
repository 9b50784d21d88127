/*
 * Converts between timestamp text and QDateTime through DateCoding. parse() first normalises the
 * text step by step, trimming it, joining date and time with "T", completing a short offset and
 * fixing the fraction at three digits, then tries the parser with a fraction before the one
 * without.
 */
#include "support/PostgresTimestamp.h"

#include "support/DateCoding.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// "+00" → "+00:00"; "+05:30" and "Z" stay.
QString withFullOffset(const QString &text)
{
    const qsizetype n = text.size();
    // isDigit() accepts digits of other scripts too, so the checks below 128 narrow it to ASCII.
    if (n >= 3 && (text.at(n - 3) == QLatin1Char('+') || text.at(n - 3) == QLatin1Char('-'))
        && text.at(n - 2).isDigit() && text.at(n - 1).isDigit() && text.at(n - 2).unicode() < 128
        && text.at(n - 1).unicode() < 128)
        return text + u":00"_s;
    return text;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The digit run after the first "." cut or padded to three digits.
QString withMillisecondFraction(const QString &text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return text;
    qsizetype end = dot + 1;
    while (end < text.size() && isAsciiDigit(text.at(end)))
        ++end;
    // A dot with no digit after it is left for the parsers to judge.
    if (end == dot + 1)
        return text;
    // Extra digits are cut, not rounded: ".123987" becomes ".123", while ".5" is padded to ".500".
    QString digits = text.mid(dot + 1, end - dot - 1).left(3);
    while (digits.size() < 3)
        digits += QLatin1Char('0');
    return text.left(dot + 1) + digits + text.mid(end);
}

} // namespace

std::optional<QDateTime> PostgresTimestamp::parse(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString value = trimmedBlanks(*text);
    if (value.isEmpty())
        return std::nullopt;
    // Index 10 follows a ten-character date. "2025-03-01 09:05:07.5+00" gets its "T" here and
    // leaves the next step as "2025-03-01T09:05:07.500+00:00".
    if (value.size() > 10 && value.at(10) == QLatin1Char(' '))
        value[10] = QLatin1Char('T');
    value = withMillisecondFraction(withFullOffset(value));
    if (auto date = DateCoding::parseInternetDateTimeWithFraction(value))
        return date;
    return DateCoding::parseInternetDateTime(value);
}

QString PostgresTimestamp::string(const QDateTime &date)
{
    return DateCoding::formatInternetDateTimeWithFraction(date);
}

} // namespace quorvel
