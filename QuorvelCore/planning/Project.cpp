/*
 * Converts projects between the projects table's row, whose times are text, the in-memory Project
 * with real dates, and Project's own camelCase JSON. An incoming row passes through
 * ProjectDB::fromJson and then Project::initFromDB; an outgoing one through
 * ProjectDB::initFromProject and then ProjectDB::toJson. The remaining methods derive display
 * values and deadline or activity checks, which take the current time as an argument, so their
 * results depend on the caller's clock.
 */
#include "planning/Project.h"

#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/PostgresTimestamp.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QRandomGenerator>

#include <unicode/uchar.h>

#include <algorithm>

namespace quorvel {

std::optional<QString> Project::emojiText(QStringView text)
{
    const QString trimmed = trimmedWhitespaceAndNewlines(text);
    // Many emoji lie outside the 16-bit range and take two QChars, so the text is tested by whole
    // code points.
    for (const char32_t scalar : trimmed.toUcs4()) {
        if (u_hasBinaryProperty(UChar32(scalar), UCHAR_EMOJI_PRESENTATION)
            || (u_hasBinaryProperty(UChar32(scalar), UCHAR_EMOJI) && scalar > 0x238C))
            return trimmed;
    }
    return std::nullopt;
}

QString Project::randomColor(const RandomIndex &randomIndex)
{
    const int bound = int(colorPalette.size());
    const int index = randomIndex ? randomIndex(bound) : int(QRandomGenerator::global()->bounded(bound));
    // The clamp keeps a caller's randomIndex from reaching outside the palette: with ten colours,
    // 10 becomes 9 and -1 becomes 0.
    return QString::fromUtf16(colorPalette[std::size_t(std::clamp(index, 0, bound - 1))]);
}

Project Project::initFromDB(const ProjectDB &row, const Clock &clock)
{
    Project project;
    project.id = row.id;
    project.userId = upperText(row.user_id);
    project.name = row.name;
    project.description = row.description;
    project.goal = row.goal;
    // Unlike the creation and change times, an unreadable deadline gets no substitute: the project
    // then simply has none, and cannot appear soon or overdue because of a made-up date.
    if (row.deadline)
        project.deadline = parseServerTimestamp(*row.deadline);
    project.keywords = row.keywords;
    project.color = row.color;
    project.emoji = row.emoji;
    project.isHidden = row.is_hidden;
    // Every form the backend writes (microseconds, "+00:00", a space and "+00") keeps its time.
    const QDateTime now = clock.now();
    // One reading of the clock serves both fallbacks, so a row with two unreadable times gets
    // equal ones.
    project.createdAt = parseServerTimestamp(row.created_at).value_or(now);
    project.updatedAt = parseServerTimestamp(row.updated_at).value_or(now);
    return project;
}

std::optional<QString> Project::formattedDeadline(const QLocale &locale, const QString &zoneId) const
{
    if (!deadline)
        return std::nullopt;
    return DateCoding::CldrDateFormat::mediumDate(DateCoding::CldrDateFormat::localeId(locale), zoneId)
        .format(*deadline);
}

bool Project::isDeadlineSoon(const QDateTime &now, const QString &zoneId) const
{
    if (!deadline)
        return false;
    // A deadline two hours ago counts as 0 days, so it is soon here and overdue in isOverdue at
    // once; a caller showing one state has to choose which test goes first.
    const qint64 days = DateCoding::wholeDaysBetween(now, *deadline, zoneId);
    return days >= 0 && days <= 7;
}

bool Project::isOverdue(const QDateTime &now) const
{
    // The comparison is strict: a deadline equal to now is not overdue yet.
    return deadline && *deadline < now;
}

Json Project::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("userId", userId).set("name", name);
    writer.setOptional("description", description).setOptional("goal", goal).setOptional("deadline", deadline);
    writer.set("keywords", keywords).set("color", color).set("emoji", emoji).set("isHidden", isHidden);
    writer.set("createdAt", createdAt).set("updatedAt", updatedAt);
    return writer.take();
}

// The keys have to stay the same as in toJson, or a project written there can no longer be read
// back.
Project Project::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    Project project;
    project.id = reader.required<QUuid>("id");
    project.userId = reader.required<QString>("userId");
    project.name = reader.required<QString>("name");
    project.description = reader.optional<QString>("description");
    project.goal = reader.optional<QString>("goal");
    project.deadline = reader.optional<QDateTime>("deadline");
    project.keywords = reader.required<QStringList>("keywords");
    project.color = reader.required<QString>("color");
    project.emoji = reader.required<QString>("emoji");
    project.isHidden = reader.required<bool>("isHidden");
    project.createdAt = reader.required<QDateTime>("createdAt");
    project.updatedAt = reader.required<QDateTime>("updatedAt");
    return project;
}

int ProjectStats::completionPercentage() const
{
    // Guards the division below against a zero total.
    if (totalTasks <= 0)
        return 0;
    // The division is done in double, as integers would give 0 for any unfinished project. 2 of 3
    // gives 66, and 199 of 200 gives 99 rather than a rounded 100.
    return int(double(completedTasks) / double(totalTasks) * 100);
}

bool ProjectStats::isRecentlyActive(const QDateTime &now, const QString &zoneId) const
{
    if (!lastActivityDate)
        return false;
    // Counts from the activity to now, the reverse of isDeadlineSoon, so an older activity gives a
    // larger number. Six days and 23 hours is 6 and recent; exactly seven days is not.
    return DateCoding::wholeDaysBetween(*lastActivityDate, now, zoneId) < 7;
}

std::optional<ProjectDB> ProjectDB::initFromProject(const Project &project)
{
    const std::optional<QUuid> owner = parseUuidText(project.userId);
    if (!owner)
        return std::nullopt;
    ProjectDB row;
    row.id = project.id;
    row.user_id = *owner;
    row.name = project.name;
    row.description = project.description;
    row.goal = project.goal;
    // The row holds its times as text, so they are formatted here and toJson passes the strings on
    // unchanged.
    if (project.deadline)
        row.deadline = DateCoding::formatInternetDateTime(*project.deadline);
    row.keywords = project.keywords;
    row.color = project.color;
    row.emoji = project.emoji;
    row.is_hidden = project.isHidden;
    row.created_at = DateCoding::formatInternetDateTime(project.createdAt);
    row.updated_at = DateCoding::formatInternetDateTime(project.updatedAt);
    return row;
}

Json ProjectDB::toJson(const JsonOptions &) const
{
    // The caller's options are ignored: ids go out in upper case whatever is passed, the form
    // fetchProjects filters by.
    JsonWriter writer(JsonOptions{&DateStrategy::internetDateTime(), UuidCase::upper});
    writer.set("id", id).set("user_id", user_id).set("name", name);
    writer.setOptional("description", description).setOptional("goal", goal).setOptional("deadline", deadline);
    writer.set("keywords", keywords).set("color", color).set("emoji", emoji).set("is_hidden", is_hidden);
    writer.set("created_at", created_at).set("updated_at", updated_at);
    return writer.take();
}

ProjectDB ProjectDB::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    ProjectDB row;
    row.id = reader.required<QUuid>("id");
    row.user_id = reader.required<QUuid>("user_id");
    row.name = reader.required<QString>("name");
    row.description = reader.optional<QString>("description");
    row.goal = reader.optional<QString>("goal");
    row.deadline = reader.optional<QString>("deadline");
    // These fallbacks repeat the member initialisers of ProjectDB. The assignments overwrite
    // those, so a changed default has to be changed in both places.
    row.keywords = reader.tolerant<QStringList>("keywords").value_or(QStringList{});
    row.color = reader.tolerant<QString>("color").value_or(QStringLiteral("#FF69B4"));
    row.emoji = reader.tolerant<QString>("emoji").value_or(QStringLiteral("📁"));
    row.is_hidden = reader.tolerant<bool>("is_hidden").value_or(false);
    row.created_at = reader.required<QString>("created_at");
    row.updated_at = reader.required<QString>("updated_at");
    return row;
}

} // namespace quorvel
