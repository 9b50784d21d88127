#pragma once

#include "notes/EntryReference.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace quorvel {

class SupabaseService;
class UuidSource;

// Links between notes (entry_references). Stored directed; a note lists its links from both ends.
class EntryReferenceGateway
{
public:
    explicit EntryReferenceGateway(SupabaseService &service, UuidSource *uuids = nullptr);

    // Throws SupabaseError(notAuthenticated) without a signed-in user, before any request.
    QCoro::Task<EntryReference> addEntryReference(QUuid sourceEntryId, QUuid targetEntryId);
    // A link id without a row does not fail.
    QCoro::Task<> deleteEntryReference(QUuid referenceId);
    // Outgoing links first, then incoming ones; each link once (first occurrence wins).
    QCoro::Task<QList<EntryReference>> fetchEntryReferences(QUuid entryId);

    // Keeps the first occurrence of each id, in order.
    static QList<EntryReference> mergedReferences(const QList<EntryReference> &references);

private:
    SupabaseService &m_service;
    UuidSource &m_uuids;
};

} // namespace quorvel
