/*
 * Turns backend JSON into small typed records and builds one request body. The metadata read
 * nests: the row decodes its envelope, which decodes the meeting, so a meeting that fails to
 * decode fails the outermost call too.
 */
#include "notes/NoteStatusRecords.h"

#include "support/UuidText.h"

namespace quorvel {

StatusRow StatusRow::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return StatusRow{reader.optional<QString>("processing_status")};
}

MetadataEnvelope MetadataEnvelope::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return MetadataEnvelope{reader.optional<MeetingMetadata>("meeting")};
}

EntryMetadataRow EntryMetadataRow::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return EntryMetadataRow{reader.optional<MetadataEnvelope>("metadata")};
}

Json MeetingMediaBody::toJson(const JsonOptions &) const
{
    Json body = Json::object();
    // QUuid's own toString yields lower-case text in braces, so the id goes through upperText to
    // get the form this body uses.
    body["entry_id"] = upperText(entry_id).toStdString();
    return body;
}

MeetingMediaResponse MeetingMediaResponse::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return MeetingMediaResponse{reader.optional<QString>("audio_url"), reader.optional<QString>("recording_url"),
                                reader.optional<bool>("is_storage_hosted")};
}

} // namespace quorvel
