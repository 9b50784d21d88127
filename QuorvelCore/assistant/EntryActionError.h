#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

enum class EntryActionErrorKind { invalidInput, network, notAuthenticated };

// The error of a note's extras (and of the hand-off brief service); what() is the user's sentence,
// `detail()` the message of invalidInput or the description of a network failure (for logs).
class EntryActionError : public KindedError<EntryActionErrorKind>
{
public:
    static EntryActionError invalidInput(QString message) { return EntryActionError(EntryActionErrorKind::invalidInput, std::move(message)); }
    static EntryActionError network(QString description) { return EntryActionError(EntryActionErrorKind::network, std::move(description)); }
    static EntryActionError notAuthenticated() { return EntryActionError(EntryActionErrorKind::notAuthenticated, {}); }

    const QString &detail() const { return m_detail; }

    // The same case with the same text.
    friend bool operator==(const EntryActionError &a, const EntryActionError &b)
    {
        return a.kind() == b.kind() && a.m_detail == b.m_detail;
    }

private:
    EntryActionError(EntryActionErrorKind kind, QString detail)
        : KindedError(kind, sentenceFor(kind, detail))
        , m_detail(std::move(detail))
    {
    }

    static QString sentenceFor(EntryActionErrorKind kind, const QString &detail)
    {
        switch (kind) {
        case EntryActionErrorKind::invalidInput: return detail;
        case EntryActionErrorKind::notAuthenticated: return QStringLiteral("Sign in to use this action.");
        case EntryActionErrorKind::network:
            return QStringLiteral("Couldn't reach the server. Check your connection and try again.");
        }
        return detail;
    }

    QString m_detail;
};

} // namespace quorvel
