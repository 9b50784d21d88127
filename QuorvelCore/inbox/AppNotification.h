#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The kind of an inbox notification, as the backend names it in the column "type" and in pushes.
enum class NotificationType {
    connectionRequest,
    connectionAccepted,
    entryShared,
    projectShared,
    taskAssigned,
    taskCompleted,
    appInviteAccepted,
    focusBriefReady,
    shareReady,
    taskReminder,
    actionsReady,
    claudeCodeReply,
    unknown,
};

// The wire value ("actions_ready", …).
QString toString(NotificationType type);
// Exact, case-sensitive match of a wire value; "unknown" gives unknown, any other text nothing.
std::optional<NotificationType> parseNotificationType(QStringView text);
// The symbol an inbox row of this type shows ("doc.text", …; "bell" for unknown).
QString symbolName(NotificationType type);
// False for the three kinds the inbox never lists (reminders, ready actions, Claude Code replies).
bool showsInInbox(NotificationType type);
// Those three wire values in the list form of the backend's not-in filter on "type".
inline const QString inboxExclusionFilter = QStringLiteral("(task_reminder,actions_ready,claude_code_reply)");

// One row of the notification inbox. Identity and equality are the id alone, so a row read later
// (with its readAt set) still equals its older copy.
struct AppNotification
{
    QUuid id;
    QUuid recipientId;
    std::optional<QUuid> actorId;
    NotificationType type = NotificationType::unknown;
    QString title;
    std::optional<QString> body;
    std::optional<QUuid> entryId;
    std::optional<QUuid> projectId;
    std::optional<QUuid> taskId;
    std::optional<QUuid> connectionId;
    std::optional<QDateTime> readAt;
    QDateTime createdAt;

    bool isUnread() const { return !readAt.has_value(); }

    // Row keys ("recipient_id", "read_at", …); an optional key may be missing or null, a missing required
    // key fails. A type the app does not know reads as unknown. Dates follow the options' strategy.
    static AppNotification fromJson(const Json &json, const JsonOptions &options = {});
    Json toJson(const JsonOptions &options = {}) const;

    friend bool operator==(const AppNotification &a, const AppNotification &b) { return a.id == b.id; }
};

size_t qHash(const AppNotification &notification, size_t seed = 0) noexcept;

} // namespace quorvel
