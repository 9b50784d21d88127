/*
 * Builds the readable companion of an export as a list of lines that are joined at the end, an
 * empty string standing for a blank line. renderMarkdown first indexes project names by project id
 * and tasks by note id, then passes both tables to appendEntry, so that each note finds its
 * project and tasks by lookup instead of a scan. Absent fields are skipped or replaced by a
 * placeholder.
 */
#include "export/ExportDocument.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString separator = u" \u00B7 "_s;

QString projectName(const ProjectRow &project)
{
    // Only a missing name gets the placeholder; an empty one is kept as it is.
    return project.name.value_or(u"Untitled project"_s);
}

// The emoji and the name with one space between; an empty emoji still counts, so the label then starts
// with the space.
QString projectLabel(const ProjectRow &project)
{
    if (project.emoji)
        return *project.emoji + u' ' + projectName(project);
    return projectName(project);
}

QString taskLine(const TaskRow &task)
{
    // A finished task "Call" scheduled for 2024-05-01 reads "- [x] Call (2024-05-01)". A missing
    // completion flag counts as open.
    QString line = u"- ["_s + (task.isCompleted.value_or(false) ? u"x"_s : u" "_s) + u"] "_s
                   + task.title.value_or(QString());
    if (task.scheduledDate)
        line += u" ("_s + *task.scheduledDate + u')';
    if (task.remindAt)
        line += u" \u00B7 reminder "_s + *task.remindAt;
    return line;
}

// Gives false for an empty text too, so the caller needs no separate test for that.
bool holdsMoreThanWhitespace(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return true;
    }
    return false;
}

void appendEntry(QStringList &lines, const EntryRow &entry, const QHash<QUuid, QString> &projectNames,
                 const QHash<QUuid, QList<const TaskRow *>> &tasksByEntry)
{
    const QString title = entry.title && !entry.title->isEmpty() ? *entry.title : u"Untitled"_s;
    // The note's own timestamp wins over its creation time; with neither, the heading ends after
    // the separator.
    const QString date = entry.timestamp.value_or(entry.createdAt.value_or(QString()));
    lines.append(u"### "_s + title + separator + date);

    QStringList details;
    if (entry.sourceType)
        details.append(u"Source: "_s + *entry.sourceType);
    if (entry.projectId) {
        // A project id that is not in the table adds no detail, so the note is still written in
        // full.
        const auto name = projectNames.constFind(*entry.projectId);
        if (name != projectNames.cend())
            details.append(u"Project: "_s + *name);
    }
    if (entry.tags && !entry.tags->isEmpty())
        details.append(u"Tags: "_s + entry.tags->join(u", "_s));
    if (entry.sourceUrl && !entry.sourceUrl->isEmpty())
        details.append(u"Link: "_s + *entry.sourceUrl);
    // The details share one italic line, such as "_Source: voice · Tags: a, b_". With none, the
    // underscores are left out too.
    if (!details.isEmpty()) {
        lines.append(u'_' + details.join(separator) + u'_');
        lines.append(QString());
    }

    const bool hasSummary = entry.aiSummary && !entry.aiSummary->isEmpty();
    if (hasSummary) {
        lines.append(*entry.aiSummary);
        lines.append(QString());
    }
    // A text equal to the summary is not repeated. The comparison also holds when the summary is
    // absent, since a present value never equals an empty optional. The blank lines around the
    // text let Markdown be rendered inside the HTML element.
    if (entry.rawContent && !entry.rawContent->isEmpty() && entry.rawContent != entry.aiSummary) {
        lines.append(u"<details><summary>Transcript / original text</summary>"_s);
        lines.append(QString());
        lines.append(*entry.rawContent);
        lines.append(QString());
        lines.append(u"</details>"_s);
        lines.append(QString());
    }
    if (entry.handoffBrief && holdsMoreThanWhitespace(*entry.handoffBrief)) {
        lines.append(u"<details><summary>Hand-off brief</summary>"_s);
        lines.append(QString());
        lines.append(*entry.handoffBrief);
        lines.append(QString());
        lines.append(u"</details>"_s);
        lines.append(QString());
    }
    // Only notes with at least one task have a key in the table, so this heading never stands over
    // an empty list.
    const auto tasks = tasksByEntry.constFind(entry.id);
    if (tasks != tasksByEntry.cend()) {
        lines.append(u"Tasks:"_s);
        for (const TaskRow *task : *tasks)
            lines.append(taskLine(*task));
        lines.append(QString());
    }
}

} // namespace

QString renderMarkdown(const ExportDocument &document)
{
    QStringList lines;
    // An estimate that spares reallocations, not a limit: 10 notes and 5 tasks reserve 8 + 60 + 5
    // = 73 lines.
    lines.reserve(8 + document.entries.size() * 6 + document.tasks.size());
    lines.append(u"# Tuvo Cortivane export"_s);
    lines.append(QString());
    lines.append(u"Exported "_s + document.exportedAt + u". "_s + QString::number(document.entries.size())
                 + u" entries, "_s + QString::number(document.tasks.size()) + u" tasks, "_s
                 + QString::number(document.projects.size())
                 + u" projects. The JSON file next to this one carries every field."_s);
    lines.append(QString());

    if (!document.projects.isEmpty()) {
        lines.append(u"## Projects"_s);
        lines.append(QString());
        for (const ProjectRow &project : document.projects) {
            QString line = u"- **"_s + projectLabel(project) + u"**"_s;
            if (project.description)
                line += u" \u2014 "_s + *project.description;
            lines.append(line);
        }
        lines.append(QString());
    }

    // A project id read twice (a row that moved between pages) keeps its first name.
    QHash<QUuid, QString> projectNames;
    for (const ProjectRow &project : document.projects) {
        if (!projectNames.contains(project.id))
            projectNames.insert(project.id, projectName(project));
    }
    // Holds pointers into document.tasks, which stay valid because the document is not changed
    // while rendering. Each note's tasks keep the order in which they were read.
    QHash<QUuid, QList<const TaskRow *>> tasksByEntry;
    for (const TaskRow &task : document.tasks) {
        if (task.entryId)
            tasksByEntry[*task.entryId].append(&task);
    }

    // Unlike the projects and standalone tasks, this section has its heading even when there is
    // nothing to list.
    lines.append(u"## Entries"_s);
    lines.append(QString());
    // The notes were read oldest first with undated ones last, so walking back gives undated ones first,
    // then newest to oldest.
    for (auto entry = document.entries.crbegin(); entry != document.entries.crend(); ++entry)
        appendEntry(lines, *entry, projectNames, tasksByEntry);

    // The heading waits for the first task without a note, so no empty section appears when there
    // is none.
    bool hasStandalone = false;
    for (const TaskRow &task : document.tasks) {
        if (task.entryId)
            continue;
        if (!hasStandalone) {
            lines.append(u"## Standalone tasks"_s);
            lines.append(QString());
            hasStandalone = true;
        }
        lines.append(taskLine(task));
    }
    // The empty last line makes the joined text end in a line feed.
    if (hasStandalone)
        lines.append(QString());

    return lines.join(u'\n');
}

} // namespace quorvel
