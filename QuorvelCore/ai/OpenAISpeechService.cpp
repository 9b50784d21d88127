/*
 * Turns text into MP3 bytes by one POST, or at most two, to the AI proxy. `synthesize` takes a
 * session token from the AI client and hands the work to `send`, which builds the JSON body, adds
 * the gateway's key and checks the answer. Failed answers leave `send` as `OpenAISpeechError`, and
 * `synthesize` reads kind and status from it to choose between a second attempt and passing the
 * error on. Both coroutines use the service's references and network manager after suspending, so
 * the service must outlive a running request.
 */
#include "ai/OpenAISpeechService.h"

#include "ai/OpenAIService.h"
#include "ai/ProxyWire.h"
#include "gateway/SupabaseService.h"

#include "backend/BackendClient.h"
#include "backend/PlainHttpRequest.h"
#include "support/Json.h"

#include <QtNetwork/QNetworkAccessManager>

using namespace Qt::StringLiterals;

namespace quorvel {

// The base class gets the finished sentence for the user; status and bare message are kept apart
// so that `synthesize` can test the one and log the other.
OpenAISpeechError::OpenAISpeechError(OpenAISpeechErrorKind kind, QString sentence, int statusCode, QString message)
    : KindedError(kind, std::move(sentence))
    , m_statusCode(statusCode)
    , m_message(std::move(message))
{
}

OpenAISpeechError OpenAISpeechError::requestFailed(int statusCode, QString message)
{
    // Built before `message` is moved in the next statement; the other way round the sentence
    // would lose its text. Status 429 with "slow down" gives "Speech request failed (429): slow
    // down".
    QString sentence = u"Speech request failed (%1): "_s.arg(statusCode) + message;
    return OpenAISpeechError(OpenAISpeechErrorKind::requestFailed, std::move(sentence), statusCode, std::move(message));
}

OpenAISpeechError OpenAISpeechError::emptyAudio()
{
    return OpenAISpeechError(OpenAISpeechErrorKind::emptyAudio, u"The speech service returned no audio."_s, 0, {});
}

const QList<OpenAISpeechVoice> &OpenAISpeechService::voices()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference. The id "nova" is also `defaultVoiceID`; change the two together.
    static const QList<OpenAISpeechVoice> list = {
        {u"nova"_s, u"Nova — warm, clear (recommended)"_s}, {u"sage"_s, u"Sage — calm, even"_s},
        {u"alloy"_s, u"Alloy — neutral"_s},                 {u"echo"_s, u"Echo — crisp, low"_s},
        {u"shimmer"_s, u"Shimmer — bright"_s},              {u"ash"_s, u"Ash — soft, low"_s},
        {u"coral"_s, u"Coral — friendly"_s},                {u"onyx"_s, u"Onyx — deep"_s},
        {u"ballad"_s, u"Ballad — expressive"_s},            {u"verse"_s, u"Verse — animated"_s},
    };
    return list;
}

const QString &OpenAISpeechService::readingInstructions()
{
    static const QString text =
        u"Read this aloud clearly and naturally, at a steady, unhurried pace, as if reading a message or an article to "
        u"a colleague. Neutral, friendly tone. Do not perform, dramatize, or add emphasis that is not in the text. Do "
        u"not read out URLs, markup, or stray symbols. Keep the speaker's own language."_s;
    return text;
}

OpenAISpeechService::OpenAISpeechService(OpenAIService &tokens, SupabaseService &supabase, Clock &clock)
    : m_tokens(tokens)
    , m_supabase(supabase)
    , m_clock(clock)
    , m_session(std::make_unique<QNetworkAccessManager>())
{
}

// Defined here because deleting the `unique_ptr` needs the complete `QNetworkAccessManager`, which
// the header only forward-declares.
OpenAISpeechService::~OpenAISpeechService() = default;

QString OpenAISpeechService::errorMessage(const QByteArray &body)
{
    // A field of the wrong type counts as missing: {"message": 5, "error": {"message": "bad
    // voice"}} gives "bad voice", while {"error": "bad voice"} has no usable field and comes back
    // as the whole body text.
    if (const std::optional<Json> json = tryParseJson(body); json && json->is_object()) {
        const auto message = json->find("message");
        if (message != json->end() && message->is_string())
            return QString::fromStdString(message->get<std::string>());
        const auto error = json->find("error");
        if (error != json->end() && error->is_object()) {
            const auto inner = error->find("message");
            if (inner != error->end() && inner->is_string())
                return QString::fromStdString(inner->get<std::string>());
        }
    }
    return utf8TextOrUnknownError(body);
}

QCoro::Task<QByteArray> OpenAISpeechService::synthesize(QString text, QString voice, std::optional<QString> instructions)
{
    // Fetched outside the `try`, so token errors reach the caller unchanged, and one token serves
    // both attempts.
    const QString token = co_await m_tokens.fetchAPIKey();
    try {
        // The `co_await` must stay inside the `try` for the handler to see the failure. The
        // arguments are copied, not moved, since a second attempt needs them again.
        co_return co_await send(text, voice, instructions, token);
    } catch (const OpenAISpeechError &error) {
        if (error.kind() != OpenAISpeechErrorKind::requestFailed || error.statusCode() != 400 || !instructions)
            throw;
        m_log.info(u"🔈", u"400 with instructions ("_s + error.message() + u"); retrying without them"_s);
    }
    // The retry stands after the handler because C++ forbids `co_await` inside a `catch` block. A
    // failure here goes straight to the caller, so there is no third attempt.
    co_return co_await send(text, voice, std::nullopt, token);
}

QCoro::Task<QByteArray> OpenAISpeechService::send(QString text, QString voice, std::optional<QString> instructions,
                                                  QString token)
{
    Json body = {{"model", "gpt-4o-mini-tts"},
                 {"input", text.toStdString()},
                 {"voice", voice.toStdString()},
                 {"response_format", "mp3"}};
    if (instructions)
        body["instructions"] = instructions->toStdString();
    QList<QPair<QByteArray, QByteArray>> headers = bearerJsonHeaders(token);
    headers.append({QByteArrayLiteral("apikey"), m_supabase.config().anonKey.toUtf8()});
    const BackendResponse response =
        co_await m_supabase.client().sendPlainAsSession(m_session.get(), &m_clock, QUrl(m_supabase.config().aiProxyURL() + u"/audio/speech"_s),
                                  QByteArrayLiteral("POST"), std::move(headers), QByteArray::fromStdString(body.dump()),
                                  RequestTimeLimit::inactivity(requestTimeout));
    // Status comes before the empty check, so a 500 without a body is `requestFailed`, and
    // `emptyAudio` means a 200 that carried no bytes.
    if (response.status != 200)
        throw OpenAISpeechError::requestFailed(response.status, errorMessage(response.body));
    if (response.body.isEmpty())
        throw OpenAISpeechError::emptyAudio();
    co_return response.body;
}

} // namespace quorvel
