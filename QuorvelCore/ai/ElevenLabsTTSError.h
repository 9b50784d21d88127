#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QString>

namespace quorvel {

enum class ElevenLabsTTSErrorKind {
    textTooLong,
    networkError,
    apiError,
    emptyText,
    apiKeyNotFound,
    unauthorized,
    rateLimitExceeded,
    invalidResponse,
};

// Every failure of the natural-voice speech service, with the sentence the user sees.
class ElevenLabsTTSError : public KindedError<ElevenLabsTTSErrorKind>
{
public:
    static ElevenLabsTTSError textTooLong(qint64 length, qint64 limit);
    // `underlyingDescription`: the user sentence of the transport error underneath.
    static ElevenLabsTTSError networkError(const QString &underlyingDescription);
    // The service's message is the whole sentence.
    static ElevenLabsTTSError apiError(int statusCode, const QString &message);
    static ElevenLabsTTSError emptyText();
    static ElevenLabsTTSError apiKeyNotFound();
    static ElevenLabsTTSError unauthorized();
    static ElevenLabsTTSError rateLimitExceeded();
    static ElevenLabsTTSError invalidResponse();

    // Payloads: the text's length and the limit (textTooLong), the status code (apiError).
    qint64 length() const { return m_length; }
    qint64 limit() const { return m_limit; }
    int statusCode() const { return m_statusCode; }

private:
    ElevenLabsTTSError(ElevenLabsTTSErrorKind kind, QString sentence)
        : KindedError(kind, std::move(sentence))
    {
    }
    qint64 m_length = 0;
    qint64 m_limit = 0;
    int m_statusCode = 0;
};

} // namespace quorvel
