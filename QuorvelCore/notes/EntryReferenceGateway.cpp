/*
 * Creates, deletes and lists links between notes in one backend table. Each call builds a query
 * through the service's client, awaits it and turns the returned rows into references; ids go out
 * as lower-case text. Adding needs a signed-in user, and the caller gets the row the backend
 * answers with, not the body that was sent. Listing asks once per direction and merges both
 * answers by link id.
 */
#include "notes/EntryReferenceGateway.h"

#include "gateway/SupabaseError.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <QtCore/QSet>

namespace quorvel {

namespace {

const QString table = QStringLiteral("entry_references");

// The body carries no creation time; the time of a new link is read from the row that comes back.
Json referenceInsert(const QUuid &id, const QUuid &userId, const QUuid &source, const QUuid &target)
{
    JsonWriter writer;
    writer.set("id", lowerText(id)).set("user_id", lowerText(userId));
    writer.set("source_entry_id", lowerText(source)).set("target_entry_id", lowerText(target));
    return writer.take();
}

QList<EntryReference> referencesFrom(const Json &rows, const Clock &clock)
{
    QList<EntryReference> references;
    for (const EntryReferenceDB &row : decodeJsonValue<QList<EntryReferenceDB>>(rows))
        references.append(row.toEntryReference(clock));
    return references;
}

} // namespace

// A null `uuids` selects the system source, so the member reference is bound either way.
EntryReferenceGateway::EntryReferenceGateway(SupabaseService &service, UuidSource *uuids)
    : m_service(service)
    , m_uuids(uuids ? *uuids : UuidSource::system())
{
}

// The ids are taken by value, so the coroutine keeps its own copies while suspended; the gateway
// itself is not kept and must outlive the task.
QCoro::Task<EntryReference> EntryReferenceGateway::addEntryReference(QUuid sourceEntryId, QUuid targetEntryId)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    const Json body = referenceInsert(m_uuids.next(), *userId, sourceEntryId, targetEntryId);
    PostgrestQuery query = m_service.client().from(table);
    query.insert(body).select().single();
    const BackendResponse response = co_await query.execute();
    co_return decodeJsonValue<EntryReferenceDB>(response.json()).toEntryReference(m_service.clock());
}

QCoro::Task<> EntryReferenceGateway::deleteEntryReference(QUuid referenceId)
{
    PostgrestQuery query = m_service.client().from(table);
    // The id condition narrows the delete to a single link; without it the request would name the
    // whole table.
    query.remove().eq(QStringLiteral("id"), lowerText(referenceId));
    co_await query.execute();
}

QCoro::Task<QList<EntryReference>> EntryReferenceGateway::fetchEntryReferences(QUuid entryId)
{
    const QString id = lowerText(entryId);
    PostgrestQuery query = m_service.client().from(table);
    query.select().eq(QStringLiteral("source_entry_id"), id);
    const BackendResponse outgoing = co_await query.execute();
    PostgrestQuery query2 = m_service.client().from(table);
    query2.select().eq(QStringLiteral("target_entry_id"), id);
    const BackendResponse incoming = co_await query2.execute();
    // Outgoing rows must be appended first, since merging keeps the earlier copy. A note linked to
    // itself comes back in both answers and is listed once.
    QList<EntryReference> references = referencesFrom(outgoing.json(), m_service.clock());
    references.append(referencesFrom(incoming.json(), m_service.clock()));
    co_return mergedReferences(references);
}

QList<EntryReference> EntryReferenceGateway::mergedReferences(const QList<EntryReference> &references)
{
    QSet<QUuid> seen;
    QList<EntryReference> merged;
    for (const EntryReference &reference : references) {
        if (seen.contains(reference.id))
            continue;
        seen.insert(reference.id);
        merged.append(reference);
    }
    return merged;
}

} // namespace quorvel
