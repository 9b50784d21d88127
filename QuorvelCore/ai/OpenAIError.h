#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QString>

namespace quorvel {

enum class OpenAIErrorKind {
    apiError,
    invalidAudioFile,
    invalidResponse,
    emptyCompletion,
    invalidJSON,
    apiKeyNotFound,
    rateLimitExceeded,
    networkError,
    notAuthenticated,
};

// Every failure of the AI services client, with the sentence the user sees.
class OpenAIError : public KindedError<OpenAIErrorKind>
{
public:
    // The proxy's message, unchanged, for `apiError`; empty for every other case.
    static OpenAIError apiError(QString message);
    static OpenAIError invalidAudioFile() { return OpenAIError(OpenAIErrorKind::invalidAudioFile); }
    static OpenAIError invalidResponse() { return OpenAIError(OpenAIErrorKind::invalidResponse); }
    static OpenAIError emptyCompletion() { return OpenAIError(OpenAIErrorKind::emptyCompletion); }
    static OpenAIError invalidJSON() { return OpenAIError(OpenAIErrorKind::invalidJSON); }
    static OpenAIError apiKeyNotFound() { return OpenAIError(OpenAIErrorKind::apiKeyNotFound); }
    static OpenAIError rateLimitExceeded() { return OpenAIError(OpenAIErrorKind::rateLimitExceeded); }
    static OpenAIError networkError() { return OpenAIError(OpenAIErrorKind::networkError); }
    static OpenAIError notAuthenticated() { return OpenAIError(OpenAIErrorKind::notAuthenticated); }

    const QString &message() const { return m_message; }

    static QString errorDescription(OpenAIErrorKind kind, const QString &message = {});

private:
    explicit OpenAIError(OpenAIErrorKind kind, QString message = {});
    QString m_message;
};

} // namespace quorvel
