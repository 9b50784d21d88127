#pragma once

#include "claudecode/CCBridgeRecords.h"
#include "claudecode/ClaudeCodeVoiceSession.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class BackendClient;

// Reads of the user's Claude Code bridge and chats, and the per-call voice session, through the hosted
// backend's client.
class ClaudeCodeService
{
public:
    explicit ClaudeCodeService(BackendClient &client)
        : m_client(&client)
    {
    }

    BackendClient &client() const { return *m_client; }

    // The user's bridge row, or none. Fails with BackendError.
    QCoro::Task<std::optional<CCBridgeStatus>> fetchBridge(QUuid userId) const;
    // Newest activity first, at most `limit`; every project when none is given. Fails with BackendError.
    QCoro::Task<QList<CCSession>> fetchSessions(std::optional<QUuid> projectId, int limit) const;
    // Asks cc-voice-session for a call's session. An error status becomes ClaudeCodeError; network and
    // decoding failures pass through.
    static QCoro::Task<ClaudeCodeVoiceSession> startVoiceSession(ClaudeCodeVoiceSessionRequest request, BackendClient &client);

private:
    BackendClient *m_client;
};

} // namespace quorvel
