#pragma once

#include "boards/BoardSections.h"

#include <QtCore/QList>

namespace quorvel {

// The header of a project board.
struct BoardProjectInfo
{
    std::optional<QString> id;
    QString name;
    std::optional<QString> emoji;
    std::optional<QString> color;
    std::optional<QString> description;

    static BoardProjectInfo fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const BoardProjectInfo &, const BoardProjectInfo &) = default;
};

size_t qHash(const BoardProjectInfo &info, size_t seed = 0) noexcept;

// One task on a project board; `entryId` is absent for a task of no note.
struct BoardTask
{
    QString id;
    QString title;
    bool isCompleted = false;
    std::optional<QString> priority;
    std::optional<QDateTime> scheduledDate;
    std::optional<QString> entryId;
    std::optional<QString> themeId;

    static BoardTask fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const BoardTask &, const BoardTask &) = default;
};

size_t qHash(const BoardTask &task, size_t seed = 0) noexcept;

// A similarity link between two notes of a board. Direction counts: a→b and b→a are two links.
struct BoardLink
{
    QString sourceId;
    QString targetId;
    double cosine = 0;

    // "<sourceId>-<targetId>"; two links of one pair with different cosines share it but are not equal.
    QString id() const { return sourceId + QLatin1Char('-') + targetId; }

    static BoardLink fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const BoardLink &, const BoardLink &) = default;
};

size_t qHash(const BoardLink &link, size_t seed = 0) noexcept;

// The board of one project (an area's board has the same shape): themes, notes, tasks and the links
// between its notes, each list in the backend's order.
struct ProjectBoard
{
    BoardProjectInfo project;
    QList<BoardTheme> themes;
    QList<BoardEntry> entries;
    QList<BoardTask> tasks;
    QList<BoardLink> links;
    std::optional<QDateTime> computedAt;

    // A nameless project with nothing on it.
    static const ProjectBoard &empty();
    static ProjectBoard fromJson(const Json &json, const JsonOptions &options = {});

    // The entries as sections under the themes (by sortOrder, then name in canonical code-point order,
    // else as given), then one section without a theme for the unthemed entries when there are any.
    QList<BoardSection> entriesByTheme() const;
    // Not completed tasks of that note, in board order.
    QList<BoardTask> openTasksForEntry(const QString &entryId) const;
    // Not completed tasks that belong to no note, in board order.
    QList<BoardTask> openStandaloneTasks() const;
    // No entries and no tasks; themes and links do not count.
    bool isEmpty() const { return entries.isEmpty() && tasks.isEmpty(); }

    friend bool operator==(const ProjectBoard &, const ProjectBoard &) = default;
};

size_t qHash(const ProjectBoard &board, size_t seed = 0) noexcept;

} // namespace quorvel
