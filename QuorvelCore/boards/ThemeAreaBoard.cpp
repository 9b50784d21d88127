/*
 * Decodes the areas that group themes across projects, and lists the projects behind an area. The
 * board holds its areas, and an area its members, as nested lists. The counts are read from the
 * JSON and not derived from those lists, so projectCount, on which spansProjects() rests, need not
 * match the length of projectNames().
 */
#include "boards/ThemeAreaBoard.h"

#include <QtCore/QSet>

namespace quorvel {

ThemeAreaMember ThemeAreaMember::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    ThemeAreaMember member;
    member.themeId = reader.required<QString>("themeId");
    member.themeName = reader.required<QString>("themeName");
    member.themeEmoji = reader.optional<QString>("themeEmoji");
    member.projectId = reader.optional<QString>("projectId");
    member.projectName = reader.required<QString>("projectName");
    member.projectColor = reader.optional<QString>("projectColor");
    member.entryCount = reader.required<qint64>("entryCount");
    return member;
}

// Covers the same fields as operator==; a field hashed but not compared would let equal members
// hash apart.
size_t qHash(const ThemeAreaMember &member, size_t seed) noexcept
{
    seed = qHashMulti(seed, member.themeId, member.themeName);
    seed = qHashOptional(member.themeEmoji, seed);
    seed = qHashOptional(member.projectId, seed);
    seed = qHashMulti(seed, member.projectName);
    seed = qHashOptional(member.projectColor, seed);
    return qHashMulti(seed, member.entryCount);
}

ThemeArea ThemeArea::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    ThemeArea area;
    area.id = reader.required<QString>("id");
    area.name = reader.required<QString>("name");
    area.emoji = reader.optional<QString>("emoji");
    area.color = reader.optional<QString>("color");
    area.summary = reader.optional<QString>("summary");
    area.isUserEdited = reader.required<bool>("isUserEdited");
    area.entryCount = reader.required<qint64>("entryCount");
    area.openTaskCount = reader.required<qint64>("openTaskCount");
    area.overdueTaskCount = reader.required<qint64>("overdueTaskCount");
    area.projectCount = reader.required<qint64>("projectCount");
    area.lastActivity = reader.optional<QDateTime>("lastActivity");
    area.members = reader.required<QList<ThemeAreaMember>>("members");
    return area;
}

// Members p1 "Home", p1 "House", none "Loose" and p2 "Home" give Home, Loose, Home: ids are
// compared, not names, so the first name of a project wins and two projects may share one.
QStringList ThemeArea::projectNames() const
{
    // The set only answers whether a project was seen; the list carries the order, which a QSet
    // would lose.
    QSet<QString> seen;
    QStringList names;
    for (const ThemeAreaMember &member : members) {
        // The same text that HomeBoardProject::id() gives a row without a project.
        const QString key = member.projectId.value_or(QStringLiteral("unfiled"));
        if (seen.contains(key))
            continue;
        seen.insert(key);
        names.append(member.projectName);
    }
    return names;
}

size_t qHash(const ThemeArea &area, size_t seed) noexcept
{
    seed = qHashMulti(seed, area.id, area.name);
    seed = qHashOptional(area.emoji, seed);
    seed = qHashOptional(area.color, seed);
    seed = qHashOptional(area.summary, seed);
    seed = qHashMulti(seed, area.isUserEdited, area.entryCount, area.openTaskCount, area.overdueTaskCount,
                      area.projectCount);
    seed = qHashOptional(area.lastActivity, seed);
    return qHashMulti(seed, area.members);
}

const ThemeAreaBoard &ThemeAreaBoard::empty()
{
    // Created on the first call and shared after that; callers get a const reference, not a copy.
    static const ThemeAreaBoard board;
    return board;
}

ThemeAreaBoard ThemeAreaBoard::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    ThemeAreaBoard board;
    board.areas = reader.required<QList<ThemeArea>>("areas");
    // Required like the list itself: a board with no areas still has to send both counts.
    board.ungroupedThemeCount = reader.required<qint64>("ungroupedThemeCount");
    board.themeCount = reader.required<qint64>("themeCount");
    board.computedAt = reader.optional<QDateTime>("computedAt");
    return board;
}

size_t qHash(const ThemeAreaBoard &board, size_t seed) noexcept
{
    seed = qHashMulti(seed, board.areas, board.ungroupedThemeCount, board.themeCount);
    return qHashOptional(board.computedAt, seed);
}

} // namespace quorvel
