/*
 * Decides whether pasted text or an archive is a chat export, and which archive members belong
 * with it. Text is walked line by line: a line is cleaned of invisible marks, then tested against
 * three message patterns, and the walk ends at the second hit. Archives are judged by the presence
 * of the transcript, and members by extension and then by name. The pattern and extension tables
 * are function-local statics, built on first use and constant afterwards.
 */
#include "ChatDetector.h"

#include "ZipReader.h"

#include <QtCore/QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace quorvel::ChatDetector {

namespace {

const std::array<QRegularExpression, 3> &linePatterns()
{
    // Unicode classes, so that \s and \d read as the exporters' own tools read them.
    static const auto options = QRegularExpression::UseUnicodePropertiesOption;
    // In order, these match "[12/03/2024, 10:15:30] Ana: hi", "12/03/24, 10:15 - Ana: hi" and
    // "[10:15, 12/03/2024] Ana: hi". A dated notice without a sender and colon does not match.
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

// The patterns are anchored at the line start, so a leading direction mark would defeat them.
// Marks inside the line stay where they are.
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
    // Reaching size is allowed: text that ends in a break has one last, empty line, which matches
    // nothing.
    while (start <= size) {
        qsizetype end = start;
        while (end < size && !isLineBreak(text.at(end)))
            ++end;
        if (++lines > linesExamined)
            break;
        // The counter moves only when the line opens a message, because && skips the increment
        // otherwise.
        if (opensMessage(cleaned(QStringView(text).mid(start, end - start))) && ++matches == 2)
            return true;
        if (end >= size)
            break;
        // CR LF is one break.
        start = end + ((text.at(end) == u'\r' && end + 1 < size && text.at(end + 1) == u'\n') ? 2 : 1);
    }
    return matches >= 2;
}

const QSet<QString> &imageExtensions()
{
    static const QSet<QString> extensions{u"jpg"_s, u"jpeg"_s, u"png"_s, u"heic"_s, u"heif"_s};
    return extensions;
}

const QSet<QString> &audioExtensions()
{
    static const QSet<QString> extensions{u"opus"_s, u"m4a"_s, u"ogg"_s, u"mp3"_s, u"aac"_s, u"wav"_s, u"amr"_s};
    return extensions;
}

const QSet<QString> &otherExtensions()
{
    static const QSet<QString> extensions{
        u"pdf"_s,  u"doc"_s,  u"docx"_s, u"xls"_s,  u"xlsx"_s,    u"ppt"_s, u"pptx"_s, u"txt"_s, u"rtf"_s,  u"csv"_s,
        u"zip"_s,  u"pages"_s, u"numbers"_s, u"key"_s, u"odt"_s, u"ods"_s, u"odp"_s,  u"vcf"_s, u"json"_s, u"html"_s,
        u"htm"_s,  u"xml"_s,  u"mp4"_s,  u"mov"_s,  u"3gp"_s,     u"m4v"_s, u"webp"_s, u"gif"_s};
    return extensions;
}

bool isChatArchive(const ZipReader &archive)
{
    return archive.entryNamed(chatFileName) != nullptr;
}

// A known extension settles the matter, so the name rules apply only to a missing or unlisted one:
// "IMG-0001" is accepted by its prefix.
bool isMediaAttachment(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const QString lastComponent = slash < 0 ? fileName : fileName.mid(slash + 1);
    const qsizetype dot = lastComponent.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : lastComponent.mid(dot + 1).toLower();
    if (imageExtensions().contains(extension) || audioExtensions().contains(extension))
        return true;
    if (otherExtensions().contains(extension))
        return false;
    // Refusals are tested before acceptances, so "VIDEO-PHOTO.bin" is refused although it contains
    // "PHOTO".
    const QString name = fileName.toUpper();
    if (name.contains(u"STICKER"_s) || name.contains(u"GIF"_s) || name.contains(u"VIDEO"_s) || name.startsWith(u"VID-"_s))
        return false;
    if (name.contains(u"PHOTO"_s) || name.contains(u"AUDIO"_s) || name.startsWith(u"IMG-"_s) || name.startsWith(u"PTT-"_s))
        return true;
    return name.startsWith(u"AUD-"_s);
}

} // namespace quorvel::ChatDetector
