#include "ai/OpenAIService.h"

#include "ai/OpenAIError.h"
#include "ai/ProxyWire.h"
#include "gateway/SupabaseService.h"

#include "audio/AudioFileReader.h"
#include "audio/AudioRangeExport.h"
#include "backend/BackendError.h"
#include "backend/BackendClient.h"
#include "backend/PlainHttpRequest.h"
#include "support/TextRules.h"
#include "support/WithTimeout.h"

#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// What the token failure log calls the error's domain and code.
std::pair<QString, int> errorDomainAndCode(const std::exception &error)
{
    if (const auto *backend = dynamic_cast<const BackendError *>(&error))
        return {u"BackendError"_s, int(backend->kind())};
    if (const auto *ai = dynamic_cast<const OpenAIError *>(&error))
        return {u"OpenAIError"_s, int(ai->kind())};
    if (dynamic_cast<const TimeoutError *>(&error))
        return {u"TimeoutError"_s, 0};
    return {u"std::exception"_s, 0};
}

} // namespace

TranscriptionAudio TranscriptionAudio::ffmpeg()
{
    return TranscriptionAudio{&AudioFileReader::duration, &AudioRangeExport::exportRange};
}

OpenAIService::OpenAIService(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_supabase(collaborators.supabase)
    , m_clock(collaborators.clock)
    , m_uuids(collaborators.uuids)
    , m_sessionToken(std::move(collaborators.sessionToken))
    , m_limits(collaborators.limits)
    , m_audio(std::move(collaborators.audio))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    const TranscriptionAudio ffmpeg = TranscriptionAudio::ffmpeg();
    if (!m_audio.duration)
        m_audio.duration = ffmpeg.duration;
    if (!m_audio.exportRange)
        m_audio.exportRange = ffmpeg.exportRange;
}

OpenAIService::~OpenAIService() = default;

void OpenAIService::setProcessing(bool value)
{
    // Observers see every change on the UI thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, value] { setProcessing(value); }, Qt::QueuedConnection);
        return;
    }
    m_isProcessing = value;
    Q_EMIT isProcessingChanged();
}

QString OpenAIService::aiProxyURL() const
{
    return m_supabase.config().aiProxyURL();
}

QCoro::Task<QString> OpenAIService::readSessionToken()
{
    if (m_sessionToken)
        co_return co_await m_sessionToken();
    co_return co_await m_supabase.currentAccessToken();
}

QCoro::Task<QString> OpenAIService::withTimeout(double seconds, QCoro::Task<QString> operation)
{
    try {
        co_return co_await quorvel::withTimeout(&m_clock, seconds, std::move(operation));
    } catch (const TimeoutError &) {
        throw OpenAIError::networkError();
    }
}

QCoro::Task<QString> OpenAIService::fetchAPIKey()
{
    try {
        co_return co_await withTimeout(tokenTimeoutSeconds, readSessionToken());
    } catch (const std::exception &error) {
        const auto [domain, code] = errorDomainAndCode(error);
        const QString description = QString::fromUtf8(error.what());
        m_log.error(u"❌", u"Failed to fetch OpenAI API key from Supabase: "_s + description);
        m_log.error({}, u"   Error domain: "_s + domain);
        m_log.error({}, u"   Error code: "_s + QString::number(code));
        m_log.error({}, u"   Description: "_s + description);
    }
    throw OpenAIError::apiKeyNotFound();
}

QCoro::Task<BackendResponse> OpenAIService::post(QString url, QList<QPair<QByteArray, QByteArray>> headers,
                                                 QByteArray body, RequestTimeLimit timeLimit)
{
    co_return co_await m_supabase.client().sendPlainAsSession(m_network.get(), &m_clock, QUrl(url), QByteArrayLiteral("POST"), std::move(headers),
                                        std::move(body), timeLimit);
}

QCoro::Task<QString> OpenAIService::sendChatRequest(ChatRequest request, QString token)
{
    const QByteArray body = QByteArray::fromStdString(request.toJson().dump());
    try {
        const BackendResponse response =
            co_await post(aiProxyURL() + u"/chat/completions"_s,
                          bearerJsonHeaders(token), body,
                          RequestTimeLimit::whole(chatTimeout));
        if (response.status == 200)
            co_return decodeChatContent(response.body);
        failProxyAnswer(response, u"OpenAI API"_s);
    } catch (const OpenAIError &) {
        throw;
    } catch (const std::exception &error) {
        m_log.error(u"❌", u"Network error: "_s + QString::fromUtf8(error.what()));
    }
    throw OpenAIError::networkError();
}

void OpenAIService::failProxyAnswer(const BackendResponse &response, const QString &api) const
{
    if (response.status == 401) {
        m_log.error(u"❌", api + u": Unauthorized - Invalid API key"_s);
        throw OpenAIError::apiKeyNotFound();
    }
    if (response.status == 429) {
        m_log.error(u"❌", api + u": Rate limit exceeded"_s);
        throw OpenAIError::rateLimitExceeded();
    }
    const QString message = utf8TextOrUnknownError(response.body);
    m_log.error(u"❌", api + u" error (%1): "_s.arg(response.status) + message);
    throw OpenAIError::apiError(message);
}

QString OpenAIService::decodeChatContent(const QByteArray &body)
{
    LenientResponse response;
    try {
        response = LenientResponse::fromJson(parseJson(body));
    } catch (const JsonDecodingError &) {
        throw OpenAIError::invalidResponse();
    }
    if (response.choices.isEmpty())
        throw OpenAIError::emptyCompletion();
    const std::optional<QString> &content = response.choices.first().message.content;
    if (!content || trimmedWhitespaceAndNewlines(*content).isEmpty())
        throw OpenAIError::emptyCompletion();
    return *content;
}

QCoro::Task<QString> OpenAIService::runChat(ChatRequest request)
{
    const QString token = co_await fetchAPIKey();
    co_return co_await sendChatRequest(std::move(request), token);
}

QString OpenAIService::strippedJsonAnswer(const QString &answer)
{
    QString text = trimmedWhitespaceAndNewlines(answer);
    text.replace(u"```json"_s, QString());
    text.replace(u"```"_s, QString());
    return trimmedWhitespaceAndNewlines(text);
}

} // namespace quorvel
