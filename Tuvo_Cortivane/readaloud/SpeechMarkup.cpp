/*
 * Builds SSML from plain text and measures text in graphemes. Mark names and the unit's length
 * come from the same list of grapheme starts, so a mark's number divided by the count gives how
 * far into the unit it lies. Word boundaries are found in the raw text, which is escaped
 * afterwards piece by piece, so escaping never shifts an offset.
 */
#include "SpeechMarkup.h"

#include <QtCore/QList>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>

namespace quorvel {

namespace {

// UTF-16 positions where graphemes start, plus the end.
QList<qsizetype> speechGraphemeStarts(const QString &text)
{
    QList<qsizetype> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = (finder.toStart(), finder.position()); at >= 0; at = finder.toNextBoundary())
        starts.append(at);
    return starts;
}

QString speechEscaped(QStringView text)
{
    return text.toString().toHtmlEscaped();
}

} // namespace

int graphemeCount(const QString &text)
{
    const auto starts = speechGraphemeStarts(text);
    return starts.isEmpty() ? 0 : static_cast<int>(starts.size() - 1);
}

MarkedSpeech markedSpeech(const QString &unit, int fromGrapheme)
{
    const auto graphemes = speechGraphemeStarts(unit);
    MarkedSpeech result;
    result.graphemes = graphemes.isEmpty() ? 0 : static_cast<int>(graphemes.size() - 1);
    const int first = std::clamp(fromGrapheme, 0, result.graphemes);
    const qsizetype begin = graphemes.isEmpty() ? 0 : graphemes.at(first);

    QString body;
    qsizetype copied = begin;
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, unit);
    for (qsizetype at = (words.toStart(), words.position()); at >= 0; at = words.toNextBoundary()) {
        if (at < begin || at >= unit.size() || !(words.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
            continue;
        // Turns a UTF-16 position into a grapheme index. With a two-unit emoji, a space and "ok",
        // the word starts at position 3 but gets mark 2.
        const auto grapheme = std::lower_bound(graphemes.begin(), graphemes.end(), at) - graphemes.begin();
        body += speechEscaped(QStringView(unit).mid(copied, at - copied));
        body += QStringLiteral("<mark name=\"%1\"/>").arg(grapheme);
        copied = at;
    }
    // Takes the rest after the last mark, or the whole remainder when no word starts there.
    body += speechEscaped(QStringView(unit).mid(copied));
    result.ssml = QStringLiteral("<speak>") + body + QStringLiteral("<break time=\"100ms\"/></speak>");
    return result;
}

QString plainSpeech(const QString &text)
{
    return QStringLiteral("<speak>") + speechEscaped(text) + QStringLiteral("</speak>");
}

} // namespace quorvel
