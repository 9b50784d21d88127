/*
 * Turns an export into a JSON tree and back, with each row type converting its own columns.
 * Writing goes from encoded() through toJson() to writeExportJson, which yields the file's bytes;
 * reading takes a parsed tree through a JsonReader. The top-level keys are spelled out once in
 * each direction, so a change to one has to be made in both.
 */
#include "export/ExportDocument.h"

#include "export/ExportJsonWriter.h"

#include <nlohmann/json.hpp>

namespace quorvel {

namespace {

template<typename Row>
Json rowsJson(const QList<Row> &rows)
{
    // An explicit array makes an empty list come out as [], where a default-constructed value
    // would be null.
    Json array = Json::array();
    for (const Row &row : rows)
        array.push_back(row.toJson());
    return array;
}

} // namespace

ExportDocument ExportDocument::fromJson(const Json &document)
{
    const JsonReader reader(document);
    ExportDocument result;
    result.format = reader.required<QString>("format");
    result.formatVersion = reader.required<int>("format_version");
    result.exportedAt = reader.required<QString>("exported_at");
    result.profile = reader.optional<ProfileRow>("profile");
    result.projects = reader.required<QList<ProjectRow>>("projects");
    result.folders = reader.required<QList<ThemeRow>>("folders");
    result.entries = reader.required<QList<EntryRow>>("entries");
    result.tasks = reader.required<QList<TaskRow>>("tasks");
    return result;
}

Json ExportDocument::toJson() const
{
    Json object = Json::object();
    object["format"] = format.toStdString();
    object["format_version"] = formatVersion;
    object["exported_at"] = exportedAt.toStdString();
    // Without a profile the key is left out altogether, matching the optional read in fromJson.
    if (profile)
        object["profile"] = profile->toJson();
    object["projects"] = rowsJson(projects);
    object["folders"] = rowsJson(folders);
    object["entries"] = rowsJson(entries);
    object["tasks"] = rowsJson(tasks);
    return object;
}

QByteArray ExportDocument::encoded() const
{
    return writeExportJson(toJson());
}

} // namespace quorvel
