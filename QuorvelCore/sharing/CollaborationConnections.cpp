/*
 * Turns each people action into one PostgREST request and then reloads what that action touched
 * from the backend, rather than patching the local lists. Changes go through sendChange, which
 * throws on failure, so the QPointer check, success log and reload after it run only when the
 * request succeeded. The two lookups, user search and user name check, instead log a failure and
 * answer an empty list or false. A list reload that fails keeps the old list and does not turn the
 * finished change into an error.
 */
#include "sharing/CollaborationService.h"

#include "gateway/SupabaseService.h"
#include "people/CollaboratorConnection.h"
#include "support/BackendDates.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/UuidText.h"

// Finding people, connection requests between two users, and the user's own user name.
namespace quorvel {

namespace {

// A row here is an open request first and a connection once accepted: accepting and declining
// rewrite its status, removing and cancelling delete it.
const QString connectionsTable = QStringLiteral("collaborator_connections");

} // namespace

// The query is taken by value so that the coroutine's own frame keeps it alive while the request
// is in flight; a reference could dangle once the caller's statement ends.
QCoro::Task<> CollaborationService::sendIgnoringReply(PostgrestQuery query)
{
    co_await query.execute();
}

QCoro::Task<QList<UserSearchResult>> CollaborationService::searchUsers(QString query)
{
    if (query.isEmpty())
        co_return QList<UserSearchResult>{};
    if (!m_service.isAuthenticated()) {
        m_log.warning(u"⚠️", u"Not authenticated");
        co_return QList<UserSearchResult>{};
    }
    // What was typed is the user's own text: only its length goes to the log.
    m_log.info(u"🔍", QStringLiteral("Searching users: %1 characters").arg(query.size()));
    QList<UserSearchResult> found;
    std::exception_ptr failure;
    try {
        // The query is moved away here, so its length has to be logged before this point.
        found = co_await fetchSearch(std::move(query));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_log.error(u"❌", QStringLiteral("Search failed: ") + failureDescription(failure));
        co_return QList<UserSearchResult>{};
    }
    m_log.info(u"✅", QStringLiteral("Found %1 users").arg(found.size()));
    co_return found;
}

QCoro::Task<QList<UserSearchResult>> CollaborationService::fetchSearch(QString query)
{
    Json params = Json::object();
    params["search_query"] = query.toStdString();
    const PostgrestQuery call = m_service.client().rpc(QStringLiteral("search_users"), std::move(params));
    const BackendResponse response = co_await call.execute();
    co_return decodeJsonValue<QList<UserSearchResult>>(parseJson(response.body));
}

// failureOf hands the exception back as a value. The log then gets failureLine and the caller gets
// the sentence of the failed factory: declining with the reason "timeout" logs "Failed to decline
// invitation: timeout" and throws "Operation failed: timeout".
QCoro::Task<> CollaborationService::sendChange(PostgrestQuery query, QString failureLine,
                                               CollaborationError (*failed)(const QString &))
{
    QCoro::Task<CallFailure> sending = failureOf(sendIgnoringReply(std::move(query)));
    const CallFailure outcome = co_await std::move(sending);
    if (!outcome.error)
        co_return;
    const QString reason = failureDescription(outcome.error);
    m_log.error(u"❌", failureLine + reason);
    throw failed(reason);
}

QCoro::Task<> CollaborationService::sendInvitation(QUuid recipientId)
{
    const std::optional<QUuid> me = m_service.currentUserId();
    if (!me)
        throw CollaborationError::notAuthenticated();
    // Becomes null if the service is destroyed while the request runs, so it is tested after the
    // wait, before this function logs or starts the reload.
    QPointer<CollaborationService> self(this);
    m_log.info(u"📤", QStringLiteral("Sending invitation to: ") + upperText(recipientId));
    PostgrestQuery query = m_service.client().from(connectionsTable);
    query.insert(CreateConnectionRequest(*me, recipientId).toJson());
    co_await sendChange(std::move(query), QStringLiteral("Failed to send invitation: "),
                        &CollaborationError::invitationFailed);
    if (!self)
        co_return;
    m_log.info(u"✅", u"Invitation sent successfully");
    co_await loadSentInvitations();
}

QCoro::Task<> CollaborationService::acceptInvitation(QUuid invitationId)
{
    QPointer<CollaborationService> self(this);
    m_log.info(u"✅", QStringLiteral("Accepting invitation: ") + upperText(invitationId));
    Json body = Json::object();
    body["status"] = "accepted";
    body["accepted_at"] = DateCoding::formatInternetDateTime(m_service.clock().now()).toStdString();
    PostgrestQuery query = m_service.client().from(connectionsTable);
    query.update(std::move(body)).eq(QStringLiteral("id"), upperText(invitationId));
    co_await sendChange(std::move(query), QStringLiteral("Failed to accept invitation: "),
                        &CollaborationError::operationFailed);
    if (!self)
        co_return;
    m_log.info(u"✅", u"Invitation accepted");
    // An accepted request leaves one list and appears in the other, so both are reloaded in turn.
    // The service may vanish during the first reload, hence the second check.
    co_await loadCollaborators();
    if (self)
        co_await loadPendingInvitations();
}

QCoro::Task<> CollaborationService::declineInvitation(QUuid invitationId)
{
    QPointer<CollaborationService> self(this);
    m_log.info(u"❌", QStringLiteral("Declining invitation: ") + upperText(invitationId));
    PostgrestQuery query = m_service.client().from(connectionsTable);
    query.update(Json{{"status", "declined"}}).eq(QStringLiteral("id"), upperText(invitationId));
    co_await sendChange(std::move(query), QStringLiteral("Failed to decline invitation: "),
                        &CollaborationError::operationFailed);
    if (!self)
        co_return;
    m_log.info(u"✅", u"Invitation declined");
    co_await loadPendingInvitations();
}

QCoro::Task<> CollaborationService::removeCollaborator(QUuid connectionId)
{
    QPointer<CollaborationService> self(this);
    m_log.info(u"🗑️", QStringLiteral("Removing collaborator: ") + upperText(connectionId));
    PostgrestQuery query = m_service.client().from(connectionsTable);
    // The id filter is what limits the delete to one row; without it the request would address the
    // whole table.
    query.remove().eq(QStringLiteral("id"), upperText(connectionId));
    co_await sendChange(std::move(query), QStringLiteral("Failed to remove collaborator: "),
                        &CollaborationError::operationFailed);
    if (!self)
        co_return;
    m_log.info(u"✅", u"Collaborator removed");
    co_await loadCollaborators();
}

QCoro::Task<> CollaborationService::cancelInvitation(QUuid invitationId)
{
    QPointer<CollaborationService> self(this);
    m_log.info(u"🚫", QStringLiteral("Canceling invitation: ") + upperText(invitationId));
    PostgrestQuery query = m_service.client().from(connectionsTable);
    // The same delete by id as in removeCollaborator; only the list reloaded afterwards differs,
    // because an unanswered request is held among the sent ones.
    query.remove().eq(QStringLiteral("id"), upperText(invitationId));
    co_await sendChange(std::move(query), QStringLiteral("Failed to cancel invitation: "),
                        &CollaborationError::operationFailed);
    if (!self)
        co_return;
    m_log.info(u"✅", u"Invitation cancelled");
    co_await loadSentInvitations();
}

QCoro::Task<> CollaborationService::updateUsername(std::optional<QString> username)
{
    const std::optional<QUuid> me = m_service.currentUserId();
    if (!me)
        throw CollaborationError::notAuthenticated();
    QPointer<CollaborationService> self(this);
    // An absent name and an empty one both count as no name and are sent as JSON null, so an empty
    // string is never stored; a name of spaces is sent as it is.
    const bool named = username && !username->isEmpty();
    // A user name is the user's own text: the log says only whether one is set.
    m_log.info(u"📝", named ? QStringLiteral("Updating username") : QStringLiteral("Updating username to: nil"));
    Json body = Json::object();
    body["username"] = named ? Json(username->toStdString()) : Json(nullptr);
    PostgrestQuery query = m_service.client().from(QStringLiteral("profiles"));
    query.update(std::move(body)).eq(QStringLiteral("id"), upperText(*me));
    co_await sendChange(std::move(query), QStringLiteral("Failed to update username: "),
                        &CollaborationError::operationFailed);
    if (!self)
        co_return;
    m_log.info(u"✅", u"Username updated");
    co_await m_service.loadUserProfile();
}

QCoro::Task<bool> CollaborationService::checkUsername(QString username)
{
    if (username.isEmpty())
        co_return false;
    bool free = false;
    std::exception_ptr failure;
    try {
        free = co_await fetchUsernameFree(std::move(username));
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed check answers false, the same as a taken name, so an unknown state never lets a
    // name through as free.
    if (failure) {
        m_log.error(u"❌", QStringLiteral("Failed to check username: ") + failureDescription(failure));
        co_return false;
    }
    co_return free;
}

QCoro::Task<bool> CollaborationService::fetchUsernameFree(QString username)
{
    PostgrestQuery query = m_service.client().from(QStringLiteral("profiles"));
    // Only ids are asked for, since the answer rests on whether a row exists: [] gives true, one
    // row gives false. The user's own row is not left out, so their present name counts as taken.
    query.select(QStringLiteral("id")).eq(QStringLiteral("username"), username);
    const BackendResponse response = co_await query.execute();
    const Json rows = parseJson(response.body);
    // Needed before empty(), which is also true for an empty JSON object and would report the name
    // as free.
    if (!rows.is_array())
        throw JsonDecodingError::typeMismatch(QStringLiteral("a list of profiles"));
    co_return rows.empty();
}

} // namespace quorvel
