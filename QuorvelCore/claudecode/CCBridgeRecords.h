#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The user's Mac bridge as its last heartbeat left it (table cc_bridges).
struct CCBridgeStatus
{
    QString deviceName;
    QString appVersion;
    std::optional<QString> claudeVersion;
    bool claudeSignedIn = false;
    QString lastSeenAt;

    static inline const QString selectColumns =
        QStringLiteral("device_name,app_version,claude_version,claude_signed_in,last_seen_at");
    static CCBridgeStatus fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const CCBridgeStatus &, const CCBridgeStatus &) = default;
};

enum class CCSessionState { working, needsYou, done, idle, failed };
QString toString(CCSessionState state);
std::optional<CCSessionState> parseCCSessionState(QStringView text);

// One Claude Code chat session (table cc_sessions).
struct CCSession
{
    QString sessionId;
    std::optional<QString> projectId;
    std::optional<QString> source;
    QString title;
    CCSessionState state = CCSessionState::idle;
    std::optional<QString> statusDetail;
    std::optional<QString> needsAction;
    std::optional<QString> recap;
    std::optional<QString> report;
    std::optional<QString> branch;
    std::optional<QString> prUrl;
    std::optional<QString> worktreePath;
    std::optional<QString> lastActivityAt;

    static inline const QString selectColumns =
        QStringLiteral("session_id,project_id,source,title,state,status_detail,needs_action,recap,report,branch,pr_url,"
                       "worktree_path,last_activity_at");
    static CCSession fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const CCSession &, const CCSession &) = default;
};

namespace CCDates {
// A server timestamp with or without fractional seconds; none for an absent, empty or unreadable text.
std::optional<QDateTime> parse(const std::optional<QString> &text);
}

} // namespace quorvel
