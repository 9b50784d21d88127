/*
 * Reads and writes chat messages, with their optional failure record, as JSON, and tells which
 * messages count as real assistant answers. The failure record has its own pair of conversions,
 * and each pair must keep its keys in step.
 */
#include "notes/ChatMessage.h"

namespace quorvel {

Json ChatMessageFailure::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("message", message).set("retryable", retryable);
    return writer.take();
}

ChatMessageFailure ChatMessageFailure::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    ChatMessageFailure failure;
    failure.message = reader.required<QString>("message");
    failure.retryable = reader.required<bool>("retryable");
    return failure;
}

// A failed answer does not count even if it holds text. The role must match exactly, and content
// of spaces alone still counts as text.
bool ChatMessage::isAssistantReplyWithText() const
{
    return role == u"assistant" && !failure && !content.isEmpty();
}

Json ChatMessage::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("role", role).set("content", content).set("timestamp", timestamp);
    writer.setOptional("failure", failure);
    return writer.take();
}

ChatMessage ChatMessage::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    ChatMessage message;
    // Id and timestamp are required here, with none of the substitutes that initFromDTO is
    // declared to supply.
    message.id = reader.required<QUuid>("id");
    message.role = reader.required<QString>("role");
    message.content = reader.required<QString>("content");
    message.timestamp = reader.required<QDateTime>("timestamp");
    message.failure = reader.optional<ChatMessageFailure>("failure");
    return message;
}

} // namespace quorvel
