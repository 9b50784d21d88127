/*
 * Converts conversation turns and chat messages to JSON objects and back, in one typed form and
 * two row forms whose values stay text. Each fromJson reads the same keys its toJson writes, so a
 * key has to change in both at once. The typed form's role text comes from one table that serves
 * both writing and parsing. The row forms bypass that table and carry whatever role text they are
 * given.
 */
#include "notes/ConversationMessage.h"

#include <array>

namespace quorvel {

namespace {

// Indexed by the numeric value of MessageRole, so the order must match the enum: user 0, assistant
// 1, system 2. Reordering only one of them still compiles but gives roles the wrong text.
constexpr std::array<const char16_t *, 3> kRoles{u"user", u"assistant", u"system"};

} // namespace

QString toString(MessageRole role)
{
    return QString::fromUtf16(kRoles[static_cast<std::size_t>(role)]);
}

std::optional<MessageRole> parseMessageRole(QStringView text)
{
    // The position of the matching text becomes the enum value: "assistant" matches at index 1 and
    // gives MessageRole::assistant.
    for (std::size_t i = 0; i < kRoles.size(); ++i) {
        if (text == QStringView(kRoles[i]))
            return static_cast<MessageRole>(i);
    }
    return std::nullopt;
}

Json ConversationMessage::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("role", role).set("content", content);
    writer.setOptional("transcriptionRaw", transcriptionRaw);
    writer.set("timestamp", timestamp).set("extractedTasks", extractedTasks);
    return writer.take();
}

ConversationMessage ConversationMessage::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    ConversationMessage message;
    message.id = reader.required<QUuid>("id");
    message.role = reader.required<MessageRole>("role");
    message.content = reader.required<QString>("content");
    message.transcriptionRaw = reader.optional<QString>("transcriptionRaw");
    message.timestamp = reader.required<QDateTime>("timestamp");
    message.extractedTasks = reader.required<QList<QUuid>>("extractedTasks");
    return message;
}

size_t qHash(const ConversationMessage &message, size_t seed) noexcept
{
    // Equality compares ids alone, so the hash must too. Mixing in the content would let two equal
    // messages hash differently and break lookups in hashed containers.
    return qHash(message.id, seed);
}

Json ChatMessageDTO::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.setOptional("id", id).set("role", role).set("content", content).setOptional("timestamp", timestamp);
    return writer.take();
}

ChatMessageDTO ChatMessageDTO::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    ChatMessageDTO message;
    message.id = reader.optional<QString>("id");
    message.role = reader.required<QString>("role");
    message.content = reader.required<QString>("content");
    message.timestamp = reader.optional<QString>("timestamp");
    return message;
}

Json ConversationMessageDTO::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("role", role).set("content", content);
    writer.setOptional("transcription_raw", transcription_raw);
    // Names the same list type that fromJson asks for, so both directions use one list coding.
    writer.set("timestamp", timestamp).set("extracted_tasks", QList<QString>(extracted_tasks));
    return writer.take();
}

ConversationMessageDTO ConversationMessageDTO::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    ConversationMessageDTO message;
    message.id = reader.required<QString>("id");
    message.role = reader.required<QString>("role");
    message.content = reader.required<QString>("content");
    message.transcription_raw = reader.optional<QString>("transcription_raw");
    message.timestamp = reader.required<QString>("timestamp");
    message.extracted_tasks = reader.required<QList<QString>>("extracted_tasks");
    return message;
}

} // namespace quorvel
