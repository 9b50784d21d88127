/*
 * Trims and measures a selection and rewrites the dashes in a text, working on grapheme clusters
 * so that a visible character is neither split nor counted twice. The edges that whitespaceEdges
 * returns are the white space that check trims away, while replaceDashes picks each replacement
 * from the characters on both sides of the dash. The functions share no mutable state and need no
 * order of calls.
 */
#include "ai/TextPolish.h"

#include "support/TextRules.h"

#include <QtCore/QStringList>

namespace quorvel::TextPolish {

namespace {

bool isDash(const QString &character)
{
    return character == QStringView(u"\u2013") || character == QStringView(u"\u2014") || character == QStringView(u"\u2015");
}

bool isSpaceOrTab(const QString &character)
{
    return character == QLatin1String(" ") || character == QLatin1String("\t");
}

// The cluster's first code point decides, so a digit followed by combining marks still counts as a
// number.
bool isNumeric(const QString &character)
{
    const QList<uint> scalars = character.toUcs4();
    return !scalars.isEmpty() && QChar::isNumber(char32_t(scalars.first()));
}

// The size test keeps front() off an empty string and rules out clusters of several UTF-16 units;
// the marks in the sets are one unit each.
bool isIn(const QString &character, QStringView set)
{
    return character.size() == 1 && set.contains(character.front());
}

const QStringView afterPunctuation = u",;:.!?";
const QStringView openingMarks = u"([\"'\u201C\u2018\u00AB";
const QStringView closingMarks = u",;:.!?)]\"'\u201D\u2019\u00BB";

QStringList trimmedClusters(const QString &text)
{
    QStringList clusters = graphemeClusters(text);
    qsizetype begin = 0;
    qsizetype end = clusters.size();
    while (begin < end && isWhitespaceCharacter(clusters[begin]))
        ++begin;
    while (end > begin && isWhitespaceCharacter(clusters[end - 1]))
        --end;
    return clusters.mid(begin, end - begin);
}

} // namespace

Check check(const QString &text)
{
    const QStringList clusters = trimmedClusters(text);
    if (clusters.isEmpty())
        return Check{Check::Kind::empty, {}, 0};
    // The limit is inclusive: 12000 clusters pass, 12001 do not.
    if (clusters.size() <= maxCharacters)
        return Check{Check::Kind::ok, clusters.join(QString()), clusters.size()};
    return Check{Check::Kind::tooLong, {}, clusters.size()};
}

WhitespaceEdges whitespaceEdges(const QString &text)
{
    const QStringList clusters = graphemeClusters(text);
    qsizetype lead = 0;
    while (lead < clusters.size() && isWhitespaceCharacter(clusters[lead]))
        ++lead;
    // This scan does not stop at lead, so for text of white space only both edges hold the whole
    // text.
    qsizetype trail = clusters.size();
    while (trail > 0 && isWhitespaceCharacter(clusters[trail - 1]))
        --trail;
    return WhitespaceEdges{clusters.mid(0, lead).join(QString()), clusters.mid(trail).join(QString())};
}

QString replaceDashes(const QString &text)
{
    if (!text.contains(QChar(0x2013)) && !text.contains(QChar(0x2014)) && !text.contains(QChar(0x2015)))
        return text;
    const QStringList clusters = graphemeClusters(text);
    QStringList result;
    qsizetype i = 0;
    while (i < clusters.size()) {
        if (!isDash(clusters[i])) {
            result.append(clusters[i++]);
            continue;
        }
        // A run of dashes is replaced as one, and the spaces after it are skipped because the
        // replacement brings its own.
        qsizetype k = i;
        while (k < clusters.size() && isDash(clusters[k]))
            ++k;
        bool spaceAfter = false;
        while (k < clusters.size() && isSpaceOrTab(clusters[k])) {
            ++k;
            spaceAfter = true;
        }
        const QString next = k < clusters.size() ? clusters[k] : QString();
        const bool lineEndsHere = next.isEmpty() || next == QLatin1String("\n");

        // The spaces before the dash are already in result; kept marks where they begin, so that a
        // bullet can keep them and the other cases can drop them.
        qsizetype kept = result.size();
        while (kept > 0 && isSpaceOrTab(result[kept - 1]))
            --kept;
        const qsizetype spacesBefore = result.size() - kept;
        const QString prev = kept > 0 ? result[kept - 1] : QString();

        if (prev.isEmpty() || prev == QLatin1String("\n")) {
            // A dash that opens a line is a list bullet; the indentation stays.
            result.append(lineEndsHere ? QStringLiteral("-") : QStringLiteral("- "));
        } else {
            // The order of the cases matters. "a – b" becomes "a, b" and "1990–2000" becomes
            // "1990-2000", but "1990 – 2000" has spaces and gets a comma. A dash at the end of a
            // line vanishes together with the spaces before it.
            result.erase(result.begin() + kept, result.end());
            if (lineEndsHere)
                ;
            else if (spacesBefore == 0 && !spaceAfter && isNumeric(prev) && isNumeric(next))
                result.append(QStringLiteral("-"));
            else if (isIn(prev, afterPunctuation))
                result.append(QStringLiteral(" "));
            else if (isIn(prev, openingMarks) || isIn(next, closingMarks))
                ;
            else
                result.append(QStringLiteral(", "));
        }
        i = k;
    }
    return result.join(QString());
}

} // namespace quorvel::TextPolish
