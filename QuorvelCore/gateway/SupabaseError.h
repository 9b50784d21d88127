#pragma once

#include "support/QuorvelError.h"

#include <exception>

namespace quorvel {

enum class SupabaseErrorKind { secretNotFound, notAuthenticated, notFound, invalidData, invalidResponse, fileNotFound };

// Errors the gateway raises itself (client errors pass through unchanged). `sentenceFor` gives each kind the sentence
// the user reads.
class SupabaseError : public KindedError<SupabaseErrorKind>
{
public:
    explicit SupabaseError(SupabaseErrorKind kind);
    static SupabaseError secretNotFound(const QString &name);

    static QString sentenceFor(SupabaseErrorKind kind, const QString &secretName = {});

private:
    SupabaseError(SupabaseErrorKind kind, QString sentence);
};

// Thrown when the backend settings cannot make a configuration.
class SupabaseConfigError : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

} // namespace quorvel
