/*
 * Prepares Markdown for reading aloud and finds the word that belongs to a point in a text.
 * `plainText` strips the markup and leaves one paragraph per line; `splitSentences` relies on
 * those line feeds, as a sentence never crosses one. `chunks` then packs sentences into pieces of
 * a wanted size. Lengths and positions are counted in grapheme clusters, except for the range from
 * `wordRange`, which is in UTF-16 units. The functions share no changing state, just patterns and
 * a word set built on first use.
 */
#include "ai/ReadAloudScript.h"

#include "support/IcuRegex.h"
#include "support/TextRules.h"

#include <QtCore/QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

bool isTerminator(const QString &c)
{
    return c == QLatin1String(".") || c == QLatin1String("!") || c == QLatin1String("?");
}

bool isClosing(const QString &c)
{
    // The size test keeps `front()` away from an empty string and rules out clusters of several
    // units.
    return c.size() == 1 && QStringView(u"\"'\u201D\u2019)]").contains(c.front());
}

const QSet<QString> &abbreviations()
{
    // Entries are lower case and without their dot, because `isAbbreviationBefore` looks them up
    // in that form.
    static const QSet<QString> set = {u"dr"_s,  u"mr"_s,     u"mrs"_s,  u"ms"_s,  u"prof"_s, u"sr"_s,  u"jr"_s,
                                      u"st"_s,  u"vs"_s,     u"etc"_s,  u"inc"_s, u"ltd"_s,  u"co"_s,  u"no"_s,
                                      u"approx"_s, u"dept"_s, u"est"_s, u"fig"_s, u"gen"_s,  u"gov"_s, u"mt"_s,
                                      u"rev"_s, u"sen"_s,    u"sq"_s,   u"vol"_s};
    return set;
}

// Looks at the word that ends just before index `dot`. "Dr." matches the set, "e.g." has an inner
// dot, and "J." is a single capital, so none of them ends a sentence. A dot standing alone after a
// space has no word and does end one, as happens when `inlineCleaned` has removed an address
// before a full stop.
bool isAbbreviationBefore(const QStringList &c, qsizetype dot)
{
    qsizetype wordStart = dot;
    while (wordStart > 0 && !isWhitespaceCharacter(c[wordStart - 1]))
        --wordStart;
    const QString word = c.mid(wordStart, dot - wordStart).join(QString());
    if (word.isEmpty())
        return false;
    if (word.contains(QLatin1Char('.')))
        return true;
    if (dot - wordStart == 1) {
        const QList<uint> scalars = word.toUcs4();
        if (scalars.size() == 1 && QChar::isUpper(char32_t(scalars.first())))
            return true;
    }
    return abbreviations().contains(lowerCased(word));
}

QString inlineCleaned(const QString &text)
{
    static const IcuRegex image(u"!\\[([^\\]]*)\\]\\([^)]*\\)"_s);
    static const IcuRegex link(u"\\[([^\\]]+)\\]\\([^)]*\\)"_s);
    // The match is lazy and stops before trailing punctuation, so the full stop after an address
    // survives and can still end its sentence.
    static const IcuRegex address(u"(?:https?://|www\\.)\\S+?(?=[.,;:!?)\\]]*(?:\\s|$))"_s);
    static const IcuRegex boldStars(u"\\*\\*(.+?)\\*\\*"_s);
    static const IcuRegex boldUnderscores(u"__(.+?)__"_s);
    static const IcuRegex emphasis(u"\\*(.+?)\\*"_s);
    static const IcuRegex spaces(u"\\s+"_s);
    QString result = text;
    // The order matters. Images go before links, or the link pattern would take the bracket part
    // of an image and leave its "!" behind. Links go before bare addresses, so a target vanishes
    // with its link. Bold goes before emphasis, which would otherwise turn "**a**" into "*a*".
    for (const auto &[regex, replacement] : {std::pair{&image, u"$1"}, std::pair{&link, u"$1"}, std::pair{&address, u""},
                                            std::pair{&boldStars, u"$1"}, std::pair{&boldUnderscores, u"$1"},
                                            std::pair{&emphasis, u"$1"}}) {
        if (regex->isValid())
            result = regex->replaceAll(result, QStringView(replacement));
    }
    result.remove(QLatin1Char('`'));
    // Runs after the removals, since a deleted address or an image without a label leaves two
    // spaces side by side.
    result = spaces.replaceAll(result, u" ");
    return trimmedSpacesAndTabs(result);
}

bool endsParagraph(const QString &text)
{
    const QList<uint> scalars = text.toUcs4();
    if (scalars.isEmpty())
        return false;
    const uint last = scalars.last();
    // Colon and semicolon count as well, so a line that introduces something is not joined with
    // the next one in `plainText`.
    return last == '.' || last == '!' || last == '?' || last == ':' || last == ';';
}

} // namespace

ReadAloudScript ReadAloudScript::fromMarkdown(const QString &markdown)
{
    return ReadAloudScript{splitSentences(plainText(markdown))};
}

QString ReadAloudScript::plainText(const QString &markdown)
{
    static const IcuRegex heading(u"^#{1,6}\\s+"_s);
    static const IcuRegex bullet(u"^[-*•]\\s+"_s);
    static const IcuRegex numbered(u"^\\d+[.)]\\s+"_s);
    static const IcuRegex spaces(u"\\s+"_s);

    QString text = markdown;
    // Must come before the lone carriage returns are replaced, or each "\r\n" would become two
    // line feeds and add a blank line.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    // An empty optional stands for a blank line; the second pass needs it to tell a paragraph
    // break from a wrapped line.
    QList<std::optional<Line>> items;
    bool inFence = false;
    for (const QString &source : splitKeepingEmpty(text, u"\n")) {
        const QString trimmed = trimmedSpacesAndTabs(source);
        if (trimmed.startsWith(u"```"_s)) {
            // The fence line itself is dropped. Between fences the text keeps its Markdown signs,
            // each non-empty line is a block of its own, and a fence that is never closed makes
            // the rest of the text code.
            inFence = !inFence;
            continue;
        }
        if (inFence) {
            const QString code = trimmedSpacesAndTabs(spaces.replaceAll(trimmed, u" "));
            if (!code.isEmpty())
                items.append(Line{code, true});
            continue;
        }
        if (trimmed.isEmpty()) {
            items.append(std::nullopt);
            continue;
        }
        // Quoted lines leave no item, not even a break, so "a", "> b", "c" reads as "a c".
        if (trimmed.startsWith(QLatin1Char('>')))
            continue;
        QString content;
        bool isBlock = true;
        if (const auto match = heading.firstMatch(trimmed); match && match->start == 0)
            content = trimmed.mid(match->length);
        else if (const auto item = bullet.firstMatch(trimmed); item && item->start == 0)
            content = trimmed.mid(item->length);
        else if (numbered.contains(trimmed))
            content = trimmed;
        else {
            content = trimmed;
            isBlock = false;
        }
        const QString cleaned = inlineCleaned(content);
        if (!cleaned.isEmpty())
            items.append(Line{cleaned, isBlock});
    }

    QStringList paragraphs;
    bool pendingBreak = false;
    bool previousIsBlock = false;
    for (const std::optional<Line> &item : std::as_const(items)) {
        if (!item) {
            pendingBreak = !paragraphs.isEmpty();
            continue;
        }
        // Joins wrapped lines and separates everything else. "Hello", "world.", "Next" gives two
        // paragraphs, "Hello world." and "Next", because the second line ends with a full stop.
        if (paragraphs.isEmpty() || pendingBreak || previousIsBlock || item->isBlock || endsParagraph(paragraphs.last()))
            paragraphs.append(item->text);
        else
            paragraphs.last() += QLatin1Char(' ') + item->text;
        pendingBreak = false;
        previousIsBlock = item->isBlock;
    }
    return paragraphs.join(QLatin1Char('\n'));
}

QStringList ReadAloudScript::splitSentences(const QString &plain)
{
    QStringList sentences;
    for (const QString &paragraph : splitKeepingEmpty(plain, u"\n")) {
        const QStringList c = graphemeClusters(paragraph);
        const qsizetype n = c.size();
        qsizetype start = 0;
        qsizetype i = 0;
        auto flush = [&](qsizetype from, qsizetype to) {
            const QString sentence = trimmedSpacesAndTabs(c.mid(from, to - from).join(QString()));
            if (!sentence.isEmpty())
                sentences.append(sentence);
        };
        while (i < n) {
            if (!isTerminator(c[i])) {
                ++i;
                continue;
            }
            // `end` runs over repeated terminators and then over closing quotes and brackets, so
            // they stay with their sentence: He said "Go!" Then left. splits after the closing
            // quote.
            qsizetype end = i;
            while (end + 1 < n && isTerminator(c[end + 1]))
                ++end;
            while (end + 1 < n && isClosing(c[end + 1]))
                ++end;
            // A sentence end needs whitespace or the end of the paragraph after it, which keeps
            // "3.5" in one piece.
            if (end + 1 < n && !isWhitespaceCharacter(c[end + 1])) {
                i = end + 1;
                continue;
            }
            if (c[i] == QLatin1String(".") && isAbbreviationBefore(c, i)) {
                i = end + 1;
                continue;
            }
            flush(start, end + 1);
            start = end + 1;
            i = end + 1;
        }
        // Text left without a terminator, such as a heading, still becomes a sentence.
        flush(start, n);
    }
    return sentences;
}

// A chunk closes once it reaches the target, so the target is a lower bound for all but the last
// chunk and the pieces of long sentences. With target 10, sentences of 6, 6 and 4 clusters give
// chunks of 13 and 4. `maximum` limits single sentences and not packed chunks: 9 clusters waiting
// plus a sentence of 20 make 30.
QStringList ReadAloudScript::chunks(const QStringList &sentences, qsizetype target, qsizetype maximum,
                                    std::optional<qsizetype> firstTarget)
{
    const qsizetype first = firstTarget.value_or(target);
    QStringList result;
    QString current;
    for (const QString &sentence : sentences) {
        if (graphemeCount(sentence) > maximum) {
            // The waiting text goes out first, or the pieces of the long sentence would overtake
            // it.
            if (!current.isEmpty()) {
                result.append(current);
                current.clear();
            }
            QString piece;
            for (const QString &word : sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (piece.isEmpty())
                    piece = word;
                else if (graphemeCount(piece) + 1 + graphemeCount(word) > maximum) {
                    result.append(piece);
                    piece = word;
                } else
                    piece += QLatin1Char(' ') + word;
            }
            if (!piece.isEmpty())
                result.append(piece);
            continue;
        }
        current = current.isEmpty() ? sentence : current + QLatin1Char(' ') + sentence;
        // `firstTarget` applies while the result is empty, so pieces of a long opening sentence
        // use up the first place too.
        if (graphemeCount(current) >= (result.isEmpty() ? first : target)) {
            result.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

std::optional<ReadAloudScript::Range> ReadAloudScript::wordRange(const QString &text, double fraction)
{
    // `clamp` would let NaN through, and converting it to an integer is undefined.
    if (std::isnan(fraction))
        return std::nullopt;
    const QStringList c = graphemeClusters(text);
    const qsizetype n = c.size();
    qsizetype found = -1;
    for (qsizetype i = 0; i < n && found < 0; ++i) {
        if (!isWhitespaceCharacter(c[i]))
            found = i;
    }
    // Past this point the text holds at least one word, so `n - 1` is a valid index and the
    // backward search below must find something.
    if (found < 0)
        return std::nullopt;
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    // For "Hi there you" and 0.5, 11 × 0.5 = 5.5 rounds to index 6, inside "there"; the result is
    // offset 3, length 5.
    qsizetype position = std::clamp<qsizetype>(qsizetype(std::round(double(n - 1) * clamped)), 0, n - 1);
    // On whitespace the next word is taken; in trailing whitespace there is none, so the search
    // goes back to the last word.
    if (isWhitespaceCharacter(c[position])) {
        qsizetype forward = position;
        while (forward < n && isWhitespaceCharacter(c[forward]))
            ++forward;
        if (forward < n) {
            position = forward;
        } else {
            while (position > 0 && isWhitespaceCharacter(c[position]))
                --position;
        }
    }
    qsizetype start = position;
    while (start > 0 && !isWhitespaceCharacter(c[start - 1]))
        --start;
    qsizetype end = position;
    while (end < n && !isWhitespaceCharacter(c[end]))
        ++end;
    // Turns cluster indexes into `QString` units: in "👍 ok" the word "ok" starts at cluster 2 but
    // at offset 3, as the emoji takes two units.
    qsizetype offset = 0;
    for (qsizetype i = 0; i < start; ++i)
        offset += c[i].size();
    qsizetype length = 0;
    for (qsizetype i = start; i < end; ++i)
        length += c[i].size();
    return Range{offset, length};
}

QString ReadAloudScript::joinLines(const QStringList &texts)
{
    return texts.join(QLatin1Char('\n'));
}

} // namespace quorvel
