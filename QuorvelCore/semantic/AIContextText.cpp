// The user-context block of AI prompts and its day labels.

#include "semantic/AIContextBuilder.h"

#include "notes/NoteDisplay.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QLocale>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Fixes the number of decimals, so 0.8 is written as 0.80 and 0.876 as 0.88.
QString contextTwoDecimals(double value)
{
    return QString::asprintf("%.2f", value);
}

} // namespace

// Compares calendar days, not elapsed hours: an entry from 23:50 read at 00:10 is already
// "Yesterday". Both instants are moved to the same zone before their dates are taken, otherwise
// the label could be a day off near midnight.
QString AIContextBuilder::relativeDayLabel(const QDateTime &date) const
{
    const QTimeZone zone = DateCoding::zoneNamed(m_calendar.zoneId);
    const QDate day = date.toTimeZone(zone).date();
    const QDate today = m_clock.now().toTimeZone(zone).date();
    if (day == today)
        return u"Today"_s;
    if (day == today.addDays(-1))
        return u"Yesterday"_s;
    const QString locale = localeId();
    // The locale's own week: both days fall after the same first day of the week.
    const int firstDay = int(QLocale(locale).firstDayOfWeek());
    // Steps back to the first day of the week that holds the date. With Sunday first (7), a
    // Wednesday (3) gives (3 - 7 + 7) % 7 = 3 days back. The added 7 keeps the left side from
    // going negative, where % would give a negative remainder.
    const auto weekStart = [firstDay](const QDate &of) { return of.addDays(-((of.dayOfWeek() - firstDay + 7) % 7)); };
    const QString pattern = weekStart(day) == weekStart(today) ? u"EEEE"_s : u"MMM d"_s;
    return DateCoding::CldrDateFormat(pattern, locale, m_calendar.zoneId).format(date);
}

// Sections with an empty list are left out together with their heading, while "Patterns &
// Insights" and "Current Stats" are written for every context. Each section adds its own trailing
// blank line, so one can be removed or moved without upsetting the spacing of its neighbours.
QString AIContextBuilder::formatContext(const AIContext &context) const
{
    QStringList lines{u"=== USER CONTEXT ==="_s, QString()};

    if (!context.recentEntries.isEmpty()) {
        lines.append(u"Recent Activity (Last "_s + QString::number(context.recentEntries.size()) + u" entries):"_s);
        // Writes out the first seven entries in the order the list holds them; a shorter list is
        // written whole.
        for (const JournalEntry &entry : context.recentEntries.mid(0, 7)) {
            QString text;
            if (entry.aiSummary) {
                text = *entry.aiSummary;
            } else {
                // Only raw text is cleaned and cut; a summary goes in at full length. Counting
                // graphemes keeps an emoji or accented letter in one piece: a text of 100 stays as
                // it is, one of 101 loses its last and gains the dots.
                text = cleanAIText(entry.rawContent);
                if (graphemeCount(text) > 100)
                    text = graphemePrefix(text, 100) + u"..."_s;
            }
            lines.append(u"- "_s + relativeDayLabel(entry.timestamp) + u": \""_s + text + u'"');
        }
        lines.append(QString());
    }

    if (!context.similarEntries.isEmpty()) {
        lines.append(u"Similar Past Thoughts:"_s);
        for (const SimilarEntry &entry : context.similarEntries) {
            const QString text = entry.aiSummary.value_or(graphemePrefix(entry.rawContent, 100));
            lines.append(u"- "_s + relativeDayLabel(entry.timestamp) + u": \""_s + text + u"\" (similarity: "_s
                         + contextTwoDecimals(entry.similarity) + u')');
        }
        lines.append(QString());
    }

    if (!context.relevantDocuments.isEmpty()) {
        lines.append(u"Relevant Knowledge from Imported Documents:"_s);
        for (const SimilarDocumentChunk &chunk : context.relevantDocuments) {
            lines.append(u"- From \""_s + chunk.fileName + u"\" (relevance: "_s + contextTwoDecimals(chunk.similarity)
                         + u"):"_s);
            lines.append(u"  \""_s + graphemePrefix(chunk.content, 300) + u"...\""_s);
        }
        lines.append(QString());
    }

    lines.append(u"Patterns & Insights:"_s);
    // Only themes and working style are taken from the memory; the figures below come from
    // currentStats, not from the statistics stored with the memory.
    if (context.memoryCache) {
        if (!context.memoryCache->recurringThemes.isEmpty())
            lines.append(u"- Recurring themes: "_s + context.memoryCache->recurringThemes.join(u", "_s));
        if (context.memoryCache->preferredWorkingStyle)
            lines.append(u"- Working style: "_s + *context.memoryCache->preferredWorkingStyle);
    }
    const TaskCompletionStats &stats = context.currentStats;
    lines.append(u"- Task completion rate: "_s + QString::number(stats.completionRate()) + u'%');
    if (stats.bestPerformanceDay)
        lines.append(u"- Best productivity day: "_s + *stats.bestPerformanceDay);

    lines.append(QString());
    lines.append(u"Current Stats:"_s);
    lines.append(u"- Total tasks created: "_s + QString::number(stats.totalTasksCreated));
    lines.append(u"- Total completed: "_s + QString::number(stats.totalTasksCompleted));
    // An average of 0 is what the statistics hold when no completed task has a completion time, so
    // the line is dropped instead of claiming 0.0 hours.
    if (stats.averageCompletionTimeHours > 0)
        lines.append(u"- Average completion time: "_s + QString::asprintf("%.1f", stats.averageCompletionTimeHours)
                     + u" hours"_s);
    lines.append(QString());

    if (!context.projects.isEmpty()) {
        lines.append(u"Available Projects (for matching journal entries):"_s);
        for (const Project &project : context.projects) {
            // The id is shown in upper case and the note below asks for exactly this text back, so
            // code that matches a reply must expect that form.
            QString line = u"- ID: "_s + upperText(project.id) + u" | Name: "_s + project.name;
            if (project.description && !project.description->isEmpty())
                line += u" | Description: "_s + *project.description;
            if (!project.keywords.isEmpty())
                line += u" | Keywords: "_s + project.keywords.join(u", "_s);
            if (project.goal && !project.goal->isEmpty())
                line += u" | Goal: "_s + *project.goal;
            lines.append(line);
        }
        lines.append(u"Note: Use the exact project ID (UUID) when suggesting a match. If no good match, return null "
                     u"for suggestedProjectId."_s);
        lines.append(QString());
    }

    lines.append(u"=== END CONTEXT ==="_s);
    return lines.join(u'\n');
}

} // namespace quorvel
