/*
 * Runs the entry and project sides of collaboration through one set of coroutines that differ only
 * by a CollaborationShareKind record. The public methods pick entryShares() or projectShares() and
 * return the task of getCollaborators, share or unshare without awaiting it. Reading calls a
 * database procedure and turns a failure into a log line and an empty list, so its caller cannot
 * tell a failed read from an item without collaborators. Sharing and unsharing hand their query to
 * sendChange together with an error factory.
 */
#include "sharing/CollaborationService.h"

#include "gateway/SupabaseService.h"
#include "sharing/CreateSharedEntry.h"
#include "sharing/CreateSharedProject.h"
#include "support/BackendDates.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/UuidText.h"

namespace quorvel {

// Holds what differs between the two kinds: where the rows live, how the item is named there and
// which procedure lists its collaborators. The initialisers in entryShares() and projectShares()
// are positional, so a field added or moved here must be matched in both. The text fields share
// one type, so two swapped values would still compile.
struct CollaborationShareKind
{
    QString table;
    QString idColumn;
    QString procedure;
    QString procedureParameter;
    // "entry" or "project", in the log lines.
    QString noun;
    QString nounCapitalised;
    // Builds the insert row; share() passes the signed-in user as owner.
    std::function<Json(QUuid id, QUuid owner, QUuid collaborator, SharePermission permission)> row;
};

namespace {

const CollaborationShareKind &entryShares()
{
    // The record is created on first use and never deleted, so the reference stays valid while a
    // coroutine that holds it is suspended. A temporary record could be gone by the time the
    // coroutine resumed.
    static const auto *kind = new CollaborationShareKind{
        QStringLiteral("shared_entries"), QStringLiteral("entry_id"), QStringLiteral("get_entry_collaborators"),
        QStringLiteral("target_entry_id"), QStringLiteral("entry"), QStringLiteral("Entry"),
        [](QUuid id, QUuid owner, QUuid collaborator, SharePermission permission) {
            return CreateSharedEntry{id, owner, collaborator, permission}.toJson();
        }};
    return *kind;
}

const CollaborationShareKind &projectShares()
{
    static const auto *kind = new CollaborationShareKind{
        QStringLiteral("shared_projects"), QStringLiteral("project_id"), QStringLiteral("get_project_collaborators"),
        QStringLiteral("target_project_id"), QStringLiteral("project"), QStringLiteral("Project"),
        [](QUuid id, QUuid owner, QUuid collaborator, SharePermission permission) {
            return CreateSharedProject{id, owner, collaborator, permission}.toJson();
        }};
    return *kind;
}

} // namespace

QCoro::Task<QList<EntryCollaborator>> CollaborationService::getEntryCollaborators(QUuid entryId)
{
    return getCollaborators(entryShares(), entryId);
}

QCoro::Task<QList<ProjectCollaborator>> CollaborationService::getProjectCollaborators(QUuid projectId)
{
    return getCollaborators(projectShares(), projectId);
}

QCoro::Task<> CollaborationService::shareEntry(QUuid entryId, QUuid collaboratorId, SharePermission permission)
{
    return share(entryShares(), entryId, collaboratorId, permission);
}

QCoro::Task<> CollaborationService::shareProject(QUuid projectId, QUuid collaboratorId, SharePermission permission)
{
    return share(projectShares(), projectId, collaboratorId, permission);
}

QCoro::Task<> CollaborationService::unshareEntry(QUuid entryId, QUuid collaboratorId)
{
    return unshare(entryShares(), entryId, collaboratorId);
}

QCoro::Task<> CollaborationService::unshareProject(QUuid projectId, QUuid collaboratorId)
{
    return unshare(projectShares(), projectId, collaboratorId);
}

QCoro::Task<QList<EntryCollaborator>> CollaborationService::getCollaborators(const CollaborationShareKind &kind, QUuid id)
{
    m_log.info(u"📋", QStringLiteral("Getting collaborators for %1: ").arg(kind.noun) + upperText(id));
    QList<EntryCollaborator> collaborators;
    // Carries the exception out of the handler, so logging and the empty result follow in one
    // place after the try block.
    std::exception_ptr failure;
    try {
        Json params = Json::object();
        // The key must equal the procedure's argument name, because PostgREST matches arguments by
        // name: target_entry_id for entries, target_project_id for projects.
        params[kind.procedureParameter.toStdString()] = upperText(id).toStdString();
        const PostgrestQuery call = m_service.client().rpc(kind.procedure, std::move(params));
        const BackendResponse response = co_await call.execute();
        collaborators = decodeJsonValue<QList<EntryCollaborator>>(parseJson(response.body),
                                                                   JsonOptions::withDates(BackendDates::strategy()));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_log.error(u"❌", QStringLiteral("Failed to get %1 collaborators: ").arg(kind.noun) + failureDescription(failure));
        co_return QList<EntryCollaborator>{};
    }
    m_log.info(u"✅", QStringLiteral("Found %1 %2 collaborators").arg(collaborators.size()).arg(kind.noun));
    co_return collaborators;
}

QCoro::Task<> CollaborationService::share(const CollaborationShareKind &kind, QUuid id, QUuid collaboratorId,
                                          SharePermission permission)
{
    // Read before the query is built because the row needs an owner; without a user nothing is
    // sent. The throw happens inside a coroutine, so it reaches the caller when the task is
    // awaited.
    const std::optional<QUuid> me = m_service.currentUserId();
    if (!me)
        throw CollaborationError::notAuthenticated();
    m_log.info(u"📤", QStringLiteral("Sharing %1 ").arg(kind.noun) + upperText(id) + QStringLiteral(" with ") +
                          upperText(collaboratorId));
    PostgrestQuery query = m_service.client().from(kind.table);
    query.insert(kind.row(id, *me, collaboratorId, permission));
    // The success line below is reached only when this awaited change does not throw.
    co_await sendChange(std::move(query), QStringLiteral("Failed to share %1: ").arg(kind.noun),
                        &CollaborationError::sharingFailed);
    m_log.info(u"✅", QStringLiteral("%1 shared successfully").arg(kind.nounCapitalised));
}

QCoro::Task<> CollaborationService::unshare(const CollaborationShareKind &kind, QUuid id, QUuid collaboratorId)
{
    m_log.info(u"🗑️", QStringLiteral("Unsharing %1 ").arg(kind.noun) + upperText(id) + QStringLiteral(" from ") +
                          upperText(collaboratorId));
    PostgrestQuery query = m_service.client().from(kind.table);
    // Both filters are needed: the item alone would also match the rows of its other
    // collaborators.
    query.remove().eq(kind.idColumn, upperText(id)).eq(QStringLiteral("collaborator_id"), upperText(collaboratorId));
    co_await sendChange(std::move(query), QStringLiteral("Failed to unshare %1: ").arg(kind.noun),
                        &CollaborationError::operationFailed);
    m_log.info(u"✅", QStringLiteral("%1 unshared").arg(kind.nounCapitalised));
}

} // namespace quorvel
