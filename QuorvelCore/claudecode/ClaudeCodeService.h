#pragma once

#include "claudecode/CCBridgeRecords.h"
#include "claudecode/ClaudeCodeActions.h"
#include "claudecode/ClaudeCodeVoiceSession.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class BackendClient;
class Clock;

// The Claude Code bridge's tables, its "cc-bridge" actions and the per-call voice session, through the
// hosted backend's client. Table calls fail with the client's errors unchanged; the actions map error
// statuses to ClaudeCodeError unless the error body reads as the expected answer.
class ClaudeCodeService
{
public:
    using Finish = ClaudeCodeFinish;
    using Claimed = ClaudeCodeClaimed;
    using ReplyRequest = ClaudeCodeReplyRequest;

    explicit ClaudeCodeService(BackendClient &client);
    ClaudeCodeService(BackendClient &client, const Clock &clock);

    BackendClient &client() const { return *m_client; }

    // The user's bridge row, or none. Fails with BackendError.
    QCoro::Task<std::optional<CCBridgeStatus>> fetchBridge(QUuid userId) const;
    // Newest activity first, at most `limit`; every project when none is given. Fails with BackendError.
    QCoro::Task<QList<CCSession>> fetchSessions(std::optional<QUuid> projectId, int limit) const;
    // Asks cc-voice-session for a call's session. An error status becomes ClaudeCodeError; network and
    // decoding failures pass through.
    static QCoro::Task<ClaudeCodeVoiceSession> startVoiceSession(ClaudeCodeVoiceSessionRequest request, BackendClient &client);

    // Upserts the user's one bridge row; the device name is cut to 120 characters, versions to 40.
    QCoro::Task<> heartbeat(QUuid userId, QString deviceName, QString appVersion, std::optional<QString> claudeVersion,
                            bool claudeSignedIn, QDateTime userActiveAt) const;
    QCoro::Task<QList<CCProject>> fetchProjects() const;
    QCoro::Task<> upsertProject(CCProject project, QUuid userId) const;
    QCoro::Task<> deleteProject(QUuid projectId) const;
    QCoro::Task<std::optional<CCSession>> fetchSession(QString sessionId) const;
    // In batches of 100, each after the previous one succeeded; the first failure ends the call.
    QCoro::Task<> upsertSessions(QList<CCSession> sessions, QUuid userId) const;
    // Only rows whose source is "desktop".
    QCoro::Task<> deleteDesktopSessions(QStringList sessionIds) const;
    QCoro::Task<QList<CCJob>> recentJobs(int limit) const;
    QCoro::Task<QList<CCJob>> runningJobs(int limit) const;
    QCoro::Task<QList<CCJob>> sessionJobs(QString sessionId, int limit) const;

    QCoro::Task<Claimed> claim(QString lane) const;
    // The answer's cancel_requested: true, false, or none when absent.
    QCoro::Task<std::optional<bool>> progress(QUuid jobId, std::optional<QString> progress, std::optional<QString> sessionId,
                                              std::optional<QString> branch, std::optional<QString> worktreePath) const;
    QCoro::Task<> finish(Finish finish) const;
    QCoro::Task<> approve(QUuid jobId) const;
    QCoro::Task<> cancel(QUuid jobId) const;
    QCoro::Task<ReplyRequest> continueChat(QString project, QString session, QString message) const;

private:
    BackendClient *m_client;
    const Clock *m_clock;
};

} // namespace quorvel
