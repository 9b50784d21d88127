#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

class Clock;
class UuidSource;
struct ChatMessageDTO;
struct JournalEntryDB;

// Why an assistant answer failed.
struct ChatMessageFailure
{
    QString message;
    bool retryable = false;

    Json toJson(const JsonOptions &options = {}) const;
    static ChatMessageFailure fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const ChatMessageFailure &, const ChatMessageFailure &) = default;
};

// One message of a chat (a note's chat, a daily intention's, the Ask chat). The containing record's
// coder decides how the timestamp and id are written.
struct ChatMessage
{
    QUuid id;
    QString role;
    QString content;
    QDateTime timestamp;
    std::optional<ChatMessageFailure> failure;

    // A note row's chat element: a fresh id when it has no valid one, the row's time when it has none.
    static ChatMessage initFromDTO(const ChatMessageDTO &dto, const JournalEntryDB &row, const Clock &clock,
                                   UuidSource &uuids);
    ChatMessageDTO toDTO() const;

    bool isAssistantReplyWithText() const;

    Json toJson(const JsonOptions &options = {}) const;
    static ChatMessage fromJson(const Json &json, const JsonOptions &options = {});

    // The timestamp takes no part in equality.
    friend bool operator==(const ChatMessage &a, const ChatMessage &b)
    {
        return a.id == b.id && a.role == b.role && a.content == b.content && a.failure == b.failure;
    }
};

} // namespace quorvel
