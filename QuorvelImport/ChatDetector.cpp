#include "ChatDetector.h"

#include <QtCore/QRegularExpression>

#include <array>

namespace quorvel::ChatDetector {

namespace {

const std::array<QRegularExpression, 3> &linePatterns()
{
    // Unicode classes, so that \s and \d read as the exporters' own tools read them.
    static const auto options = QRegularExpression::UseUnicodePropertiesOption;
    static const std::array<QRegularExpression, 3> patterns{
        QRegularExpression(QStringLiteral(R"(^\[\d{1,2}[./-]\d{1,2}[./-]\d{2,4},?\s+\d{1,2}:\d{2}(?::\d{2})?\s?(?:[AaPp]\.?\s?[Mm]\.?)?\]\s[^:]+:\s)"),
                           options),
        QRegularExpression(QStringLiteral(u"^\\d{1,2}[./-]\\d{1,2}[./-]\\d{2,4},?\\s+\\d{1,2}:\\d{2}(?::\\d{2})?\\s?(?:[AaPp]\\.?\\s?[Mm]\\.?)?\\s[-\u2013]\\s[^:]+:\\s"),
                           options),
        QRegularExpression(QStringLiteral(R"(^\[\d{1,2}:\d{2}(?::\d{2})?\s?(?:[AaPp]\.?\s?[Mm]\.?)?,\s*\d{1,2}[./-]\d{1,2}[./-]\d{2,4}\]\s[^:]+:\s)"),
                           options),
    };
    return patterns;
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x0085) || c == QChar(0x2028) || c == QChar(0x2029);
}

QString cleaned(QStringView line)
{
    QString text = line.toString();
    text.replace(QChar(0x202F), u' ');
    text.replace(QChar(0x00A0), u' ');
    auto directional = [](QChar c) { return c == QChar(0x200E) || c == QChar(0x200F); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && directional(text.at(start)))
        ++start;
    while (end > start && directional(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool opensMessage(const QString &line)
{
    for (const QRegularExpression &pattern : linePatterns()) {
        if (pattern.match(line).hasMatch())
            return true;
    }
    return false;
}

} // namespace

bool looksLikeChat(const QString &text)
{
    if (text.isEmpty())
        return false;
    int lines = 0;
    int matches = 0;
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start <= size) {
        qsizetype end = start;
        while (end < size && !isLineBreak(text.at(end)))
            ++end;
        if (++lines > linesExamined)
            break;
        if (opensMessage(cleaned(QStringView(text).mid(start, end - start))) && ++matches == 2)
            return true;
        if (end >= size)
            break;
        // CR LF is one break.
        start = end + ((text.at(end) == u'\r' && end + 1 < size && text.at(end + 1) == u'\n') ? 2 : 1);
    }
    return matches >= 2;
}

} // namespace quorvel::ChatDetector
