#include "planning/Project.h"

#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

// The backend writes microseconds ("…T10:20:30.123456+00:00"): read that form as well as whole
// seconds, so stored times survive instead of turning into "now".
std::optional<QDateTime> readTimestamp(QStringView text)
{
    if (std::optional<QDateTime> date = DateCoding::parseInternetDateTimeWithFraction(text))
        return date;
    return DateCoding::parseInternetDateTime(text);
}

} // namespace

Project Project::initFromDB(const ProjectDB &row, const Clock &clock)
{
    Project project;
    project.id = row.id;
    project.userId = upperText(row.user_id);
    project.name = row.name;
    project.description = row.description;
    project.goal = row.goal;
    if (row.deadline)
        project.deadline = readTimestamp(*row.deadline);
    project.keywords = row.keywords;
    project.color = row.color;
    project.emoji = row.emoji;
    project.isHidden = row.is_hidden;
    const QDateTime now = clock.now();
    project.createdAt = readTimestamp(row.created_at).value_or(now);
    project.updatedAt = readTimestamp(row.updated_at).value_or(now);
    return project;
}

Json ProjectDB::toJson(const JsonOptions &) const
{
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
    row.keywords = reader.tolerant<QStringList>("keywords").value_or(QStringList{});
    row.color = reader.tolerant<QString>("color").value_or(QStringLiteral("#FF69B4"));
    row.emoji = reader.tolerant<QString>("emoji").value_or(QStringLiteral("📁"));
    row.is_hidden = reader.tolerant<bool>("is_hidden").value_or(false);
    row.created_at = reader.required<QString>("created_at");
    row.updated_at = reader.required<QString>("updated_at");
    return row;
}

} // namespace quorvel
