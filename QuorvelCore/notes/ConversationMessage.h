#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

enum class MessageRole { user, assistant, system };

QString toString(MessageRole role);
// Exact, case-sensitive: "User", " user" and "" give nothing.
std::optional<MessageRole> parseMessageRole(QStringView text);

template<>
struct JsonValueCoding<MessageRole> : TextEnumJsonCoding<MessageRole, parseMessageRole, toString>
{
};

// One turn added to a note after capture. Equality is the id alone.
struct ConversationMessage
{
    QUuid id;
    MessageRole role = MessageRole::user;
    QString content;
    std::optional<QString> transcriptionRaw;
    QDateTime timestamp;
    QList<QUuid> extractedTasks;

    Json toJson(const JsonOptions &options = {}) const;
    static ConversationMessage fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const ConversationMessage &a, const ConversationMessage &b) { return a.id == b.id; }
};

size_t qHash(const ConversationMessage &message, size_t seed = 0) noexcept;

// Row form of a chat message: every value stays text so a row reads without interpreting them.
struct ChatMessageDTO
{
    std::optional<QString> id;
    QString role;
    QString content;
    std::optional<QString> timestamp;

    Json toJson(const JsonOptions &options = {}) const;
    static ChatMessageDTO fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const ChatMessageDTO &, const ChatMessageDTO &) = default;
};

// Row form of a conversation turn.
struct ConversationMessageDTO
{
    QString id;
    QString role;
    QString content;
    std::optional<QString> transcription_raw;
    QString timestamp;
    QStringList extracted_tasks;

    Json toJson(const JsonOptions &options = {}) const;
    static ConversationMessageDTO fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const ConversationMessageDTO &, const ConversationMessageDTO &) = default;
};

} // namespace quorvel
