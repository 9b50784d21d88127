/*
 * Turns text into speech audio by posting it to the AI proxy and mapping every outcome to audio
 * bytes or an ElevenLabsTTSError. synthesize checks the text, raises the processing flag, gets a
 * session token, sends the request and then sorts the answer by status. An in-memory variant
 * records the texts it is given and answers with preset audio.
 */
#include "ai/ElevenLabsTTSService.h"

#include "ai/ElevenLabsTTSError.h"
#include "ai/ProxyWire.h"
#include "gateway/SupabaseService.h"

#include "backend/BackendError.h"
#include "backend/BackendRequest.h"
#include "backend/BackendClient.h"
#include "backend/PlainHttpRequest.h"
#include "support/Json.h"
#include "support/TextRules.h"

#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>

using namespace Qt::StringLiterals;

namespace quorvel {

QCoro::Task<QByteArray> InMemoryTextToSpeech::synthesize(QString text, QString)
{
    m_texts.append(text);
    QByteArray answer = audio; // a member given to co_return would be moved from
    co_return answer;
}

ElevenLabsTTSService::ElevenLabsTTSService(SupabaseService &supabase, Clock &clock,
                                           std::function<QCoro::Task<QString>()> sessionToken, QObject *parent)
    : QObject(parent)
    , m_supabase(supabase)
    , m_clock(clock)
    , m_sessionToken(std::move(sessionToken))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
}

// Destroying m_network needs the complete QNetworkAccessManager type, which is included above.
ElevenLabsTTSService::~ElevenLabsTTSService() = default;

void ElevenLabsTTSService::setProcessing(bool value)
{
    // The signal goes out on every call, even when the value stays the same.
    m_isProcessing = value;
    Q_EMIT isProcessingChanged();
}

QCoro::Task<QString> ElevenLabsTTSService::accessToken()
{
    // A token function given to the constructor takes precedence; an empty one means the gateway's
    // current token is used.
    if (m_sessionToken)
        co_return co_await m_sessionToken();
    co_return co_await m_supabase.currentAccessToken();
}

// Finds the readable part of an error body. {"detail":{"message":"Bad voice"}} and {"detail":"Bad
// voice"} both give "Bad voice". An object without a usable detail gives nothing, so the caller's
// own sentence applies, while a body that is not a JSON object is returned as text.
std::optional<QString> ElevenLabsTTSService::errorDetail(const QByteArray &body)
{
    const std::optional<Json> json = tryParseJson(body);
    if (json && json->is_object()) {
        const auto detail = json->find("detail");
        if (detail == json->end())
            return std::nullopt;
        if (detail->is_object()) {
            const auto message = detail->find("message");
            if (message != detail->end() && message->is_string())
                return QString::fromStdString(message->get<std::string>());
        }
        if (detail->is_string())
            return QString::fromStdString(detail->get<std::string>());
        return std::nullopt;
    }
    return utf8Text(body);
}

QCoro::Task<QByteArray> ElevenLabsTTSService::synthesize(QString text, QString voiceID)
{
    const QString trimmed = trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        throw ElevenLabsTTSError::emptyText();
    // Measured after trimming, and a text of exactly maxCharacters passes. Both text checks come
    // before the flag is raised, so a rejected text never shows as processing.
    if (const qsizetype length = graphemeCount(trimmed); length > maxCharacters)
        throw ElevenLabsTTSError::textTooLong(length, maxCharacters);

    setProcessing(true);
    QPointer<ElevenLabsTTSService> self(this);
    // Its destructor lowers the flag on every way out, whether by return or by throw. The QPointer
    // is needed because the service may be destroyed while the coroutine waits.
    struct Clear
    {
        QPointer<ElevenLabsTTSService> service;
        ~Clear()
        {
            if (service)
                service->setProcessing(false);
        }
    } clear{self};

    QString token;
    try {
        // A failure to get the token is not passed on: the token stays empty and is reported as
        // apiKeyNotFound below.
        token = co_await accessToken();
    } catch (const std::exception &) {
    }
    if (token.isEmpty())
        throw ElevenLabsTTSError::apiKeyNotFound();

    // The voice is one path segment: an id holding "/", "?" or "#" cannot reach another proxy path.
    const QUrl url(m_supabase.config().aiProxyURL() + u"/tts/"_s + QString::fromLatin1(wire::encodePathSegment(voiceID)));
    if (!url.isValid() || url.host().isEmpty())
        throw ElevenLabsTTSError::invalidResponse();
    const Json body = {{"text", trimmed.toStdString()},
                       {"model_id", m_modelID.toStdString()},
                       {"voice_settings", {{"stability", 0.5}, {"similarity_boost", 0.75}}}};

    BackendResponse response;
    try {
        QList<QPair<QByteArray, QByteArray>> headers = bearerJsonHeaders(token);
        headers.insert(1, {QByteArrayLiteral("Accept"), QByteArrayLiteral("audio/mpeg")});
        response = co_await m_supabase.client().sendPlainAsSession(m_network.get(), &m_clock, url, QByteArrayLiteral("POST"), std::move(headers),
                                             QByteArray::fromStdString(body.dump()),
                                             RequestTimeLimit::inactivity(requestTimeout));
    } catch (const std::exception &error) {
        // Anything thrown while sending becomes a network error. An answer with an error status is
        // handled by the switch instead.
        throw ElevenLabsTTSError::networkError(QString::fromUtf8(error.what()));
    }
    switch (response.status) {
    case 200:
        // A success without any bytes is treated as a failure, so callers never receive empty
        // audio.
        if (response.body.isEmpty())
            throw ElevenLabsTTSError::invalidResponse();
        co_return response.body;
    case 401:
        throw ElevenLabsTTSError::unauthorized();
    case 422:
        throw ElevenLabsTTSError::apiError(422, errorDetail(response.body).value_or(u"Invalid request to ElevenLabs."_s));
    case 429:
        throw ElevenLabsTTSError::rateLimitExceeded();
    default:
        // The service's own explanation is preferred. A 500 whose body is {} reads "Status 500
        // from ElevenLabs."
        throw ElevenLabsTTSError::apiError(
            response.status,
            errorDetail(response.body).value_or(u"Status %1 from ElevenLabs."_s.arg(response.status)));
    }
}

} // namespace quorvel
