#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

struct ClaudeDesktopChat;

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
    Json toJson() const;
    // Seen within the 180 seconds before `now`; an unreadable time is offline.
    bool isOnline(const QDateTime &now) const;
    friend bool operator==(const CCBridgeStatus &, const CCBridgeStatus &) = default;
};

// A code repository registered for Claude Code work (table cc_projects).
struct CCProject
{
    QUuid id;
    QString name;
    QStringList aliases;
    QString repoPath;
    QString defaultBranch;
    std::optional<QString> githubRepo;

    static inline const QString selectColumns = QStringLiteral("id,name,aliases,repo_path,default_branch,github_repo");
    static CCProject fromJson(const Json &json, const JsonOptions &options = {});
    Json toJson() const;
    // Exact text comparison: the repository folder itself or anything below it.
    bool containsPath(const QString &path) const;
    // The project whose repository holds the chat's folder; the longest repository path wins.
    static std::optional<CCProject> bestMatch(const ClaudeDesktopChat &chat, const QList<CCProject> &projects);
    friend bool operator==(const CCProject &, const CCProject &) = default;
};

enum class CCJobStatus { awaitingConfirmation, queued, running, done, failed, cancelled, refused, expired };
QString toString(CCJobStatus status);
std::optional<CCJobStatus> parseCCJobStatus(QStringView text);
namespace CCJobStatuses {
// The text the settings page shows for a status.
QString label(CCJobStatus status);
// Still in progress: awaiting confirmation, queued or running.
bool isActive(CCJobStatus status);
} // namespace CCJobStatuses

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
    Json toJson() const;
    bool isFromTuvo() const { return source == QStringLiteral("tuvo"); }
    friend bool operator==(const CCSession &, const CCSession &) = default;
};

// One job for Claude Code (table cc_jobs).
struct CCJob
{
    QUuid id;
    QUuid projectId;
    QString kind;
    QString mode;
    QString task;
    std::optional<QString> sessionId;
    CCJobStatus status = CCJobStatus::queued;
    std::optional<QString> origin;
    std::optional<QString> confirmPrompt;
    std::optional<QString> branch;
    std::optional<QString> worktreePath;
    std::optional<QString> progress;
    std::optional<QString> resultSummary;
    std::optional<QString> resultSpoken;
    std::optional<QString> tests;
    std::optional<QString> prUrl;
    std::optional<QString> needs;
    std::optional<QString> error;
    std::optional<double> costUsd;
    std::optional<QUuid> reportEntryId;
    std::optional<bool> cancelRequested;
    std::optional<QString> createdAt;
    std::optional<QString> finishedAt;
    std::optional<QString> confirmedAt;
    std::optional<QString> answer;

    static inline const QString selectColumns =
        QStringLiteral("id,project_id,kind,mode,task,session_id,status,origin,confirm_prompt,branch,worktree_path,progress,"
                       "result_summary,result_spoken,tests,pr_url,needs,error,cost_usd,report_entry_id,cancel_requested,"
                       "created_at,finished_at,confirmed_at,answer");
    static CCJob make(QUuid id, QUuid projectId, QString kind, QString mode, QString task, CCJobStatus status,
                      std::optional<QString> sessionId = {}, std::optional<QString> progress = {},
                      std::optional<QString> resultSpoken = {}, std::optional<QString> error = {});
    static CCJob fromJson(const Json &json, const JsonOptions &options = {});
    Json toJson() const;
    bool isPlan() const { return mode == QStringLiteral("plan"); }
    friend bool operator==(const CCJob &, const CCJob &) = default;
};

namespace CCDates {
// A server timestamp with or without fractional seconds; none for an absent, empty or unreadable text.
std::optional<QDateTime> parse(const std::optional<QString> &text);
// UTC with a three-digit fraction and "Z".
QString format(const QDateTime &date);
} // namespace CCDates


} // namespace quorvel
