/*
 * Converts a cited note to and from JSON, with the id as the one key read as required and the
 * other fields allowed to be absent.
 */
#include "assistant/DodorChatSource.h"

#include "support/DateCoding.h"
#include "support/UuidText.h"

namespace quorvel {

Json DodorChatSource::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    // Letter case matters only in the text: reading gives a QUuid, which compares by value.
    writer.set("id", upperText(id)).set("title", title);
    if (timestamp)
        writer.set("timestamp", DateCoding::formatInternetDateTimeWithFraction(*timestamp));
    writer.setOptional("source_type", sourceType);
    return writer.take();
}

DodorChatSource DodorChatSource::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    DodorChatSource source;
    source.id = reader.required<QUuid>("id");
    source.title = reader.valueOr<QString>("title", untitled);
    if (const std::optional<QString> text = reader.tolerant<QString>("timestamp")) {
        source.timestamp = DateCoding::parseInternetDateTimeWithFraction(*text);
        // Second try, for text the fractional parser refuses. If both refuse, the timestamp stays
        // empty and the source is still returned.
        if (!source.timestamp)
            source.timestamp = DateCoding::parseInternetDateTime(*text);
    }
    source.sourceType = reader.optional<QString>("source_type");
    return source;
}

} // namespace quorvel
