/*
 * Converts a folder row between JSON and ThemeSummary, and builds its label and hash.
 */
#include "folders/ThemeSummary.h"

#include <QtCore/QHashFunctions>

namespace quorvel {

QString ThemeSummary::displayName() const
{
    // An empty emoji counts as none, which avoids a leading space: "📁" and "Work" give "📁 Work",
    // while "" and "Work" give "Work".
    if (emoji && !emoji->isEmpty())
        return *emoji + QLatin1Char(' ') + name;
    return name;
}

ThemeSummary ThemeSummary::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return ThemeSummary{reader.required<QUuid>("id"), reader.optional<QUuid>("project_id"),
                        reader.required<QString>("name"), reader.optional<QString>("emoji"),
                        reader.required<qint64>("sort_order")};
}

Json ThemeSummary::toJson(const JsonOptions &options) const
{
    return JsonWriter(options)
        .set("id", id)
        .setOptional("project_id", projectId)
        .set("name", name)
        .setOptional("emoji", emoji)
        .set("sort_order", sortOrder)
        .take();
}

size_t qHash(const ThemeSummary &theme, size_t seed) noexcept
{
    // The has_value flags let an absent emoji or project hash differently from an empty or null
    // one, matching operator==, which also tells them apart.
    return qHashMulti(seed, theme.id, theme.projectId.value_or(QUuid()), theme.projectId.has_value(), theme.name,
                      theme.emoji.value_or(QString()), theme.emoji.has_value(), theme.sortOrder);
}

} // namespace quorvel
