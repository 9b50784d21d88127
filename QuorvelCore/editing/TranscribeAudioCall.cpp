/*
 * Builds the JSON body of a transcription call and reads either of its two answers, direct or
 * background, into a plain struct.
 */
#include "editing/TranscribeAudioCall.h"

#include "support/UuidText.h"

namespace quorvel {

Json TranscribeAudioRequest::toJson() const
{
    JsonWriter body;
    body.set("storage_path", storagePath);
    // Checked here rather than through setOptional because the id must first become lower-case
    // text.
    if (entryId)
        body.set("entry_id", lowerText(*entryId));
    body.setOptional("language_hint", languageHint);
    body.setOptional("async", asyncMode);
    return body.take();
}

TranscribeAudioReply TranscribeAudioReply::fromJson(const Json &json)
{
    const JsonReader reader(json);
    return TranscribeAudioReply{reader.required<QString>("text"), reader.optional<QString>("language")};
}

TranscribeAudioAck TranscribeAudioAck::fromJson(const Json &json)
{
    const JsonReader reader(json);
    return TranscribeAudioAck{reader.optional<bool>("accepted"), reader.optional<QString>("text")};
}

} // namespace quorvel
