/*
 * Sends texts to the AI proxy and gives back their vectors. The single and batch calls each fill
 * an EmbeddingRequest and pass it to request, which holds `isProcessing` up around exchange;
 * exchange fetches the token, posts the body and decodes the answer on a worker, while failAnswer
 * turns a status other than 200 into an exception. Texts are sent as given: prepareText is a
 * separate step for whoever needs cleaning and cutting.
 */
#include "semantic/EmbeddingService.h"

#include "ai/ProxyWire.h"
#include "gateway/SupabaseService.h"
#include "semantic/CosineSimilarity.h"

#include "backend/BackendClient.h"
#include "backend/PlainHttpRequest.h"
#include "support/Clock.h"
#include "support/ErrorDescription.h"
#include "support/OffThread.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"

#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>

#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace quorvel {

// The gateway, the clock and a given id source are held by reference, so they must outlive the
// service. A null `uuids` selects the system source.
EmbeddingService::EmbeddingService(SupabaseService &supabase, Clock &clock, UuidSource *uuids, QObject *parent)
    : QObject(parent)
    , m_supabase(supabase)
    , m_clock(clock)
    , m_uuids(uuids ? *uuids : UuidSource::system())
    , m_network(std::make_unique<QNetworkAccessManager>())
{
}

EmbeddingService::~EmbeddingService() = default;

EmbeddingService &EmbeddingService::shared()
{
    static EmbeddingService *const instance = [] {
        SupabaseService &supabase = SupabaseService::shared();
        // Takes the gateway's own clock, so both work from the same time.
        return new EmbeddingService(supabase, supabase.clock());
    }();
    return *instance;
}

void EmbeddingService::setProcessing(bool value)
{
    // A call from another thread is queued to the service's own thread, so the flag may still hold
    // its old value when that call returns. With `this` as the context, Qt drops the queued call
    // if the service is destroyed first.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, value] { setProcessing(value); }, Qt::QueuedConnection);
        return;
    }
    m_isProcessing = value;
    Q_EMIT isProcessingChanged();
}

// Walks the text by code point and holds each blank back until another visible character follows,
// which also trims both ends: "  a \n b " becomes "a b".
QString EmbeddingService::prepareText(const QString &text, int tokenBudget)
{
    QString cleaned;
    cleaned.reserve(text.size());
    bool pendingBlank = false;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is joined into one code point for the whitespace test, then copied as
        // its two code units.
        const char32_t code = text.at(i).isHighSurrogate() && i + 1 < text.size()
                                  ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                  : char32_t(text.at(i).unicode());
        const qsizetype width = code > 0xFFFF ? 2 : 1;
        if (isWhitespaceOrNewline(code)) {
            pendingBlank = !cleaned.isEmpty();
        } else {
            if (pendingBlank)
                cleaned += u' ';
            pendingBlank = false;
            cleaned += QStringView(text).mid(i, width);
        }
        i += width;
    }
    // A budget of 2 tokens allows 8 characters: "abcdefghi" becomes "abcdefgh...", the dots coming
    // on top of the budget. A negative budget counts as 0, which leaves just "..." of a text that
    // is not blank.
    const qsizetype budget = 4 * qsizetype(std::max(tokenBudget, 0));
    // Code units bound characters from above, so a short text needs no grapheme count.
    if (cleaned.size() <= budget || graphemeCount(cleaned) <= budget)
        return cleaned;
    return graphemePrefix(cleaned, budget) + u"..."_s;
}

float EmbeddingService::cosineSimilarity(const QList<float> &a, const QList<float> &b)
{
    // The qualified name is needed: a plain call would find this member first and recurse.
    return quorvel::cosineSimilarity(a, b);
}

QCoro::Task<QList<float>> EmbeddingService::generateEmbedding(QString text, std::optional<int> dimensions)
{
    EmbeddingRequest body;
    body.input = std::move(text);
    body.dimensions = dimensions.value_or(embeddingDimensions);
    const EmbeddingResponse response = co_await request(std::move(body), RequestShape::single);
    if (response.data.isEmpty())
        throw EmbeddingError::noEmbeddingReturned();
    QList<float> vector = response.data.first().embedding;
    m_log.info(u"✅", u"Generated embedding with "_s + QString::number(vector.size()) + u" dimensions"_s);
    co_return vector;
}

QCoro::Task<QList<QList<float>>> EmbeddingService::generateEmbeddings(QStringList texts, std::optional<int> dimensions)
{
    // Checked before anything is sent: 2,048 texts pass, 2,049 throw. The exception reaches the
    // caller when it awaits the task.
    if (texts.size() > maxBatchInputs)
        throw EmbeddingError::tooManyInputs();
    EmbeddingRequest body;
    body.input = std::move(texts);
    body.dimensions = dimensions.value_or(embeddingDimensions);
    EmbeddingResponse response = co_await request(std::move(body), RequestShape::batch);
    // The answer's array order, whatever "index" says.
    QList<QList<float>> vectors;
    vectors.reserve(response.data.size());
    for (EmbeddingResponse::Item &item : response.data)
        vectors.append(std::move(item.embedding));
    m_log.info(u"✅", u"Generated "_s + QString::number(vectors.size()) + u" embeddings"_s);
    co_return vectors;
}

QCoro::Task<EmbeddingResponse> EmbeddingService::request(EmbeddingRequest body, RequestShape shape)
{
    setProcessing(true);
    // The flag must drop on success and on failure alike, so the catch clears it and rethrows the
    // same exception for the caller to tell the kinds apart.
    try {
        EmbeddingResponse response = co_await exchange(std::move(body), shape);
        setProcessing(false);
        co_return response;
    } catch (...) {
        setProcessing(false);
        throw;
    }
}

QCoro::Task<EmbeddingResponse> EmbeddingService::exchange(EmbeddingRequest body, RequestShape shape)
{
    // Fetched anew for each exchange; no token is kept in the service.
    const QString token = co_await m_supabase.currentAccessToken();
    const QUrl url(m_supabase.config().aiProxyURL() + u"/embeddings"_s);
    QByteArray encoded = QByteArray::fromStdString(body.toJson().dump());
    const BackendResponse response =
        co_await m_supabase.client().sendPlainAsSession(m_network.get(), &m_clock, url, QByteArrayLiteral("POST"), bearerJsonHeaders(token),
                                  std::move(encoded), RequestTimeLimit::whole(requestTimeout));
    // failAnswer throws on every path, so this co_return never delivers a value; its return type
    // merely lets the call stand here. Any status but exactly 200 counts as a failure, other 2xx
    // codes included.
    if (response.status != 200)
        co_return failAnswer(response.status, response.body, shape);
    // A batch answer holds up to millions of numbers: decoded on a worker.
    QCoro::Task<EmbeddingResponse> decoding =
        runOffThread([bytes = response.body] { return EmbeddingResponse::decode(bytes); });
    co_return co_await std::move(decoding);
}

EmbeddingResponse EmbeddingService::failAnswer(int status, const QByteArray &body, RequestShape shape) const
{
    if (status == 429) {
        m_log.error(u"❌", u"Embeddings API: Rate limit exceeded"_s);
        throw EmbeddingError::rateLimitExceeded();
    }
    // The shape changes only the log line; both kinds of request throw the same error.
    if (status == 401) {
        m_log.error(u"❌", shape == RequestShape::single ? u"Embeddings API: Unauthorized - Invalid API key"_s
                                                        : u"Embeddings API: Unauthorized"_s);
        throw EmbeddingError::apiKeyNotFound();
    }
    // Every remaining status, such as 500, becomes an apiError carrying the answer's text.
    const QString message = utf8TextOrUnknownError(body);
    m_log.error(u"❌", u"Embeddings API error ("_s + QString::number(status) + u"): "_s + message);
    throw EmbeddingError::apiError(message);
}

QCoro::Task<> EmbeddingService::testEmbedding()
{
    m_log.info(u"🔧", u"Testing embedding generation..."_s);
    try {
        const QList<float> vector = co_await generateEmbedding(u"I want to learn Qt Quick and build a phone app"_s);
        QStringList first;
        // The bound keeps a vector of fewer than five values from being read past its end.
        for (qsizetype i = 0; i < std::min<qsizetype>(5, vector.size()); ++i)
            first.append(QString::number(vector.at(i)));
        // Summed in double, so that adding many small squares loses less precision than it would
        // in float.
        double squares = 0;
        for (float value : vector)
            squares += double(value) * double(value);
        m_log.info(u"✅", u"Embedding test successful"_s);
        m_log.info({}, u"   Dimensions: "_s + QString::number(vector.size()));
        m_log.info({}, u"   First 5 values: ["_s + first.join(u", "_s) + u']');
        m_log.info({}, u"   Magnitude: "_s + QString::number(std::sqrt(squares)));
    } catch (const EmbeddingError &error) {
        m_log.error(u"❌", u"Embedding test failed: "_s + error.sentence());
        m_log.error({}, u"   Error details: "_s + error.sentence());
    } catch (...) {
        // Failures of other types end here, so awaiting the test never passes an exception on.
        m_log.error(u"❌", u"Embedding test failed: "_s + failureDescription(std::current_exception()));
    }
}

} // namespace quorvel
