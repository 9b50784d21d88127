#pragma once

#include "meetings/MeetingMetadata.h"
#include "support/Json.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The reply row of the processing-status probe; a null column reads as absent.
struct StatusRow
{
    std::optional<QString> processing_status;

    static StatusRow fromJson(const Json &json, const JsonOptions &options = {});
};

// The slice of a note's metadata JSON the meeting read needs; other keys are ignored. A "meeting" value
// that does not decode fails the read.
struct MetadataEnvelope
{
    std::optional<MeetingMetadata> meeting;

    static MetadataEnvelope fromJson(const Json &json, const JsonOptions &options = {});
};

// The reply row of the select of "metadata".
struct EntryMetadataRow
{
    std::optional<MetadataEnvelope> metadata;

    static EntryMetadataRow fromJson(const Json &json, const JsonOptions &options = {});
};

// Body of the refresh-meeting-media function: the note id in upper-case text.
struct MeetingMediaBody
{
    QUuid entry_id;

    Json toJson(const JsonOptions &options = {}) const;
};

// Its answer; every value may be missing.
struct MeetingMediaResponse
{
    std::optional<QString> audio_url;
    std::optional<QString> recording_url;
    std::optional<bool> is_storage_hosted;

    static MeetingMediaResponse fromJson(const Json &json, const JsonOptions &options = {});
};

} // namespace quorvel
