/*
 * Turns a note into the strings, counts and flags that screens show. The functions read the note
 * and never change it; what they keep between calls is constant tables and compiled patterns.
 * Titles take the longest path: displayTitle tries the stored title, a recording label and a lone
 * link's host before it falls back on derivedTitle, and titleLine picks the line of text that the
 * last two work on. Lengths and cuts go by grapheme cluster, so a cut does not split a character
 * made of several code units.
 */
#include "notes/NoteDisplay.h"

#include "notes/EntryFailure.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/IcuRegex.h"
#include "support/TextRules.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>

#include <algorithm>

namespace quorvel {

namespace {

// Splits at every newline character and keeps the non-empty lines.
QStringList nonEmptyLines(QStringView text)
{
    QStringList lines;
    QString current;
    // Walking code points instead of QChars keeps both halves of a surrogate pair together when
    // they are appended again.
    for (const char32_t codePoint : text.toUcs4()) {
        if (isNewline(codePoint)) {
            // Newlines in a row add nothing: "a\n\nb" gives two lines, not three.
            if (!current.isEmpty())
                lines.append(current);
            current.clear();
        } else {
            current.append(QString::fromUcs4(&codePoint, 1));
        }
    }
    // Text that does not end in a newline still holds its last line here.
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

// Works on the first grapheme cluster, so a letter followed by combining marks is upper-cased as
// one unit.
QString firstUpperCased(const QString &text)
{
    // The call to first() below needs at least one cluster.
    if (text.isEmpty())
        return text;
    const QStringList clusters = graphemeClusters(text);
    return upperCased(clusters.first()) + graphemeDropPrefix(text, 1);
}

// Strips spaces and joining punctuation from both ends, so that a title cut after "Buy bread,"
// does not end in a comma followed by an ellipsis. Text made only of such characters becomes
// empty.
QString trimmedTitleCut(const QString &text)
{
    static const QString cutCharacters = QStringLiteral(" ,;:-\u2014");
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && cutCharacters.contains(text.at(start)))
        ++start;
    while (end > start && cutCharacters.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool startsLink(QStringView text)
{
    return text.startsWith(u"https://", Qt::CaseInsensitive) || text.startsWith(u"http://", Qt::CaseInsensitive)
        || text.startsWith(u"www.", Qt::CaseInsensitive);
}

// Where a link starting at `at` ends: the next whitespace.
qsizetype linkEnd(const QString &line, qsizetype at)
{
    while (at < line.size() && !line.at(at).isSpace())
        ++at;
    return at;
}

// The first ".", "!" or "?" outside a link, or -1: "https://www.example.com" holds no sentence end.
qsizetype sentenceEndOutsideLinks(const QString &line)
{
    for (qsizetype at = 0; at < line.size(); ++at) {
        // A link is looked for only at the start of the line, after whitespace or after "(". In
        // the middle of a word its letters are scanned like other text.
        const bool wordStart = at == 0 || line.at(at - 1).isSpace() || line.at(at - 1) == u'(';
        if (wordStart && startsLink(QStringView(line).mid(at))) {
            at = linkEnd(line, at) - 1;
            continue;
        }
        const QChar c = line.at(at);
        if (c == u'.' || c == u'!' || c == u'?')
            return at;
    }
    return -1;
}

// The first non-empty line, trimmed, without its heading signs.
QString titleLine(QStringView text)
{
    QString line;
    // A line of spaces passes nonEmptyLines but is empty once trimmed, so the search goes on. If
    // no line has content, the result is empty.
    for (const QString &candidate : nonEmptyLines(text)) {
        line = trimmedWhitespace(candidate);
        if (!line.isEmpty())
            break;
    }
    // No space is needed after the signs: "## Plan" gives "Plan" and "#plan" gives "plan". A line
    // of signs alone gives an empty title line, even when more text follows.
    qsizetype hashes = 0;
    while (hashes < line.size() && line.at(hashes) == u'#')
        ++hashes;
    return trimmedWhitespace(QStringView(line).mid(hashes));
}

bool isFailed(const JournalEntry &entry)
{
    return entry.processingStatus == ProcessingStatus::failed;
}

} // namespace

bool isInProgress(ProcessingStatus status)
{
    return status == ProcessingStatus::pending || status == ProcessingStatus::processing;
}

QString displayText(ProcessingStatus status)
{
    switch (status) {
    case ProcessingStatus::pending:
        return QStringLiteral("Preparing...");
    case ProcessingStatus::processing:
        return QStringLiteral("Processing...");
    case ProcessingStatus::completed:
        return QString();
    case ProcessingStatus::failed:
        return QStringLiteral("Processing failed");
    }
    // Reached by a status value that no case handles.
    return QString();
}

// The order of the branches matters: the recording check comes before those that read the text,
// because placeholder content would otherwise become the title.
QString displayTitle(const JournalEntry &entry)
{
    QString base;
    // Only an absent or zero-length title falls through; one made of spaces is used as it stands.
    if (entry.title && !entry.title->isEmpty()) {
        base = *entry.title;
    } else if (isRecordedAudio(entry) && hasPlaceholderContent(entry)) {
        base = entry.sourceType == EntrySourceType::meeting ? QStringLiteral("Meeting recording")
                                                            : QStringLiteral("Voice note");
    } else if (std::optional<QString> host = linkOnlyTitle(entry.rawContent)) {
        // A host name keeps its own case: "instagram.com", not "Instagram.com".
        return *host;
    } else {
        base = derivedTitle(entry.rawContent, displayTitleLimit);
    }
    return firstUpperCased(base);
}

// Tries the fixed phrase, a link's host, the first sentence, the shortened line and the whole
// line, in that order, and returns the first that fits.
QString derivedTitle(QStringView text, qsizetype limit)
{
    QString line = titleLine(text);
    if (line.isEmpty())
        return QStringLiteral("Journal Entry");
    if (std::optional<QString> host = linkOnlyTitle(line))
        return *host;

    const qsizetype sentenceEnd = sentenceEndOutsideLinks(line);
    if (sentenceEnd >= 0) {
        // The closing mark is left out: "Is it done? Yes" gives "Is it done".
        const QString sentence = trimmedWhitespace(QStringView(line).first(sentenceEnd));
        const qsizetype length = graphemeCount(sentence);
        // The lower bound stops abbreviations from becoming titles. "Dr. Lee called about lunch"
        // has its first mark after "Dr", 2 characters, so the line as a whole is used. Later marks
        // are not tried.
        if (length >= 8 && length <= limit)
            return sentence;
    }

    if (graphemeCount(line) > limit) {
        QString cut = graphemePrefix(line, limit);
        // With a limit of 13, "Buy bread, milk and eggs" is first cut to "Buy bread, mi", then at
        // the last space to "Buy bread,", and ends as "Buy bread" plus the ellipsis. The ellipsis
        // is not counted in the limit.
        const qsizetype lastSpace = cut.lastIndexOf(u' ');
        // A single long word has no space to cut at and stays cut at the limit.
        if (lastSpace >= 0)
            cut.truncate(lastSpace);
        return trimmedTitleCut(cut) + QStringLiteral("\u2026");
    }
    // Short lines whose sentence was under 8 characters arrive here: "Go on." loses its full stop,
    // while "Go on!" keeps its mark.
    if (line.endsWith(u'.'))
        line.chop(1);
    return line;
}

std::optional<QString> linkOnlyTitle(QStringView text)
{
    const QString line = titleLine(text);
    if (line.isEmpty() || !startsLink(line) || linkEnd(line, 0) != line.size())
        return std::nullopt;
    const bool hasScheme = line.contains(u"://");
    const QUrl url(hasScheme ? line : QStringLiteral("https://") + line, QUrl::TolerantMode);
    QString host = url.host();
    if (!url.isValid() || host.isEmpty())
        return std::nullopt;
    if (host.startsWith(u"www.", Qt::CaseInsensitive))
        host.remove(0, 4);
    return host.isEmpty() ? std::nullopt : std::optional<QString>(host);
}

QString contentPreview(const JournalEntry &entry)
{
    // Cleaning comes before measuring, so removed tags do not use up the preview's characters.
    const QString cleaned = cleanAIText(entry.rawContent);
    if (graphemeCount(cleaned) > contentPreviewLimit)
        return graphemePrefix(cleaned, contentPreviewLimit) + QStringLiteral("...");
    return cleaned;
}

QString cleanAIText(QStringView text)
{
    // The optional whitespace before the tag goes with it, so a tag between two words leaves one
    // space, not two.
    static const IcuRegex taskTag(QStringLiteral("\\s?<!--task:[0-9a-zA-Z\\-]+-->"));
    static const IcuRegex mentionLink(
        QStringLiteral("\\[@([^\\]]+)\\]\\(quorvel://(?:project|entry)/[0-9a-fA-F-]+\\)"));
    QString result = text.toString();
    // A pattern that did not compile is skipped, and the text passes on with its tags still in it.
    if (taskTag.isValid())
        result = taskTag.replaceAll(result, u"");
    // $1 is the text between "[@" and "]", so a mention labelled "Garden" becomes "@Garden". Links
    // to anything but a project or an entry keep their form.
    if (mentionLink.isValid())
        result = mentionLink.replaceAll(result, u"@$1");
    return trimmedWhitespaceAndNewlines(result);
}

QString dayTimeLabel(const QDateTime &moment, const Clock &clock, const QLocale &locale, const QString &zoneId)
{
    const QString localeId = DateCoding::CldrDateFormat::localeId(locale);
    const QDate day = DateCoding::dayIn(moment, zoneId);
    // Both days are taken in the same zone, so the label changes at that zone's midnight: a note
    // from 23:30 reads "Yesterday" at 00:10.
    const QDate today = DateCoding::dayIn(clock.now(), zoneId);
    if (day == today)
        return QStringLiteral("Today, ")
               + DateCoding::CldrDateFormat(QStringLiteral("h:mm a"), localeId, zoneId).format(moment);
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday, ")
               + DateCoding::CldrDateFormat(QStringLiteral("h:mm a"), localeId, zoneId).format(moment);
    // Later days come here as well as older ones, and the label carries no year.
    return DateCoding::CldrDateFormat(QStringLiteral("MMM d, h:mm a"), localeId, zoneId).format(moment);
}

QString timestampLabel(const JournalEntry &entry, const Clock &clock, const QLocale &locale, const QString &zoneId)
{
    return dayTimeLabel(entry.timestamp, clock, locale, zoneId);
}

QStringList imagePaths(const JournalEntry &entry)
{
    QStringList paths;
    for (const EntryImageAttachment &image : entry.imageAttachments)
        paths.append(image.path);
    // The single source image counts only when there are no attachments. Trimming serves the test
    // alone; the path is passed on as stored.
    if (paths.isEmpty() && entry.sourceImageURL && !trimmedWhitespace(*entry.sourceImageURL).isEmpty())
        paths.append(*entry.sourceImageURL);
    return paths;
}

bool hasImages(const JournalEntry &entry)
{
    return !imagePaths(entry).isEmpty();
}

double taskCompletionRatio(const JournalEntry &entry)
{
    // Without tasks the division would be 0 by 0, which gives NaN.
    if (entry.generatedTasks.isEmpty())
        return 0.0;
    return double(completedTaskCount(entry)) / double(entry.generatedTasks.size());
}

qsizetype completedTaskCount(const JournalEntry &entry)
{
    return std::count_if(entry.generatedTasks.cbegin(), entry.generatedTasks.cend(),
                         [](const JournalTask &task) { return task.isCompleted; });
}

bool allTasksCompleted(const JournalEntry &entry)
{
    // The emptiness test is needed because 0 completed of 0 tasks would otherwise count as all
    // completed.
    return !entry.generatedTasks.isEmpty() && completedTaskCount(entry) == entry.generatedTasks.size();
}

qsizetype pendingTodoCount(const JournalEntry &entry)
{
    // Open tasks that were not added to the to-do list are left out, so this can be less than the
    // number of open tasks.
    return std::count_if(entry.generatedTasks.cbegin(), entry.generatedTasks.cend(),
                         [](const JournalTask &task) { return !task.isCompleted && task.addedToTodoList; });
}

bool hasConversation(const JournalEntry &entry)
{
    return !entry.conversationMessages.isEmpty();
}

qsizetype conversationCount(const JournalEntry &entry)
{
    return entry.conversationMessages.size();
}

QString combinedRawContent(const JournalEntry &entry)
{
    return entry.allRawContent.join(QStringLiteral("\n\n"));
}

bool isAudioUnusableFailure(const JournalEntry &entry)
{
    // The status is tested too, so an error left on a note that is no longer failed does not
    // count.
    return isFailed(entry) && entry.lastError && entry.lastError->stage == audioUnusableStage;
}

bool isRetryableFailure(const JournalEntry &entry)
{
    // A failed note with no recorded error counts as retryable.
    return isFailed(entry) && !isAudioUnusableFailure(entry);
}

// Groups values by key first and writes lines afterwards. "Tool: saw" and "Mood: calm" merged with
// "Tool: axe" and "Tool: saw" give "Tool: axe, saw" and then "Mood: calm", since "Mood" is not
// among the fixed keys.
QStringList mergedContextLines(const QStringList &first, const QStringList &second)
{
    static const QStringList fixedOrder = {
        QStringLiteral("Work type"), QStringLiteral("Project"), QStringLiteral("Event"),   QStringLiteral("Tool"),
        QStringLiteral("Platform"),  QStringLiteral("People"),  QStringLiteral("Meeting"), QStringLiteral("Client"),
    };
    QHash<QString, QSet<QString>> valuesByKey;
    for (const QStringList *list : {&first, &second}) {
        for (const QString &text : *list) {
            qsizetype start = 0;
            // Leading colons are passed over, so ":Tool: saw" has the key "Tool".
            while (start < text.size() && text.at(start) == u':')
                ++start;
            const qsizetype colon = text.indexOf(u':', start);
            // Lines without a separator, or with nothing after it, are dropped. Only the first
            // separator splits, so "Meeting: 10:30" keeps the value "10:30".
            if (colon < 0 || colon + 1 >= text.size())
                continue;
            const QString key = trimmedWhitespace(QStringView(text).sliced(start, colon - start));
            valuesByKey[key].insert(trimmedWhitespace(QStringView(text).sliced(colon + 1)));
        }
    }
    const auto ascending = [](const QString &a, const QString &b) { return compareCanonical(a, b) < 0; };
    const auto line = [&](const QString &key) {
        const QSet<QString> distinct = valuesByKey.value(key);
        QStringList values(distinct.cbegin(), distinct.cend());
        // QSet has no fixed iteration order; sorting makes the same input give the same line each
        // time.
        std::sort(values.begin(), values.end(), ascending);
        return key + QStringLiteral(": ") + values.join(QStringLiteral(", "));
    };

    QStringList lines;
    for (const QString &key : fixedOrder) {
        // Keys match with letter case, so "tool" is listed among the other keys.
        if (valuesByKey.contains(key))
            lines.append(line(key));
    }
    QStringList otherKeys;
    for (auto it = valuesByKey.cbegin(); it != valuesByKey.cend(); ++it) {
        if (!fixedOrder.contains(it.key()))
            otherKeys.append(it.key());
    }
    // These keys come out of a QHash in no fixed order, hence the sort.
    std::sort(otherKeys.begin(), otherKeys.end(), ascending);
    for (const QString &key : otherKeys)
        lines.append(line(key));
    return lines;
}

bool isTextWithoutSummary(const JournalEntry &entry)
{
    return entry.sourceType == EntrySourceType::text && (!entry.aiSummary || entry.aiSummary->isEmpty());
}

} // namespace quorvel
