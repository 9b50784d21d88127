#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

enum class EntryEditErrorKind { network, notAuthenticated, notFound, entryStillProcessing, notRetryable };

// The error of a change to an existing note. It carries no sentence for people: each screen that
// catches it writes its own. what() is for the log (for network: the underlying failure's description).
class EntryEditError : public KindedError<EntryEditErrorKind>
{
public:
    static EntryEditError network(QString description) { return EntryEditError(EntryEditErrorKind::network, std::move(description)); }
    static EntryEditError notAuthenticated() { return EntryEditError(EntryEditErrorKind::notAuthenticated, QStringLiteral("not signed in")); }
    static EntryEditError notFound() { return EntryEditError(EntryEditErrorKind::notFound, QStringLiteral("not found")); }
    static EntryEditError entryStillProcessing() { return EntryEditError(EntryEditErrorKind::entryStillProcessing, QStringLiteral("entry still processing")); }
    static EntryEditError notRetryable() { return EntryEditError(EntryEditErrorKind::notRetryable, QStringLiteral("entry cannot be retried")); }

    friend bool operator==(const EntryEditError &a, const EntryEditError &b)
    {
        return a.kind() == b.kind() && a.sentence() == b.sentence();
    }

private:
    EntryEditError(EntryEditErrorKind kind, QString text)
        : KindedError(kind, std::move(text))
    {
    }
};

} // namespace quorvel
