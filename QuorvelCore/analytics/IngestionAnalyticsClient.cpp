/*
 * Queues events and profile sets as encoded JSON while opted in, and posts them as gzip batches.
 * Records are encoded when they are made, so a later `identify` does not change those already
 * waiting. `flush`, run by the timer or called directly, takes both queues, posts events before
 * profile sets, and puts back what `post` reports as worth another try. `m_flushing` keeps two
 * runs from overlapping, and `m_optedIn` gates both queueing and sending.
 */
#include "analytics/IngestionAnalyticsClient.h"

#include "analytics/GzipBody.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Json.h"
#include "support/Logger.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoroNetworkReply>
#include <QCoroTask>

#include <nlohmann/json.hpp>

namespace quorvel {
namespace {

const Logger &clientLog()
{
    static const Logger logger(QStringLiteral("Analytics"));
    return logger;
}

// Dates are converted to UTC and lose their milliseconds: 12:00 at +02:00 is written as 10:00 with
// a Z. Types not listed go through `toString`, which gives empty text for a type that has no text
// form.
Json valueJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QDateTime:
        return value.toDateTime().toUTC().toString(Qt::ISODate).toStdString();
    default:
        return value.toString().toStdString();
    }
}

Json mapJson(const QVariantMap &map)
{
    Json object = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object[it.key().toStdString()] = valueJson(it.value());
    return object;
}

// The records are already valid JSON, so commas and brackets are enough and nothing is parsed
// again.
QByteArray joinArray(const QList<QByteArray> &records)
{
    QByteArray out("[");
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0)
            out.append(',');
        out.append(records[i]);
    }
    out.append(']');
    return out;
}

QString newAnonymousId()
{
    return lowerText(QUuid::createUuid());
}

} // namespace

bool IngestionAnalyticsClient::isAllowedServer(const QUrl &server)
{
    if (!server.isValid() || server.host().isEmpty())
        return false;
    // The host is compared as text, so plain http to "localhost" is refused as well.
    return server.scheme() == QStringLiteral("https")
        || (server.scheme() == QStringLiteral("http") && server.host() == QStringLiteral("127.0.0.1"));
}

std::unique_ptr<IngestionAnalyticsClient> IngestionAnalyticsClient::make(const AnalyticsBootstrapSettings &settings,
                                                                         Clock &clock, QNetworkAccessManager *network)
{
    const QUrl server(settings.serverUrl);
    if (!isAllowedServer(server)) {
        clientLog().warning(u"⚠️", u"The analytics server is not an https address: nothing will be sent.");
        return nullptr;
    }
    // The constructor is private, which `std::make_unique` could not reach.
    return std::unique_ptr<IngestionAnalyticsClient>(
        new IngestionAnalyticsClient(server, settings.token, settings.superProperties(), clock, network));
}

IngestionAnalyticsClient::IngestionAnalyticsClient(QUrl server, QString token, QVariantMap superProperties, Clock &clock,
                                                   QNetworkAccessManager *network)
    : m_server(std::move(server))
    , m_token(std::move(token))
    , m_superProperties(std::move(superProperties))
    , m_clock(clock)
    , m_network(network)
    , m_distinctId(newAnonymousId())
{
    // A manager passed in stays owned by the caller and must outlive this client; only the one
    // made here is owned.
    if (!m_network) {
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
        m_network = m_ownNetwork.get();
    }
    // The guarded pointer becomes null when the client is destroyed, so a late tick does nothing.
    QPointer<IngestionAnalyticsClient> self(this);
    m_timer = m_clock.repeating(std::chrono::seconds(flushIntervalSeconds), [self] {
        if (self)
            fireAndForget(self->flush(), QStringLiteral("Analytics"));
    });
}

// Defined here because the header only forward-declares the network manager and the timer, and
// their `unique_ptr` members need the complete types to delete them.
IngestionAnalyticsClient::~IngestionAnalyticsClient() = default;

void IngestionAnalyticsClient::optIn(const std::optional<QString> &distinctId)
{
    m_optedIn = true;
    // Without an id the current one stays, at first the random one from construction.
    if (distinctId && !distinctId->isEmpty())
        m_distinctId = *distinctId;
}

void IngestionAnalyticsClient::optOut()
{
    m_optedIn = false;
    m_events.clear();
    m_people.clear();
}

void IngestionAnalyticsClient::identify(const QString &distinctId)
{
    if (!distinctId.isEmpty())
        m_distinctId = distinctId;
}

void IngestionAnalyticsClient::reset()
{
    // Later records get a fresh random id, so they are not tied to the previous user; the opt-in
    // choice is left as it was.
    m_distinctId = newAnonymousId();
    m_events.clear();
    m_people.clear();
}

void IngestionAnalyticsClient::track(const QString &event, const QVariantMap &properties)
{
    // A full queue drops the new event and keeps the older ones.
    if (!m_optedIn || m_events.size() >= maxQueued)
        return;
    // Properties of the call replace super-properties of the same name, and the three reserved
    // keys set below replace both.
    QVariantMap all = m_superProperties;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        all.insert(it.key(), it.value());
    Json record = Json::object();
    record["event"] = event.toStdString();
    Json props = mapJson(all);
    props["distinct_id"] = m_distinctId.toStdString();
    props["time"] = m_clock.now().toMSecsSinceEpoch();
    // Fixed when the event is recorded, so a batch posted again carries the same ids.
    props["$insert_id"] = lowerText(QUuid::createUuid()).toStdString();
    record["properties"] = std::move(props);
    m_events.append(QByteArray::fromStdString(record.dump()));
}

void IngestionAnalyticsClient::setPeople(const QVariantMap &properties)
{
    if (!m_optedIn || m_people.size() >= maxQueued || properties.isEmpty())
        return;
    Json record = Json::object();
    record["$distinct_id"] = m_distinctId.toStdString();
    record["$set"] = mapJson(properties);
    m_people.append(QByteArray::fromStdString(record.dump()));
}

QCoro::Task<void> IngestionAnalyticsClient::flush()
{
    // A call during a running flush returns at once; it does not wait for that flush to end.
    if (m_flushing || !m_optedIn)
        co_return;
    m_flushing = true;
    QPointer<IngestionAnalyticsClient> self(this);
    // Emptying the queues before the first wait lets events tracked meanwhile collect for the next
    // flush, and keeps these from being sent twice.
    const QList<QByteArray> events = std::exchange(m_events, {});
    const QList<QByteArray> people = std::exchange(m_people, {});
    bool eventsSent = true;
    if (!events.isEmpty())
        eventsSent = co_await post(QStringLiteral("/track"), joinArray(events));
    // The client may be destroyed while the reply is awaited; no member may be touched after a
    // wait until this check has passed.
    if (!self)
        co_return;
    bool peopleSent = true;
    if (!people.isEmpty())
        peopleSent = co_await post(QStringLiteral("/engage"), joinArray(people));
    if (!self)
        co_return;
    // Kept for the next flush, oldest first, unless the user opted out meanwhile.
    if (m_optedIn) {
        // The cap cuts from the end: 1500 unsent and 800 new events keep all 1500 and the first
        // 500 new ones.
        if (!eventsSent)
            m_events = (events + m_events).mid(0, maxQueued);
        if (!peopleSent)
            m_people = (people + m_people).mid(0, maxQueued);
    }
    m_flushing = false;
}

// True means the batch is finished with, not that it was accepted: a 400 is logged and dropped,
// while a 503 gives false and `flush` keeps the records. The parameters are taken by value so that
// they live in the coroutine across the wait.
QCoro::Task<bool> IngestionAnalyticsClient::post(QString path, QByteArray json)
{
    QUrl address = m_server;
    // Exactly one slash joins the parts: a base path of "/api/" or "/api" gives "/api/track".
    address.setPath(address.path().chopped(address.path().endsWith(u'/') ? 1 : 0) + path);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Content-Encoding", "gzip");
    request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    // In milliseconds. Without a limit a stalled reply would leave `m_flushing` set and block
    // every later flush.
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network->post(request, gzipCompress(json));
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();
    // Stays 0 when no HTTP answer arrived, as after a timeout or a failed connection.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status < 300)
        co_return true;
    // A refusal other than overload will not pass on a second try either.
    const bool retry = status == 0 || status == 429 || status >= 500;
    clientLog().warning(u"⚠️", QStringLiteral("[app → analytics] %1 answered %2%3")
                                     .arg(path).arg(status).arg(retry ? QStringLiteral(", kept for the next batch") : QString()));
    co_return !retry;
}

} // namespace quorvel
