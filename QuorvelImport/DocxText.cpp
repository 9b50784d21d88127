/*
 * Pulls the text out of a Word document by scanning its main XML member for a few tags, without an
 * XML parser. The member is found in the archive, inflated and cut at paragraph ends; the text
 * runs and tabs of a piece are joined into one line, with entities decoded run by run. Malformed
 * markup ends the scan of its paragraph, which keeps the text found before it. The functions share
 * no state.
 */
#include "DocxText.h"

#include "DocumentTextExtractor.h"
#include "ZipReader.h"

#include "support/TextRules.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace quorvel::DocxText {

namespace {

bool isTagBlank(QChar character)
{
    return character == u' ' || character == u'\t' || character == u'\n' || character == u'\r';
}

// Unsigned 32-bit digits in `base` with an optional leading "+"; nothing for empty text, other
// characters or overflow.
std::optional<quint32> docxNumber(QStringView digits, int base)
{
    if (digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar character : digits) {
        // QChar::isDigit accepts digits of other scripts too, hence the limit to ASCII.
        const int digit = character.isDigit() && character.unicode() < 128 ? character.unicode() - '0'
                          : base == 16 && character.unicode() >= 'a' && character.unicode() <= 'f' ? character.unicode() - 'a' + 10
                          : base == 16 && character.unicode() >= 'A' && character.unicode() <= 'F' ? character.unicode() - 'A' + 10
                                                                                                    : -1;
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * quint64(base) + quint64(digit);
        // Checked after every digit, so the 64-bit value cannot overflow however long the input
        // is.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return quint32(value);
}

QString paragraphText(QStringView piece)
{
    QString text;
    qsizetype position = 0;
    for (;;) {
        // This prefix also begins other tags, such as tabs and tables, so the characters after it
        // decide what was found.
        const qsizetype open = piece.indexOf(u"<w:t", position);
        if (open < 0)
            break;
        const qsizetype rest = open + 4;
        const QStringView after = piece.mid(rest);
        if (after.startsWith(u"ab/>")) {
            text += u'\t';
            position = rest + 4;
            continue;
        }
        if (after.startsWith(u"ab />")) {
            text += u'\t';
            position = rest + 5;
            continue;
        }
        if (after.isEmpty())
            break;
        if (after.front() != u'>' && !isTagBlank(after.front())) {
            position = rest; // another element whose name begins with w:t
            continue;
        }
        const qsizetype tagEnd = piece.indexOf(u'>', rest);
        if (tagEnd < 0)
            break;
        // A self-closed run has no end tag of its own; searching for one would run on into the
        // next run and take its markup as text.
        if (piece.mid(rest, tagEnd - rest).endsWith(u'/')) {
            position = tagEnd + 1;
            continue;
        }
        const qsizetype close = piece.indexOf(u"</w:t>", tagEnd + 1);
        if (close < 0)
            break;
        // For "<w:t>A &amp; B</w:t>" the tag ends at 4 and the end tag starts at 14, so "A & B" is
        // added and the scan goes on at 20.
        text += decodeEntities(piece.mid(tagEnd + 1, close - tagEnd - 1).toString());
        position = close + 6;
    }
    return text;
}

} // namespace

std::optional<QString> decodeEntity(QStringView name)
{
    if (name == u"lt")
        return u"<"_s;
    if (name == u"gt")
        return u">"_s;
    if (name == u"quot")
        return u"\""_s;
    if (name == u"apos")
        return u"'"_s;
    if (name == u"amp")
        return u"&"_s;
    if (!name.startsWith(u'#'))
        return std::nullopt;
    // "#x41" is read in base 16 from its third character and "#65" in base 10 from its second;
    // both give "A".
    const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
    const std::optional<quint32> codePoint = docxNumber(name.mid(hex ? 2 : 1), hex ? 16 : 10);
    // Surrogates and values above 10FFFF are not characters; returning nothing makes the caller
    // leave the reference as written.
    if (!codePoint || *codePoint > 0x10FFFF || (*codePoint >= 0xD800 && *codePoint <= 0xDFFF))
        return std::nullopt;
    const char32_t character = *codePoint;
    return QString::fromUcs4(&character, 1);
}

// One pass, and decoded output is not read again: "&amp;lt;" becomes "&lt;" and not "<".
QString decodeEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString decoded;
    decoded.reserve(text.size());
    qsizetype index = 0;
    while (index < text.size()) {
        if (text[index] != u'&') {
            decoded += text[index++];
            continue;
        }
        // The semicolon must be within 11 characters of the ampersand, so a name has at most 10
        // and a stray ampersand costs a short search.
        const qsizetype searchEnd = std::min(text.size(), index + 12);
        qsizetype semicolon = -1;
        for (qsizetype at = index + 1; at < searchEnd; ++at) {
            if (text[at] == u';') {
                semicolon = at;
                break;
            }
        }
        if (semicolon > 0) {
            if (const std::optional<QString> value = decodeEntity(QStringView(text).mid(index + 1, semicolon - index - 1))) {
                decoded += *value;
                index = semicolon + 1;
                continue;
            }
        }
        // Only the ampersand is consumed, so a reference right behind it still gets its turn: "&
        // &lt;" becomes "& <".
        decoded += u'&';
        ++index;
    }
    return decoded;
}

QString paragraphsOf(const QString &xml)
{
    QStringList lines;
    // Whatever follows the last paragraph end is scanned too, but closing tags hold no runs and
    // give no line. Empty paragraphs are dropped, so blank lines do not survive.
    for (const QString &piece : xml.split(u"</w:p>"_s)) {
        QString line = paragraphText(piece);
        if (!line.isEmpty())
            lines.append(std::move(line));
    }
    return trimmedWhitespaceAndNewlines(lines.join(u'\n'));
}

QString text(const QString &filePath)
{
    const ZipReader archive(filePath);
    const ZipEntry *document = nullptr;
    for (const ZipEntry &entry : archive.entries()) {
        // The path must match exactly, letter case included.
        if (entry.path == u"word/document.xml") {
            document = &entry;
            break;
        }
    }
    if (!document)
        throw DocumentTextExtractor::ExtractionError::unreadable(QFileInfo(filePath).fileName());
    // Inflated in memory and never beyond the declared size, which is itself capped: a crafted
    // archive cannot fill the memory or the disk.
    const QByteArray xml = archive.readData(*document, largestDocumentXml);
    return paragraphsOf(QString::fromUtf8(xml));
}

} // namespace quorvel::DocxText
