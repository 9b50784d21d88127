/*
 * Builds the one English sentence that describes an assistant action. text() prefers the action's
 * own summary, then chooses by status; the proposal and outcome wordings both come from
 * kindSentence(), which switches on the kind. Titles are looked up in tasksById before the
 * action's own JSON, and days and clock times are counted from now in zoneId, so now has to be set
 * before a sentence with a date is asked for. The methods are const and keep nothing between
 * calls.
 */
#include "assistant/Phrasing.h"

#include "support/DateCoding.h"
#include "support/PostgresTimestamp.h"
#include "support/TextRules.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The fallback wording stays outside the curly quotes, so it cannot be taken for a task that is
// really called that.
QString quoted(const std::optional<QString> &title)
{
    return title ? u"\u201C"_s + *title + u"\u201D"_s : u"a task"_s;
}

QString bare(const std::optional<QString> &title)
{
    return title.value_or(u"a task"_s);
}

// Brings its own leading space, so a missing wording leaves no gap: "Reminder at 9:00 AM: Call" or
// just "Reminder: Call".
QString spaced(const std::optional<QString> &wording)
{
    return wording ? u" "_s + *wording : QString();
}

QString formattedWith(const QString &skeleton, const QDateTime &date, const QLocale &locale, const QString &zoneId)
{
    return DateCoding::CldrDateFormat::fromTemplate(skeleton, DateCoding::CldrDateFormat::localeId(locale), zoneId)
        .format(date);
}

// The first character in lower case (Unicode default mapping, no locale rules), the rest unchanged.
QString withLowerFirst(const QString &text)
{
    const QString first = graphemePrefix(text, 1);
    // Skips the size of the whole first grapheme rather than one UTF-16 unit, so a character made
    // of several units is not split.
    return lowerCased(first) + text.mid(first.size());
}

} // namespace

QString Phrasing::text(const TuvoAction &action) const
{
    // A summary of nothing but whitespace trims to empty and counts as no summary.
    const QString summary = trimmedWhitespaceAndNewlines(action.summary.value_or(QString()));
    if (!summary.isEmpty())
        return summary;
    switch (action.status) {
    case TuvoActionStatus::proposed: return proposalText(action);
    // Reuses the proposal wording: "Add “Milk” to Actions" becomes "Couldn't add “Milk” to
    // Actions".
    case TuvoActionStatus::failed: return u"Couldn't "_s + withLowerFirst(proposalText(action));
    case TuvoActionStatus::missed: return missedText(action);
    case TuvoActionStatus::skipped:
        if (action.isAmbiguous())
            return ambiguousText(action);
        return outcomeText(action);
    case TuvoActionStatus::running:
    case TuvoActionStatus::done:
    case TuvoActionStatus::undoing:
    case TuvoActionStatus::undone:
    case TuvoActionStatus::unknown: return outcomeText(action);
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new status is not handled.
    return outcomeText(action);
}

QString Phrasing::proposalText(const TuvoAction &action) const
{
    return kindSentence(action, true);
}

QString Phrasing::outcomeText(const TuvoAction &action) const
{
    return kindSentence(action, false);
}

// The proposal ("Add …") and outcome ("Added …") sentences differ only in their leading words.
QString Phrasing::kindSentence(const TuvoAction &action, bool proposed) const
{
    const std::optional<QString> title = taskTitle(action);
    switch (action.kind) {
    case TuvoActionKind::taskCreate: return (proposed ? u"Add "_s : u"Added "_s) + quoted(title) + u" to Actions"_s;
    case TuvoActionKind::taskComplete: return (proposed ? u"Mark "_s : u"Marked "_s) + quoted(title) + u" done"_s;
    case TuvoActionKind::taskReschedule: {
        // Without a readable date the sentence stops after the title: "Moved “Milk”".
        const std::optional<QString> day = dateText(action);
        return (proposed ? u"Move "_s : u"Moved "_s) + quoted(title) + (day ? u" to "_s + *day : QString());
    }
    case TuvoActionKind::taskRemind:
        return (proposed ? u"Remind you"_s : u"Reminder"_s) + spaced(reminderText(action)) + u": "_s + bare(title);
    case TuvoActionKind::handoffAI:
        if (proposed)
            return u"Write a brief for your AI"_s;
        return u"Brief ready for your AI"_s + (title ? u": "_s + *title : QString());
    case TuvoActionKind::unknown: return {};
    }
    return {};
}

QString Phrasing::ambiguousText(const TuvoAction &action) const
{
    bool aboutTime = false;
    if (action.payload) {
        const auto reason = action.payload->find("reason");
        // The type is checked before get(), so a reason that is not a text simply selects the
        // question about the task.
        aboutTime = reason != action.payload->end() && reason->is_string() && reason->get<std::string>() == "when";
    }
    const QString base = aboutTime ? u"Couldn't tell when you meant"_s : u"Couldn't tell which task you meant"_s;
    const QString quote = trimmedWhitespaceAndNewlines(action.triggerQuote.value_or(QString()));
    if (quote.isEmpty())
        return base;
    return base + u": \u201C"_s + quote + u"\u201D"_s;
}

QString Phrasing::missedText(const TuvoAction &action) const
{
    // Only reminders have a wording of their own for a miss; other kinds read as an outcome.
    if (action.kind != TuvoActionKind::taskRemind)
        return outcomeText(action);
    return u"Missed reminder"_s + spaced(reminderText(action)) + u": "_s + bare(taskTitle(action));
}

std::optional<QString> Phrasing::taskTitle(const TuvoAction &action) const
{
    if (const std::optional<QUuid> taskId = action.taskId()) {
        const auto task = tasksById.constFind(*taskId);
        // A known task with an empty title does not end the search; the action's own title is
        // tried next.
        if (task != tasksById.cend() && !task->title.isEmpty())
            return task->title;
    }
    std::optional<QString> title = action.payloadString(u"title"_s);
    if (title && !title->isEmpty())
        return title;
    return std::nullopt;
}

std::optional<QString> Phrasing::dateText(const TuvoAction &action) const
{
    const std::optional<QString> scheduled = action.payloadString(u"scheduled_date"_s);
    if (!scheduled)
        return std::nullopt;
    // Read in the same zone in which dayOffset() counts days; another zone could shift the result
    // by a day.
    const DateCoding::CldrDateFormat dayFormat(u"yyyy-MM-dd"_s, u"en_US_POSIX"_s, zoneId);
    // The first ten characters are the yyyy-MM-dd part, so a longer text with a time after the
    // date is read by its day alone.
    const std::optional<QDateTime> day = dayFormat.parse(graphemePrefix(*scheduled, 10));
    if (!day)
        return std::nullopt;
    switch (dayOffset(*day)) {
    case 0: return u"today"_s;
    case 1: return u"tomorrow"_s;
    default: return dayName(*day);
    }
}

std::optional<QString> Phrasing::reminderText(const TuvoAction &action) const
{
    const std::optional<QDateTime> time = parseServerTimestamp(action.payloadString(u"remind_at"_s));
    if (!time) {
        // The label is used only when remind_at is missing or unreadable, and goes in as it
        // stands, without a day.
        if (const std::optional<QString> label = action.payloadString(u"label"_s))
            return u"at "_s + *label;
        return std::nullopt;
    }
    QString clock = formattedWith(u"jmm"_s, *time, locale, zoneId);
    // Locale data may put a narrow no-break space (U+202F) before AM or PM; the sentence gets an
    // ordinary space instead.
    clock.replace(QChar(0x202F), QLatin1Char(' '));
    switch (dayOffset(*time)) {
    case 0: return u"at "_s + clock;
    case 1: return u"tomorrow at "_s + clock;
    default: return u"on "_s + dayName(*time) + u" at "_s + clock;
    }
}

qint64 Phrasing::dayOffset(const QDateTime &date) const
{
    // Counts calendar days, not spans of 24 hours: from 23:50 to 00:10 the next day is 1, though
    // only 20 minutes pass. Past days are negative.
    return DateCoding::dayIn(now, zoneId).daysTo(DateCoding::dayIn(date, zoneId));
}

QString Phrasing::dayName(const QDateTime &date) const
{
    const qint64 offset = dayOffset(date);
    // Six days is the limit because the seventh has today's weekday name again. Past days fall
    // outside the range too and get the month and day.
    const bool thisWeek = offset >= 2 && offset <= 6;
    return formattedWith(thisWeek ? u"EEEE"_s : u"MMMd"_s, date, locale, zoneId);
}

} // namespace quorvel
