#include "ai/OpenAIError.h"

namespace quorvel {

OpenAIError::OpenAIError(OpenAIErrorKind kind, QString message)
    : KindedError(kind, errorDescription(kind, message))
    , m_message(std::move(message))
{
}

OpenAIError OpenAIError::apiError(QString message)
{
    return OpenAIError(OpenAIErrorKind::apiError, std::move(message));
}

QString OpenAIError::errorDescription(OpenAIErrorKind kind, const QString &message)
{
    switch (kind) {
    case OpenAIErrorKind::apiError:
        return QStringLiteral("AI service error: ") + message;
    case OpenAIErrorKind::invalidAudioFile:
        return QStringLiteral("Invalid audio file. Please try recording again.");
    case OpenAIErrorKind::invalidResponse:
        return QStringLiteral("Invalid response from AI service. Please try again.");
    case OpenAIErrorKind::emptyCompletion:
        return QStringLiteral("The AI returned an empty result. Please try again.");
    case OpenAIErrorKind::invalidJSON:
        return QStringLiteral("Could not process AI response. Please try again.");
    case OpenAIErrorKind::apiKeyNotFound:
        return QStringLiteral("AI service not configured. Please check settings.");
    case OpenAIErrorKind::rateLimitExceeded:
        return QStringLiteral("AI service temporarily busy. Please wait and try again.");
    case OpenAIErrorKind::networkError:
        return QStringLiteral("Network timeout or connection error. For long recordings, processing may take several "
                              "minutes. Your audio is saved and will continue processing in the background.");
    case OpenAIErrorKind::notAuthenticated:
        return QStringLiteral("Not authenticated. Please sign in and try again.");
    }
    return QString();
}

} // namespace quorvel
