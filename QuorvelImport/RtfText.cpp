/*
 * Reads RTF in one pass from left to right and collects the characters a reader would see. The
 * main loop sorts each position into a brace, a line break, a plain byte, a control symbol or a
 * control word, and steps the index past it. Text reaches the result through two lambdas, one for
 * decoded strings and one for code-page bytes; both honour the hidden flag of the current group
 * and the count of fallback characters still to drop. The code-page decoder keeps a pending lead
 * byte between calls, so whatever breaks a byte pair has to reset it.
 */
#include "RtfText.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel::RtfText {

namespace {

// State that belongs to one brace level: an opening brace saves it and the inner group starts from
// a copy, and the closing brace brings the outer values back.
struct RtfGroup
{
    bool hidden = false;
    int unicodeFallbackLength = 1;
};

// Groups whose content is never text: tables, pictures, document information, embedded data.
bool isHiddenDestination(const QByteArray &word)
{
    static const QSet<QByteArray> hidden = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "object", "themedata", "colorschememapping", "datastore",
        "latentstyles", "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "mmathPr",
        "filetbl", "revtbl", "fldinst", "pgdsctbl", "expandedcolortbl", "listtext", "pntext", "bkmkstart",
        "bkmkend", "nonshppict", "fonttable", "userprops", "docvar", "operator", "author", "title"};
    return hidden.contains(word);
}

// Table cells and rows become tabs and line feeds, so a row of cells a and b reads as a, tab, b,
// tab, line feed. Words without a symbol, such as formatting, give nothing and are passed over.
std::optional<QString> symbolFor(const QByteArray &word)
{
    if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row")
        return u"\n"_s;
    if (word == "tab" || word == "cell")
        return u"\t"_s;
    if (word == "emdash")
        return u"\u2014"_s;
    if (word == "endash")
        return u"\u2013"_s;
    if (word == "lquote")
        return u"\u2018"_s;
    if (word == "rquote")
        return u"\u2019"_s;
    if (word == "ldblquote")
        return u"\u201C"_s;
    if (word == "rdblquote")
        return u"\u201D"_s;
    if (word == "bullet")
        return u"\u2022"_s;
    return std::nullopt;
}

// Bytes of the document's code page (Windows-1252 unless it names another). The East Asian code pages
// write one character as a lead byte and a trail byte, so a lead byte waits for its partner.
class AnsiCodePage
{
public:
    explicit AnsiCodePage(int codePage) { select(codePage); }

    void select(int codePage)
    {
        m_codePage = codePage;
        m_lead.reset();
        m_decoder = QStringDecoder(QByteArray("windows-" + QByteArray::number(codePage)).constData());
        // Without a decoder under that name, Latin-1 steps in, so that a single byte still yields
        // a character.
        if (!m_decoder.isValid())
            m_decoder = QStringDecoder(QStringConverter::Latin1);
    }

    // The text the byte completes: empty while a lead byte waits for its trail byte.
    QString character(char byte)
    {
        // A waiting lead byte comes before the ASCII test, because a trail byte may lie below 128.
        // Under 932, 0x82 is held and returns nothing; 0xA0 then completes the pair and both are
        // decoded together.
        if (m_lead) {
            const char pair[2] = {*m_lead, byte};
            m_lead.reset();
            const QString decoded = m_decoder.decode(QByteArrayView(pair, 2));
            return decoded.isEmpty() ? QString(QChar::ReplacementCharacter) : decoded;
        }
        if (uchar(byte) < 128)
            return QString(QLatin1Char(byte));
        if (isLeadByte(uchar(byte))) {
            m_lead = byte;
            return {};
        }
        const QString decoded = m_decoder.decode(QByteArrayView(&byte, 1));
        return decoded.isEmpty() ? QString(QChar(char16_t(uchar(byte)))) : decoded;
    }

    // Something other than a byte came between a lead byte and its trail: the lead byte is dropped.
    void interrupt() { m_lead.reset(); }
    bool awaitsTrail() const { return m_lead.has_value(); }

private:
    bool isLeadByte(uchar byte) const
    {
        switch (m_codePage) {
        case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); // Shift JIS
        case 936:                                                                          // GBK
        case 949:                                                                          // Unified Hangul
        case 950: return byte >= 0x81 && byte <= 0xFE;                                     // Big5
        default: return false;
        }
    }

    int m_codePage = 1252;
    std::optional<char> m_lead;
    QStringDecoder m_decoder;
};

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::optional<QString> plainText(const QByteArray &rtf)
{
    const QByteArray trimmed = rtf.trimmed();
    // Only the signature is checked, after surrounding white space is gone; whatever follows it is
    // read as far as it goes.
    if (!trimmed.startsWith("{\\rtf"))
        return std::nullopt;

    QString text;
    QList<RtfGroup> groups;
    RtfGroup current;
    AnsiCodePage codePage(1252);
    int fallbackToSkip = 0; // characters still to drop after a \u character
    const qsizetype size = trimmed.size();
    qsizetype index = 0;

    const auto append = [&](const QString &piece) {
        codePage.interrupt();
        // A whole symbol counts as one fallback character, whatever its length.
        if (fallbackToSkip > 0) {
            --fallbackToSkip;
            return;
        }
        if (!current.hidden)
            text += piece;
    };
    // One byte of text in the code page: a \'hh escape or a plain character.
    const auto appendByte = [&](char byte) {
        if (fallbackToSkip > 0) {
            codePage.interrupt();
            --fallbackToSkip;
            return;
        }
        // Decoded even in a hidden group, so that lead and trail bytes stay paired; only the
        // result is thrown away.
        const QString piece = codePage.character(byte);
        if (!current.hidden)
            text += piece;
    };

    while (index < size) {
        const char c = trimmed[index];
        if (c == '{') {
            codePage.interrupt();
            groups.append(current);
            // A brace ends the fallback: characters beyond it are real text and must not be
            // dropped.
            fallbackToSkip = 0;
            ++index;
            continue;
        }
        if (c == '}') {
            // A closing brace with no open group ends the reading, and the text gathered so far is
            // returned.
            if (groups.isEmpty())
                break;
            codePage.interrupt();
            current = groups.takeLast();
            fallbackToSkip = 0;
            ++index;
            continue;
        }
        // Raw line breaks only wrap the source; line feeds in the result come from control words
        // and escaped breaks.
        if (c == '\r' || c == '\n') {
            ++index;
            continue;
        }
        if (c != '\\') {
            appendByte(c);
            ++index;
            continue;
        }
        // A control symbol or word.
        if (index + 1 >= size)
            break;
        const char next = trimmed[index + 1];
        if (!isLetter(next)) {
            index += 2;
            // An escaped backslash or brace can be the trail byte of a double-byte character.
            if ((next == '\\' || next == '{' || next == '}') && codePage.awaitsTrail()) {
                appendByte(next);
                continue;
            }
            switch (next) {
            case '\\': append(u"\\"_s); break;
            case '{': append(u"{"_s); break;
            case '}': append(u"}"_s); break;
            case '~': append(u"\u00A0"_s); break;
            case '_': append(u"\u2011"_s); break;
            case '*': current.hidden = true; break;
            case '\n':
            case '\r': append(u"\n"_s); break;
            case '\'': {
                // The index already stands on the first digit: \'e9 gives 14 * 16 + 9 = 233. If
                // either digit is invalid, the index stays and the characters are read as ordinary
                // text.
                const int high = index < size ? hexValue(trimmed[index]) : -1;
                const int low = index + 1 < size ? hexValue(trimmed[index + 1]) : -1;
                if (high >= 0 && low >= 0) {
                    appendByte(char(high * 16 + low));
                    index += 2;
                }
                break;
            }
            default: break; // optional hyphen, formula character and the like
            }
            continue;
        }
        qsizetype end = index + 1;
        while (end < size && isLetter(trimmed[end]))
            ++end;
        const QByteArray word = trimmed.mid(index + 1, end - index - 1);
        qsizetype numberEnd = end;
        if (numberEnd < size && trimmed[numberEnd] == '-')
            ++numberEnd;
        while (numberEnd < size && trimmed[numberEnd] >= '0' && trimmed[numberEnd] <= '9')
            ++numberEnd;
        bool hasNumber = false;
        // The conversion fails when there are no digits or the value overflows an int, and the
        // branches below that need a number are then passed over.
        const int number = trimmed.mid(end, numberEnd - end).toInt(&hasNumber);
        index = numberEnd;
        if (index < size && trimmed[index] == ' ')
            ++index; // the delimiter belongs to the control word

        if (word == "u" && hasNumber) {
            // RTF writes the unit as a signed 16-bit number, so negatives wrap: -10179 becomes
            // 55357 (0xD83D). Characters beyond 16 bits arrive as two such units, which join up in
            // the text.
            const char16_t unit = char16_t(number < 0 ? number + 65536 : number);
            const int skip = current.unicodeFallbackLength;
            append(QString(QChar(unit)));
            fallbackToSkip = skip;
        } else if (word == "uc" && hasNumber) {
            current.unicodeFallbackLength = std::max(0, number);
        } else if (word == "bin" && hasNumber) {
            // Raw bytes follow (braces and backslashes included): never text, never structure.
            codePage.interrupt();
            // The delimiter space is already behind the index, so the count starts at the first
            // data byte; it is held to what is left of the document.
            index += std::min<qsizetype>(std::max(0, number), size - index);
        } else if (word == "ansicpg" && hasNumber) {
            codePage.select(number);
        } else if (isHiddenDestination(word)) {
            // Hides the rest of this group and the groups nested in it. Parsing goes on inside, so
            // that braces still balance and raw data is stepped over.
            current.hidden = true;
        } else if (const std::optional<QString> symbol = symbolFor(word)) {
            append(*symbol);
        }
    }
    return text;
}

} // namespace quorvel::RtfText
