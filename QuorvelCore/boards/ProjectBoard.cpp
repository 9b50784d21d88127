/*
 * Decodes a project board, with its header, themes, notes, tasks and links, and answers queries on
 * it. The lists are flat and refer to each other by id; entriesByTheme() and the open-task queries
 * join them afresh on each call, scanning a whole list and returning copies, so the board itself
 * is not changed by them.
 */
#include "boards/ProjectBoard.h"

#include "support/TextRules.h"

#include <algorithm>

namespace quorvel {

BoardProjectInfo BoardProjectInfo::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    BoardProjectInfo info;
    info.id = reader.optional<QString>("id");
    info.name = reader.required<QString>("name");
    info.emoji = reader.optional<QString>("emoji");
    info.color = reader.optional<QString>("color");
    info.description = reader.optional<QString>("description");
    return info;
}

size_t qHash(const BoardProjectInfo &info, size_t seed) noexcept
{
    seed = qHashOptional(info.id, seed);
    seed = qHashMulti(seed, info.name);
    seed = qHashOptional(info.emoji, seed);
    seed = qHashOptional(info.color, seed);
    return qHashOptional(info.description, seed);
}

BoardTask BoardTask::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    BoardTask task;
    task.id = reader.required<QString>("id");
    task.title = reader.required<QString>("title");
    task.isCompleted = reader.required<bool>("isCompleted");
    task.priority = reader.optional<QString>("priority");
    task.scheduledDate = reader.optional<QDateTime>("scheduledDate");
    task.entryId = reader.optional<QString>("entryId");
    task.themeId = reader.optional<QString>("themeId");
    return task;
}

size_t qHash(const BoardTask &task, size_t seed) noexcept
{
    seed = qHashMulti(seed, task.id, task.title, task.isCompleted);
    seed = qHashOptional(task.priority, seed);
    seed = qHashOptional(task.scheduledDate, seed);
    seed = qHashOptional(task.entryId, seed);
    return qHashOptional(task.themeId, seed);
}

BoardLink BoardLink::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    // Positional, so the reads follow the field order; sourceId and targetId are both strings, and
    // a swap would silently reverse the link.
    return BoardLink{reader.required<QString>("sourceId"), reader.required<QString>("targetId"),
                     reader.required<double>("cosine")};
}

size_t qHash(const BoardLink &link, size_t seed) noexcept
{
    return qHashMulti(seed, link.sourceId, link.targetId, link.cosine);
}

const ProjectBoard &ProjectBoard::empty()
{
    // One shared instance; each field keeps its default, so isEmpty() holds.
    static const ProjectBoard board;
    return board;
}

ProjectBoard ProjectBoard::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    ProjectBoard board;
    board.project = reader.required<BoardProjectInfo>("project");
    board.themes = reader.required<QList<BoardTheme>>("themes");
    board.entries = reader.required<QList<BoardEntry>>("entries");
    board.tasks = reader.required<QList<BoardTask>>("tasks");
    board.links = reader.required<QList<BoardLink>>("links");
    board.computedAt = reader.optional<QDateTime>("computedAt");
    return board;
}

size_t qHash(const ProjectBoard &board, size_t seed) noexcept
{
    seed = qHashMulti(seed, board.project, board.themes, board.entries, board.tasks, board.links);
    return qHashOptional(board.computedAt, seed);
}

// Groups the entries, orders the themes, then pairs the two. For themes B (sortOrder 2), Z (1) and
// A (2), the order is Z, A, B.
QList<BoardSection> ProjectBoard::entriesByTheme() const
{
    // Entries are appended in board order, so each group keeps it; the hash has no order of its
    // own, which is why the themes are sorted separately.
    QHash<QString, QList<BoardEntry>> filed;
    QList<BoardEntry> unfiled;
    for (const BoardEntry &entry : entries) {
        if (entry.themeId)
            filed[*entry.themeId].append(entry);
        else
            unfiled.append(entry);
    }

    // Sorts a copy, as the method is const and themes keeps the backend's order.
    QList<BoardTheme> ordered = themes;
    std::stable_sort(ordered.begin(), ordered.end(), [](const BoardTheme &a, const BoardTheme &b) {
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        return compareCanonical(a.name, b.name) < 0;
    });

    QList<BoardSection> sections = pairThemesWithEntries(ordered, filed);
    // Added after the sort, so it comes last whatever the sort orders are.
    if (!unfiled.isEmpty())
        sections.append(BoardSection{std::nullopt, unfiled});
    return sections;
}

QList<BoardTask> ProjectBoard::openTasksForEntry(const QString &entryId) const
{
    QList<BoardTask> open;
    for (const BoardTask &task : tasks) {
        // The presence test must come before the dereference, since reading an empty optional is
        // undefined.
        if (!task.isCompleted && task.entryId && *task.entryId == entryId)
            open.append(task);
    }
    return open;
}

QList<BoardTask> ProjectBoard::openStandaloneTasks() const
{
    QList<BoardTask> open;
    for (const BoardTask &task : tasks) {
        // Only the absence of entryId counts: a task that names a note not on this board is not
        // listed here.
        if (!task.isCompleted && !task.entryId)
            open.append(task);
    }
    return open;
}

} // namespace quorvel
