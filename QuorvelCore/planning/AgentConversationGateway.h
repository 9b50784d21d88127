#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;

// Records of conversations with the voice agent (agent_conversations).
class AgentConversationGateway
{
public:
    explicit AgentConversationGateway(SupabaseService &service);

    // A given user id is sent as it is; without one the signed-in user's id (lower-case) is used, and
    // with nobody signed in it throws SupabaseError(notAuthenticated) before any request.
    QCoro::Task<QUuid> createAgentConversation(std::optional<QString> userId);
    QCoro::Task<> completeAgentConversation(QUuid conversationId, int durationSeconds, int messageCount);

private:
    SupabaseService &m_service;
};

} // namespace quorvel
