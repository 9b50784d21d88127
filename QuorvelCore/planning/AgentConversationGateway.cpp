/*
 * Inserts a row when a conversation starts and later fills in its end figures. The caller must
 * keep the id returned by createAgentConversation and pass it to completeAgentConversation, since
 * the gateway remembers nothing between the two calls. Both take their times from the service's
 * clock.
 */
#include "planning/AgentConversationGateway.h"

#include "gateway/SupabaseError.h"
#include "gateway/SupabaseService.h"
#include "planning/FocusRecords.h"
#include "support/Clock.h"
#include "support/Logger.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

const QString conversationsTable = QStringLiteral("agent_conversations");

const Logger &conversationLog()
{
    static const Logger logger(QStringLiteral("SupabaseService"));
    return logger;
}

} // namespace

AgentConversationGateway::AgentConversationGateway(SupabaseService &service)
    : m_service(service)
{
}

QCoro::Task<QUuid> AgentConversationGateway::createAgentConversation(std::optional<QString> userId)
{
    QString owner;
    // Tests only whether a text was passed; if so, the signed-in user is not looked up, and this
    // function does not throw notAuthenticated.
    if (userId) {
        owner = *userId;
    } else if (const std::optional<QUuid> signedIn = m_service.currentUserId()) {
        owner = lowerText(*signedIn);
    } else {
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    }
    const CreateConversation conversation{owner, m_service.clock().now(), 0};
    PostgrestQuery query = m_service.client().from(conversationsTable);
    // select().single() asks for the inserted row back as one object, which is where the id read
    // below comes from.
    query.insert(conversation.toJson()).select().single();
    const BackendResponse response = co_await query.execute();
    const QUuid id = ConversationResponse::fromJson(response.json()).id;
    conversationLog().info(QStringLiteral("✅"), QStringLiteral("Created agent conversation: ") + upperText(id));
    co_return id;
}

QCoro::Task<> AgentConversationGateway::completeAgentConversation(QUuid conversationId, int durationSeconds,
                                                                  int messageCount)
{
    // One reading serves both time fields of the update, so they hold the same instant.
    const QDateTime now = m_service.clock().now();
    const ConversationUpdate update{now, durationSeconds, messageCount, now};
    PostgrestQuery query = m_service.client().from(conversationsTable);
    // The row is picked by its id alone. The reply is not read, so a minimal return is enough.
    query.update(update.toJson(), WriteOptions{Returning::minimal}).eq(QStringLiteral("id"), upperText(conversationId));
    co_await query.execute();
    conversationLog().info(QStringLiteral("✅"), QStringLiteral("Completed agent conversation: %1, duration: %2s, messages: %3")
                                        .arg(upperText(conversationId))
                                        .arg(durationSeconds)
                                        .arg(messageCount));
}

} // namespace quorvel
