#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// Date-typed fields of these rows and bodies: written as UTC internet date-time with fractional
// seconds, read with the tolerant row-date reader (the backend writes microseconds and offsets).
const DateStrategy &focusRecordDates();
JsonOptions focusRecordOptions();

enum class FocusSessionType { focus, breakTime };

QString toString(FocusSessionType type);
std::optional<FocusSessionType> parseFocusSessionType(QStringView text);

template<>
struct JsonValueCoding<FocusSessionType> : TextEnumJsonCoding<FocusSessionType, parseFocusSessionType, toString>
{
};

// Insert body of focus_sessions.
struct CreateFocusSession
{
    QUuid userId;
    FocusSessionType sessionType = FocusSessionType::focus;
    int durationMinutes = 0;
    int plannedDuration = 0;
    bool completed = false;
    QDateTime startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<QString> notes;

    Json toJson(const JsonOptions &options = focusRecordOptions()) const;
};

// A focus_sessions row.
struct FocusSession
{
    QUuid id;
    QUuid userId;
    FocusSessionType sessionType = FocusSessionType::focus;
    int durationMinutes = 0;
    int plannedDuration = 0;
    bool completed = false;
    QDateTime startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<QString> notes;
    QDateTime createdAt;
    QDateTime updatedAt;

    Json toJson(const JsonOptions &options = focusRecordOptions()) const;
    static FocusSession fromJson(const Json &json, const JsonOptions &options = focusRecordOptions());

    friend bool operator==(const FocusSession &, const FocusSession &) = default;
};

// Closes a focus session.
struct SessionUpdate
{
    bool completed = true;
    QDateTime completedAt;
    int durationMinutes = 0;

    Json toJson(const JsonOptions &options = focusRecordOptions()) const;
};

// Opens the record of a conversation with the voice agent.
struct CreateConversation
{
    QString userId;
    QDateTime startedAt;
    int messageCount = 0;

    Json toJson(const JsonOptions &options = focusRecordOptions()) const;
};

struct ConversationResponse
{
    QUuid id;

    static ConversationResponse fromJson(const Json &json, const JsonOptions &options = focusRecordOptions());
};

struct ConversationUpdate
{
    QDateTime endedAt;
    int durationSeconds = 0;
    int messageCount = 0;
    QDateTime updatedAt;

    Json toJson(const JsonOptions &options = focusRecordOptions()) const;
};

} // namespace quorvel
