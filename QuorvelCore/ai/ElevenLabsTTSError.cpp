/*
 * Builds the speech service's failures, each pairing a kind for code to branch on with a finished
 * sentence for the user. The constructor is private, so errors come from these factories; two of
 * them also store numbers, which stay zero in the others.
 */
#include "ai/ElevenLabsTTSError.h"

namespace quorvel {

ElevenLabsTTSError ElevenLabsTTSError::textTooLong(qint64 length, qint64 limit)
{
    // The numbers go into both the sentence and the payload: 6000 against a limit of 5000 reads
    // "is 6000 characters" and "The limit is 5000."
    ElevenLabsTTSError error(ElevenLabsTTSErrorKind::textTooLong,
                             QStringLiteral("The summary is %1 characters, too long for one audio file. The limit is %2.")
                                 .arg(length)
                                 .arg(limit));
    error.m_length = length;
    error.m_limit = limit;
    return error;
}

ElevenLabsTTSError ElevenLabsTTSError::networkError(const QString &underlyingDescription)
{
    // The underlying text is appended as it stands, so it should already be readable to a user.
    return ElevenLabsTTSError(ElevenLabsTTSErrorKind::networkError,
                              QStringLiteral("Network error talking to ElevenLabs: ") + underlyingDescription);
}

ElevenLabsTTSError ElevenLabsTTSError::apiError(int statusCode, const QString &message)
{
    // No text is added around the message and the status code is not shown, so the caller must
    // supply a full sentence when the service gave none.
    ElevenLabsTTSError error(ElevenLabsTTSErrorKind::apiError, message);
    error.m_statusCode = statusCode;
    return error;
}

ElevenLabsTTSError ElevenLabsTTSError::emptyText()
{
    return ElevenLabsTTSError(ElevenLabsTTSErrorKind::emptyText, QStringLiteral("There's no summary text to read yet."));
}

ElevenLabsTTSError ElevenLabsTTSError::apiKeyNotFound()
{
    return ElevenLabsTTSError(
        ElevenLabsTTSErrorKind::apiKeyNotFound,
        QStringLiteral("ElevenLabs API key isn't configured in Supabase. Add ELEVENLABS_API_KEY to your vault."));
}

ElevenLabsTTSError ElevenLabsTTSError::unauthorized()
{
    return ElevenLabsTTSError(
        ElevenLabsTTSErrorKind::unauthorized,
        QStringLiteral("ElevenLabs rejected the API key. Check that it's valid and has TTS credits."));
}

ElevenLabsTTSError ElevenLabsTTSError::rateLimitExceeded()
{
    return ElevenLabsTTSError(ElevenLabsTTSErrorKind::rateLimitExceeded,
                              QStringLiteral("ElevenLabs is busy. Try again in a moment."));
}

ElevenLabsTTSError ElevenLabsTTSError::invalidResponse()
{
    return ElevenLabsTTSError(ElevenLabsTTSErrorKind::invalidResponse,
                              QStringLiteral("Unexpected response from ElevenLabs."));
}

} // namespace quorvel
