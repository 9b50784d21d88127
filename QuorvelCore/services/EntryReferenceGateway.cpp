/*
 * Stores, deletes and lists links between two notes as rows of one table. A link has its own id
 * and a direction from source to target, while listing asks for both directions and merges the
 * answers. Rows are decoded into a database type first and then converted with the service's
 * clock. Errors from the requests are not caught here and reach the caller.
 */
#include "services/EntryReferenceGateway.h"

#include "services/SupabaseError.h"
#include "services/SupabaseService.h"
#include "support/Clock.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <QtCore/QSet>

namespace quorvel {

namespace {

const QString table = QStringLiteral("entry_references");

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

// A null uuids selects the system source; passing one lets the caller decide the ids of new links.
EntryReferenceGateway::EntryReferenceGateway(SupabaseService &service, UuidSource *uuids)
    : m_service(service)
    , m_uuids(uuids ? *uuids : UuidSource::system())
{
}

// The id is made here, before the insert, while the link returned is built from the row the
// backend sends back, not from the values passed in.
QCoro::Task<EntryReference> EntryReferenceGateway::addEntryReference(QUuid sourceEntryId, QUuid targetEntryId)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    const Json body = referenceInsert(m_uuids.next(), *userId, sourceEntryId, targetEntryId);
    const BackendResponse response = co_await m_service.client().from(table).insert(body).select().single().execute();
    co_return decodeJsonValue<EntryReferenceDB>(response.json()).toEntryReference(m_service.clock());
}

QCoro::Task<> EntryReferenceGateway::deleteEntryReference(QUuid referenceId)
{
    co_await m_service.client().from(table).remove().eq(QStringLiteral("id"), lowerText(referenceId)).execute();
}

QCoro::Task<QList<EntryReference>> EntryReferenceGateway::fetchEntryReferences(QUuid entryId)
{
    const QString id = lowerText(entryId);
    const BackendResponse outgoing =
        co_await m_service.client().from(table).select().eq(QStringLiteral("source_entry_id"), id).execute();
    const BackendResponse incoming =
        co_await m_service.client().from(table).select().eq(QStringLiteral("target_entry_id"), id).execute();
    QList<EntryReference> references = referencesFrom(outgoing.json(), m_service.clock());
    // Outgoing links come first. A note linked to itself matches both filters and would appear
    // twice without the merge.
    references.append(referencesFrom(incoming.json(), m_service.clock()));
    co_return mergedReferences(references);
}

// Keeps the first link of each id and otherwise the order of the input: ids 1, 2, 1, 3 give 1, 2,
// 3.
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
