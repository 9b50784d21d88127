#pragma once

#include "boards/BoardDecoding.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace quorvel {

// One theme inside an area; `projectId` is absent for a theme of no project.
struct ThemeAreaMember
{
    QString themeId;
    QString themeName;
    std::optional<QString> themeEmoji;
    std::optional<QString> projectId;
    QString projectName;
    std::optional<QString> projectColor;
    qint64 entryCount = 0;

    static ThemeAreaMember fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const ThemeAreaMember &, const ThemeAreaMember &) = default;
};

size_t qHash(const ThemeAreaMember &member, size_t seed = 0) noexcept;

// An area that groups themes across projects.
struct ThemeArea
{
    QString id;
    QString name;
    std::optional<QString> emoji;
    std::optional<QString> color;
    std::optional<QString> summary;
    bool isUserEdited = false;
    qint64 entryCount = 0;
    qint64 openTaskCount = 0;
    qint64 overdueTaskCount = 0;
    qint64 projectCount = 0;
    std::optional<QDateTime> lastActivity;
    QList<ThemeAreaMember> members;

    static ThemeArea fromJson(const Json &json, const JsonOptions &options = {});

    bool spansProjects() const { return projectCount > 1; }
    // The project name of the first member of each distinct project (members of no project count as
    // one project), in member order.
    QStringList projectNames() const;

    friend bool operator==(const ThemeArea &, const ThemeArea &) = default;
};

size_t qHash(const ThemeArea &area, size_t seed = 0) noexcept;

// Every area of the user, with counts of the themes in none and in all.
struct ThemeAreaBoard
{
    QList<ThemeArea> areas;
    qint64 ungroupedThemeCount = 0;
    qint64 themeCount = 0;
    std::optional<QDateTime> computedAt;

    static const ThemeAreaBoard &empty();
    static ThemeAreaBoard fromJson(const Json &json, const JsonOptions &options = {});

    bool isEmpty() const { return areas.isEmpty(); }

    friend bool operator==(const ThemeAreaBoard &, const ThemeAreaBoard &) = default;
};

size_t qHash(const ThemeAreaBoard &board, size_t seed = 0) noexcept;

} // namespace quorvel
