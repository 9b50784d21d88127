/*
 * Gives each failure kind one fixed sentence, except network, whose sentence is the text handed to
 * its factory. The constructor is private, so errors are built through the static factories, and
 * sentenceFor picks the sentence before the base class stores it with the kind.
 */
#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

enum class EntryConversationErrorKind { network, notAuthenticated, emptyMessage, emptyTranscription };

// The error of a follow-up or a question about a note; what() is the user's sentence (for network: the
// underlying failure's own description).
class EntryConversationError : public KindedError<EntryConversationErrorKind>
{
public:
    static EntryConversationError network(QString message) { return EntryConversationError(EntryConversationErrorKind::network, std::move(message)); }
    static EntryConversationError notAuthenticated() { return EntryConversationError(EntryConversationErrorKind::notAuthenticated); }
    static EntryConversationError emptyMessage() { return EntryConversationError(EntryConversationErrorKind::emptyMessage); }
    static EntryConversationError emptyTranscription() { return EntryConversationError(EntryConversationErrorKind::emptyTranscription); }

    // The sentence matters only between two network errors, which differ when their descriptions
    // differ; for the other kinds it follows from the kind.
    friend bool operator==(const EntryConversationError &a, const EntryConversationError &b)
    {
        return a.kind() == b.kind() && a.sentence() == b.sentence();
    }

private:
    explicit EntryConversationError(EntryConversationErrorKind kind, QString message = {})
        : KindedError(kind, sentenceFor(kind, std::move(message)))
    {
    }

    // Static because it runs while the base class is still being constructed, when no member of
    // this object may be used.
    static QString sentenceFor(EntryConversationErrorKind kind, QString message)
    {
        switch (kind) {
        case EntryConversationErrorKind::network: return message;
        case EntryConversationErrorKind::notAuthenticated: return QStringLiteral("Sign in to continue this note.");
        case EntryConversationErrorKind::emptyMessage: return QStringLiteral("Enter a message first.");
        case EntryConversationErrorKind::emptyTranscription:
            return QStringLiteral("The recording did not contain any transcribed speech.");
        }
        // Reached only for a value outside the four enumerators.
        return message;
    }
};

} // namespace quorvel
