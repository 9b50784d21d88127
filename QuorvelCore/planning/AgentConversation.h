#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

class Clock;

// A row of agent_conversations exactly as the backend sends it; times stay text.
struct AgentConversationDB
{
    QUuid id;
    QString user_id;
    QString started_at;
    std::optional<QString> ended_at;
    std::optional<int> duration_seconds;
    int message_count = 0;
    QString created_at;
    QString updated_at;

    Json toJson(const JsonOptions &options = {}) const;
    static AgentConversationDB fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const AgentConversationDB &, const AgentConversationDB &) = default;
};

// One conversation with the voice agent; JSON keys are the field names, dates in the coder's form.
struct AgentConversation
{
    QUuid id;
    QString userId;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    std::optional<int> durationSeconds;
    int messageCount = 0;
    QDateTime createdAt;
    QDateTime updatedAt;

    // Never fails. Times read in every form the backend writes (fractions, "+00:00", a space before the
    // time); an unreadable start, creation or change time becomes the clock's time, an unreadable end none.
    static AgentConversation initFromDB(const AgentConversationDB &row, const Clock &clock);

    Json toJson(const JsonOptions &options = {}) const;
    static AgentConversation fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const AgentConversation &, const AgentConversation &) = default;
};

} // namespace quorvel
