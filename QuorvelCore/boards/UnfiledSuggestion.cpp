/*
 * Reads batches of project suggestions and writes single suggestions back. The batch tolerates
 * missing keys while each suggestion in it does not, and both counts come from the payload, not
 * from the list's length.
 */
#include "boards/UnfiledSuggestion.h"

namespace quorvel {

Json UnfiledEntrySuggestion::toJson(const JsonOptions &) const
{
    JsonWriter writer;
    // The same six keys that fromJson() requires, so a written suggestion carries all that reading
    // needs; the options are not used.
    writer.set("entry_id", entry_id).set("entry_title", entry_title).set("project_id", project_id);
    writer.set("project_name", project_name).set("confidence", confidence).set("reason", reason);
    return writer.take();
}

UnfiledEntrySuggestion UnfiledEntrySuggestion::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    UnfiledEntrySuggestion suggestion;
    suggestion.entry_id = reader.required<QString>("entry_id");
    suggestion.entry_title = reader.required<QString>("entry_title");
    suggestion.project_id = reader.required<QString>("project_id");
    suggestion.project_name = reader.required<QString>("project_name");
    suggestion.confidence = reader.required<double>("confidence");
    suggestion.reason = reader.required<QString>("reason");
    return suggestion;
}

size_t qHash(const UnfiledEntrySuggestion &suggestion, size_t seed)
{
    return qHashMulti(seed, suggestion.entry_id, suggestion.entry_title, suggestion.project_id,
                      suggestion.project_name, suggestion.confidence, suggestion.reason);
}

UnfiledSuggestionBatch UnfiledSuggestionBatch::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    UnfiledSuggestionBatch batch;
    // The fallback covers the key, not the elements: an absent list becomes empty, but in a
    // present one each suggestion still needs its own required keys.
    batch.suggestions = reader.valueOr<QList<UnfiledEntrySuggestion>>("suggestions", {});
    batch.entryCount = reader.valueOr<qint64>("entry_count", 0);
    batch.unmatchedCount = reader.valueOr<qint64>("unmatched_count", 0);
    return batch;
}

} // namespace quorvel
