/*
 * Turns a chat answer into a note. savedNote removes an outer fence, lifts out a title heading,
 * arranges the remaining text in level-2 sections, adds the sources and then takes the title from
 * the first candidate that gives one. The steps share one list of lines and change it as they go,
 * so later steps see it without the title heading and with other headings already demoted. Text
 * limits count graphemes, so a cut does not split a combined character.
 */
#include "assistant/DodorAnswerFormatting.h"

#include "notes/MarkdownInline.h"
#include "support/DateCoding.h"
#include "support/IcuRegex.h"
#include "support/TextRules.h"

using namespace Qt::StringLiterals;

namespace quorvel::DodorAnswerFormatting {

namespace {

const QString answerFence = u"```"_s;

bool isWhitespaceChar(QChar c)
{
    return isWhitespaceOrNewline(c.unicode());
}

QString trimWhitespace(QStringView text)
{
    return trimmedWhitespaceAndNewlines(text);
}

// Whitespace runs become single spaces, then the inline markers go.
QString plainInline(QStringView text)
{
    // Whitespace is collapsed before the markers are parsed, so a bold span broken over two lines
    // is read as one line. Removing markers can leave spaces at the ends, hence the trim.
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (isWhitespaceChar(c)) {
            if (!piece.isEmpty())
                pieces.append(std::exchange(piece, {}));
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return trimWhitespace(MarkdownInline::attributedInlineMarkdown(pieces.join(u' ')).plainText());
}

// Each UTF-16 unit has to be punctuation, so an emoji made of surrogates is not trimmed.
bool isTrimmablePunctuationOrSpace(QStringView character)
{
    if (isWhitespaceCharacter(character))
        return true;
    for (const QChar c : character) {
        if (!c.isPunct())
            return false;
    }
    return !character.isEmpty();
}

// Up to 80 graphemes stay as they are. Longer text is cut to 79 and then back to its last
// whitespace, so that no word is left half finished. If that whitespace is at index 70, 70
// characters remain and the ellipsis makes 71. Text without whitespace keeps all 79.
QString shortenedTitle(const QString &text)
{
    if (graphemeCount(text) < 81)
        return text;
    QStringList characters = graphemeClusters(text).mid(0, 79);
    for (qsizetype i = characters.size() - 1; i >= 0; --i) {
        if (isWhitespaceCharacter(characters.at(i))) {
            characters = characters.mid(0, i);
            break;
        }
    }
    // Edge punctuation goes only from a shortened title, so the ellipsis does not follow a comma
    // or a full stop.
    while (!characters.isEmpty() && isTrimmablePunctuationOrSpace(characters.first()))
        characters.removeFirst();
    while (!characters.isEmpty() && isTrimmablePunctuationOrSpace(characters.last()))
        characters.removeLast();
    return characters.join(QString()) + u"…"_s;
}

bool isFenceLine(const QString &line)
{
    return trimmedSpacesAndTabs(line).startsWith(answerFence);
}

// Meant for trimmed lines. Requiring whitespace right after the first `#` keeps `## x` out, and a
// lone `#` is no heading either.
const IcuRegex &levelOneHeading()
{
    static const IcuRegex regex(u"^#\\s+"_s);
    return regex;
}

const IcuRegex &sectionHeading()
{
    static const IcuRegex regex(u"^#{2,6}\\s+"_s);
    return regex;
}

const IcuRegex &sourcesHeading()
{
    static const IcuRegex regex(u"^##\\s+sources\\s*$"_s, RegexOption::caseInsensitive);
    return regex;
}

QString unfencedAnswer(const QString &answer)
{
    const QString trimmed = trimWhitespace(answer);
    // More than 6 graphemes are needed so that the opening and closing fences cannot share
    // backticks. The first line is dropped whole, along with a language name: "```md\nHi\n```" has
    // 12 characters and its break at 5, so 3 are taken from index 6 and trimmed to "Hi".
    if (trimmed.startsWith(answerFence) && trimmed.endsWith(answerFence) && graphemeCount(trimmed) > 6
        && trimmed.contains(u'\n')) {
        const qsizetype firstBreak = trimmed.indexOf(u'\n');
        const QString inner = trimmed.mid(firstBreak + 1, trimmed.size() - 3 - (firstBreak + 1));
        // Another fence inside means that the outer two may belong to separate code blocks, so the
        // text is left whole.
        if (!inner.contains(answerFence))
            return trimWhitespace(inner);
    }
    return trimmed;
}

QString sourceLine(const DodorChatSource &source, const QLocale &locale, const QTimeZone &zone)
{
    QString name = plainInline(source.title);
    if (name.isEmpty())
        name = u"Untitled note"_s;
    if (!source.timestamp)
        return u"- **"_s + name + u"**"_s;
    const DateCoding::CldrDateFormat format =
        DateCoding::CldrDateFormat::mediumDate(DateCoding::CldrDateFormat::localeId(locale), QString::fromUtf8(zone.id()));
    return u"- **"_s + name + u"** ("_s + format.format(*source.timestamp) + u")"_s;
}

// A phrase brings its own leading space, so an empty one leaves the sentence around it intact.
QString scopePhrase(const NoteScope &scope)
{
    switch (scope.kind) {
    case NoteScope::Kind::project: {
        const QString name = plainInline(scope.projectName);
        return name.isEmpty() ? QString() : u" in "_s + name;
    }
    case NoteScope::Kind::pinnedNotes:
        if (scope.pinnedCount <= 0)
            return {};
        return u" about "_s + QString::number(scope.pinnedCount) + u" selected note"_s
             + (scope.pinnedCount == 1 ? QString() : u"s"_s);
    case NoteScope::Kind::everything:
        return {};
    }
    return {};
}

qsizetype wordCount(const QString &text)
{
    qsizetype words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = isWhitespaceChar(c);
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

} // namespace

SavedNote savedNote(const QString &answer, const std::optional<QString> &question, const QList<DodorChatSource> &sources,
                    const NoteScope &scope, const QLocale &locale, const QTimeZone &zone)
{
    QString prepared = unfencedAnswer(answer);
    prepared.replace(u"\r\n"_s, u"\n"_s);
    QStringList lines = prepared.split(u'\n');

    // A level-1 heading on the first non-blank line is the title.
    std::optional<QString> titleCandidate;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString trimmed = trimmedSpacesAndTabs(lines.at(i));
        if (trimmed.isEmpty())
            continue;
        if (const std::optional<RegexMatch> match = levelOneHeading().firstMatch(trimmed); match && match->start == 0) {
            titleCandidate = plainInline(QStringView(trimmed).sliced(match->length));
            // The heading goes together with the blank lines above it, so the summary does not
            // repeat the title. The break below ends the loop before the shortened list is indexed
            // again.
            lines.remove(0, i + 1);
        }
        break;
    }

    // Further level-1 headings become level 2; fenced code is left alone.
    qsizetype firstSection = -1;
    bool inFence = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isFenceLine(lines.at(i))) {
            inFence = !inFence;
            continue;
        }
        if (inFence)
            continue;
        const QString trimmed = trimmedSpacesAndTabs(lines.at(i));
        // `# Costs` becomes `## Costs`. This comes before the section test, so a demoted heading
        // can itself open the first section; using the trimmed text also removes an indent that
        // would make that test fail.
        if (levelOneHeading().firstMatch(trimmed).has_value())
            lines[i] = u"#"_s + trimmed;
        if (firstSection < 0 && lines.at(i).startsWith(u"## "))
            firstSection = i;
    }

    // Splits at the first level-2 heading; deeper ones do not count. The text above it goes under
    // "Overview" when sections follow and under "Answer" when it is all there is.
    const QString intro = trimWhitespace((firstSection < 0 ? lines : lines.mid(0, firstSection)).join(u'\n'));
    const QString rest = firstSection < 0 ? QString() : trimWhitespace(lines.mid(firstSection).join(u'\n'));
    QStringList parts;
    if (!rest.isEmpty()) {
        if (!intro.isEmpty())
            parts.append(u"## Overview\n"_s + intro);
        parts.append(rest);
    } else if (!intro.isEmpty()) {
        parts.append(u"## Answer\n"_s + intro);
    }

    QList<DodorChatSource> unique;
    QSet<QUuid> seen;
    // The first source with a given id wins, and the order of the list is kept.
    for (const DodorChatSource &source : sources) {
        if (!seen.contains(source.id)) {
            seen.insert(source.id);
            unique.append(source);
        }
    }
    // A Sources heading already in the answer suppresses the added list. `### Sources` does not
    // count, but `# Sources` below the title does, having been demoted above.
    const bool hasOwnSourcesHeading = std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return sourcesHeading().firstMatch(trimmedSpacesAndTabs(line)).has_value();
    });
    if (!unique.isEmpty() && !hasOwnSourcesHeading) {
        QStringList sourceLines;
        for (const DodorChatSource &source : std::as_const(unique))
            sourceLines.append(sourceLine(source, locale, zone));
        parts.append(u"## Sources\n"_s + sourceLines.join(u'\n'));
    }

    SavedNote note;
    note.summaryMarkdown = parts.join(u"\n\n"_s);

    std::optional<QString> plainQuestion;
    if (question) {
        if (QString text = plainInline(*question); !text.isEmpty())
            plainQuestion = text;
    }

    std::optional<QString> title;
    if (titleCandidate && !titleCandidate->isEmpty())
        title = titleCandidate;
    // A question needs at least 3 words and 12 graphemes to come this early: "Why is that?" just
    // passes, while "And then?" is held back until the section headings and the summary have given
    // no title.
    if (!title && plainQuestion && wordCount(*plainQuestion) > 2 && graphemeCount(*plainQuestion) > 11)
        title = plainQuestion;
    if (!title) {
        // The earlier walk may have ended inside an unclosed fence, so the flag has to start
        // afresh.
        inFence = false;
        for (const QString &line : std::as_const(lines)) {
            if (isFenceLine(line)) {
                inFence = !inFence;
                continue;
            }
            if (inFence)
                continue;
            const QString trimmed = trimmedSpacesAndTabs(line);
            const std::optional<RegexMatch> match = sectionHeading().firstMatch(trimmed);
            if (!match)
                continue;
            const QString heading = plainInline(QStringView(trimmed).sliced(match->length));
            if (!heading.isEmpty() && heading.compare(u"Sources", Qt::CaseInsensitive) != 0) {
                title = heading;
                break;
            }
        }
    }
    // Needs the finished summary. With an empty answer, no usable question and one undated source
    // called "Trip", the summary's only list item makes the title "Trip".
    if (!title)
        title = stripMarkers(note.summaryMarkdown);
    if (!title)
        title = plainQuestion;
    note.title = shortenedTitle(title.value_or(u"Tuvo answer"_s));

    const QString phrase = scopePhrase(scope);
    // Two selected notes and a question give "**Asked Tuvo about 2 selected notes:** What
    // changed?"; with neither scope phrase nor question it is "Saved from Ask Tuvo."
    note.bodyMarkdown = plainQuestion ? u"**Asked Tuvo"_s + phrase + u":** "_s + *plainQuestion
                                      : u"Saved from Ask Tuvo"_s + phrase + u"."_s;
    return note;
}

// Picks one headline from Markdown text: it remembers the first list item, paragraph and heading
// outside fences, prefers them in that order, and keeps the first sentence of the choice. Returns
// nothing when no line has any text left.
std::optional<QString> stripMarkers(const QString &text)
{
    // The group repeats, so stacked markers go in one match: "> - 1. Call back" becomes "Call
    // back". Each marker needs whitespace after it, which leaves `**bold**` alone.
    static const IcuRegex markers(u"^(?:(?:#{1,6}|>|[-*•–—+]|\\d+[.)])\\s+)+"_s);
    static const IcuRegex listItem(u"^(?:[-*•–—+]\\s+|\\d+[.)]\\s+)"_s);
    static const IcuRegex heading(u"^#{1,6}\\s+"_s);
    static const IcuRegex newlines(u"[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"_s);

    std::optional<QString> firstList;
    std::optional<QString> firstParagraph;
    std::optional<QString> firstHeading;
    bool inFence = false;
    // A CR LF pair turns into two breaks; the empty line between them is skipped below.
    const QString normalised = newlines.replaceAll(text, u"\n");
    for (const QString &line : normalised.split(u'\n')) {
        if (isFenceLine(line)) {
            inFence = !inFence;
            continue;
        }
        if (inFence)
            continue;
        const QString trimmed = trimmedSpacesAndTabs(line);
        if (trimmed.isEmpty())
            continue;
        QString cleaned = trimmed;
        if (const std::optional<RegexMatch> match = markers.firstMatch(trimmed); match && match->start == 0)
            cleaned = trimmed.mid(match->length);
        cleaned = plainInline(cleaned);
        if (cleaned.isEmpty())
            continue;
        // The kind is judged on `trimmed`, since `cleaned` has lost its markers. A quoted list
        // item starts with `>` and so counts as a paragraph, while a line that begins and ends
        // with `**` ranks as a heading.
        if (listItem.firstMatch(trimmed)) {
            if (!firstList)
                firstList = cleaned;
        } else if (heading.firstMatch(trimmed) || (trimmed.startsWith(u"**") && trimmed.endsWith(u"**"))) {
            if (!firstHeading)
                firstHeading = cleaned;
        } else if (!firstParagraph) {
            firstParagraph = cleaned;
        }
    }
    std::optional<QString> choice = firstList ? firstList : firstParagraph ? firstParagraph : firstHeading;
    if (!choice)
        return std::nullopt;
    QString headline = *choice;
    // A mark ends the sentence only before whitespace or at the end of the text, and is dropped:
    // "Version 2.5 is out. More follows" gives "Version 2.5 is out".
    for (qsizetype i = 0; i < headline.size(); ++i) {
        const QChar c = headline.at(i);
        if ((c == u'.' || c == u'!' || c == u'?') && (i + 1 == headline.size() || isWhitespaceChar(headline.at(i + 1)))) {
            headline.truncate(i);
            break;
        }
    }
    headline = trimWhitespace(headline);
    // A line made of a single mark, such as "?", is empty by now.
    if (headline.isEmpty())
        return std::nullopt;
    // 100 graphemes still fit; from 101 on, 97 and three dots make 100. savedNote then applies its
    // own, shorter limit.
    if (graphemeCount(headline) >= 101)
        headline = graphemePrefix(headline, 97) + u"..."_s;
    return headline;
}

} // namespace quorvel::DodorAnswerFormatting
