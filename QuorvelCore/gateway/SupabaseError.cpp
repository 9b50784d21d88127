/*
 * Builds the gateway's errors from a kind and the sentence that belongs to it. The public
 * constructor looks the sentence up by kind alone; secretNotFound uses the private one, because
 * its sentence also contains the secret's name.
 */
#include "gateway/SupabaseError.h"

namespace quorvel {

SupabaseError::SupabaseError(SupabaseErrorKind kind)
    : SupabaseError(kind, sentenceFor(kind))
{
}

SupabaseError::SupabaseError(SupabaseErrorKind kind, QString sentence)
    : KindedError(kind, std::move(sentence))
{
}

SupabaseError SupabaseError::secretNotFound(const QString &name)
{
    return SupabaseError(SupabaseErrorKind::secretNotFound, sentenceFor(SupabaseErrorKind::secretNotFound, name));
}

QString SupabaseError::sentenceFor(SupabaseErrorKind kind, const QString &secretName)
{
    // Without a default case a compiler can warn about a kind that has no sentence; such a kind
    // would get the empty text after the switch.
    switch (kind) {
    case SupabaseErrorKind::secretNotFound:
        return QStringLiteral("Secret '") + secretName + QStringLiteral("' not found");
    case SupabaseErrorKind::notAuthenticated:
        return QStringLiteral("User not authenticated");
    case SupabaseErrorKind::notFound:
        return QStringLiteral("Resource not found");
    case SupabaseErrorKind::invalidData:
        return QStringLiteral("Invalid data");
    case SupabaseErrorKind::invalidResponse:
        return QStringLiteral("Invalid response from server");
    case SupabaseErrorKind::fileNotFound:
        return QStringLiteral("File not found");
    }
    return {};
}

} // namespace quorvel
