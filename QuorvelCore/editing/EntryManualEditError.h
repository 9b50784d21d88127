#pragma once

#include "support/QuorvelError.h"

#include <exception>

namespace quorvel {

enum class EntryManualEditErrorKind { network, notAuthenticated, emptyTitle, emptyTranscription, notFound, cannotLinkEntryToItself };

// The error of a hand edit of a note; what() is the user's sentence (for network: the underlying
// failure's own description).
class EntryManualEditError : public KindedError<EntryManualEditErrorKind>
{
public:
    static EntryManualEditError network(QString message) { return EntryManualEditError(EntryManualEditErrorKind::network, std::move(message)); }
    // The failure it stands for, so that whoever explains it can name the real cause.
    static EntryManualEditError network(QString message, std::exception_ptr cause)
    {
        EntryManualEditError error(EntryManualEditErrorKind::network, std::move(message));
        error.m_cause = std::move(cause);
        return error;
    }
    // What a network error stands for, when it was made from a caught failure.
    const std::exception_ptr &cause() const { return m_cause; }
    static EntryManualEditError notAuthenticated() { return EntryManualEditError(EntryManualEditErrorKind::notAuthenticated); }
    static EntryManualEditError emptyTitle() { return EntryManualEditError(EntryManualEditErrorKind::emptyTitle); }
    static EntryManualEditError emptyTranscription() { return EntryManualEditError(EntryManualEditErrorKind::emptyTranscription); }
    static EntryManualEditError notFound() { return EntryManualEditError(EntryManualEditErrorKind::notFound); }
    static EntryManualEditError cannotLinkEntryToItself() { return EntryManualEditError(EntryManualEditErrorKind::cannotLinkEntryToItself); }

    friend bool operator==(const EntryManualEditError &a, const EntryManualEditError &b)
    {
        return a.kind() == b.kind() && a.sentence() == b.sentence();
    }

private:
    std::exception_ptr m_cause;

    explicit EntryManualEditError(EntryManualEditErrorKind kind, QString message = {})
        : KindedError(kind, sentenceFor(kind, std::move(message)))
    {
    }

    static QString sentenceFor(EntryManualEditErrorKind kind, QString message)
    {
        switch (kind) {
        case EntryManualEditErrorKind::network: return message;
        case EntryManualEditErrorKind::notAuthenticated: return QStringLiteral("Sign in to save this entry.");
        case EntryManualEditErrorKind::emptyTitle: return QStringLiteral("Enter a title first.");
        case EntryManualEditErrorKind::emptyTranscription:
            return QStringLiteral("The recording did not contain any transcribed speech.");
        case EntryManualEditErrorKind::notFound: return QStringLiteral("This entry or task could not be found.");
        case EntryManualEditErrorKind::cannotLinkEntryToItself: return QStringLiteral("An entry cannot link to itself.");
        }
        return message;
    }
};

} // namespace quorvel
