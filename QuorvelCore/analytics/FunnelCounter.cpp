/*
 * Turns funnel events into pings, posts them in batches and keeps undelivered ones in a file for a
 * later try. record filters events through buildPings and starts send in the background; send
 * hands failed batches to enqueue, and flushQueue feeds the file back through send. One mutex
 * guards the app version, the transport and the queue file. It is not recursive, so a method
 * holding it must not call another that locks.
 */
#include "analytics/FunnelCounter.h"

#include "analytics/AnalyticsFiles.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoroNetworkReply>
#include <QCoroTask>

namespace quorvel {

FunnelCounter::FunnelCounter(Preferences &defaults, Clock &clock, QString queuePath, Transport transport,
                             ReleaseBuildInfo release)
    : m_defaults(defaults)
    , m_clock(clock)
    , m_queuePath(std::move(queuePath))
    , m_release(std::move(release))
    , m_transport(std::move(transport))
{
}

QString FunnelCounter::defaultQueuePath()
{
    return analyticsDataFile(QStringLiteral("funnel_queue.json"));
}

QList<FunnelPing> FunnelCounter::buildPings(const QList<FunnelEvent> &events)
{
    const QMutexLocker locker(&m_lock);
    // Returns before anything is marked as counted, so an event recorded too early does not use up
    // its one chance.
    if (!m_appVersion || events.isEmpty())
        return {};
    const QStringList countedList = m_defaults.stringListValue(countedKey).value_or(QStringList());
    QSet<QString> counted(countedList.cbegin(), countedList.cend());
    QList<FunnelPing> pings;
    for (const FunnelEvent &event : events) {
        if (event.once) {
            const QString key = event.onceKey();
            if (counted.contains(key))
                continue;
            // Marked when the ping is built, not when it is delivered; a failed one survives
            // through the queue file. Inserting at once also drops a repeat within the same list.
            counted.insert(key);
        }
        // The Linux build reports its own platform.
        pings.append({QStringLiteral("linux"), *m_appVersion, event.event, event.step, event.detail, event.ord});
    }
    m_defaults.setStringList(countedKey, QStringList(counted.cbegin(), counted.cend()));
    return pings;
}

void FunnelCounter::record(const QList<FunnelEvent> &events)
{
    if (events.isEmpty())
        return;
    QList<FunnelPing> pings = buildPings(events);
    if (pings.isEmpty())
        return;
    // Copied under the lock because start may replace the transport; the lock is released again
    // before any sending begins.
    Transport transport;
    {
        const QMutexLocker locker(&m_lock);
        transport = m_transport;
    }
    fireAndForget(send(std::move(pings), std::move(transport)), QStringLiteral("FunnelCounter"));
}

// Takes its arguments by value because the coroutine can outlive the caller. 45 pings go out as
// 20, 20 and 5; if the second batch fails, the third is still tried and only those 20 are queued.
// An empty transport fails every batch, so all of them are queued.
QCoro::Task<> FunnelCounter::send(QList<FunnelPing> pings, Transport transport)
{
    QList<FunnelPing> failed;
    for (qsizetype start = 0; start < pings.size(); start += batchSize) {
        const QList<FunnelPing> batch = pings.mid(start, batchSize);
        const bool finished = transport ? co_await transport(encodeFunnelBatch(batch)) : false;
        if (!finished)
            failed.append(batch);
    }
    if (!failed.isEmpty())
        enqueue(failed);
}

void FunnelCounter::enqueue(const QList<FunnelPing> &failed)
{
    const QMutexLocker locker(&m_lock);
    QList<FunnelPing> queue = decodeFunnelPings(readAnalyticsFile(m_queuePath).value_or(QByteArray()));
    queue.append(failed);
    // Drops from the front, where the oldest pings are: 95 queued plus 20 failed make 115, so the
    // first 15 go.
    if (queue.size() > queueCap)
        queue = queue.mid(queue.size() - queueCap);
    writeAnalyticsFile(m_queuePath, encodeFunnelPings(queue));
}

QList<FunnelPing> FunnelCounter::queuedPings() const
{
    const QMutexLocker locker(&m_lock);
    return decodeFunnelPings(readAnalyticsFile(m_queuePath).value_or(QByteArray()));
}

QCoro::Task<> FunnelCounter::flushQueue()
{
    Transport transport;
    QList<FunnelPing> queue;
    {
        const QMutexLocker locker(&m_lock);
        transport = m_transport;
        queue = decodeFunnelPings(readAnalyticsFile(m_queuePath).value_or(QByteArray()));
        // Reading and removing under one lock keeps two flushes from taking the same pings. Those
        // that fail again return to the file through enqueue.
        QFile::remove(m_queuePath);
    }
    if (!queue.isEmpty())
        co_await send(std::move(queue), std::move(transport));
}

// The version must be set before the record calls below, since buildPings yields nothing without
// it. The inner block ends first because record takes the same lock.
void FunnelCounter::start(const QString &appVersion, std::optional<Transport> transport, bool isExistingInstall)
{
    {
        const QMutexLocker locker(&m_lock);
        m_appVersion = appVersion;
        if (transport)
            m_transport = std::move(*transport);
    }
    const FunnelEvent firstOpen{QStringLiteral("first_open"), {}, {}, std::nullopt, true};
    const bool firstOpenCounted = m_defaults.stringListValue(countedKey).value_or(QStringList()).contains(firstOpen.onceKey());
    // For an install that predates the counting, these keys are marked as already counted, so the
    // record call below sends no first_open for it. No first-open date is stored either, which
    // leaves recordReturnVisit without a start point.
    if (isExistingInstall && !firstOpenCounted) {
        QStringList counted = m_defaults.stringListValue(countedKey).value_or(QStringList());
        counted << firstOpen.onceKey() << QStringLiteral("consent_answered||yes") << QStringLiteral("consent_answered||no");
        m_defaults.setStringList(countedKey, counted);
    } else if (!isExistingInstall && !firstOpenCounted && !m_defaults.dateValue(firstOpenKey)) {
        m_defaults.setDate(firstOpenKey, m_clock.now());
    }
    record({firstOpen});
    const FunnelEvent release = releaseMetadata(m_release);
    const QString key = (QStringLiteral("funnel_release_metadata_") + appVersion + u'_' + release.step + u'_' + release.detail).left(180);
    // Sent once per combination of version, channel and revision, so a new version reports again.
    // This key does the limiting, which is why the event is recorded with its once flag off.
    if (!m_defaults.boolValue(key).value_or(false)) {
        m_defaults.setBool(key, true);
        record({{release.event, release.step, release.detail, std::nullopt, false}});
    }
    fireAndForget(flushQueue(), QStringLiteral("FunnelCounter"));
}

void FunnelCounter::recordReturnVisit(const QDateTime &now)
{
    const std::optional<QDateTime> firstOpen = m_defaults.dateValue(firstOpenKey);
    // Counts 86400 elapsed seconds, not calendar days: after a first open at 22:00, a visit at
    // 09:00 the next morning is 39600 seconds later and does not count. The once flag stops later
    // visits from counting again.
    if (firstOpen && firstOpen->secsTo(now) >= 86400)
        record({{QStringLiteral("returned_day1"), {}, {}, std::nullopt, true}});
}

// The channel is matched as given, so "Debug" becomes "unknown", while the revision is lower-cased
// first, so "ABC1234" passes as "abc1234". A revision that does not fit is sent empty.
FunnelEvent FunnelCounter::releaseMetadata(const ReleaseBuildInfo &build)
{
    static const QRegularExpression distributionName(QStringLiteral("^[a-z0-9][a-z0-9_-]{0,31}$"));
    static const QRegularExpression hash(QStringLiteral("^[a-f0-9]{7,40}$"));
    const QString channel = distributionName.match(build.channel).hasMatch() ? build.channel : QStringLiteral("unknown");
    const QString revision = build.revision.toLower();
    return {QStringLiteral("release_metadata"), channel, hash.match(revision).hasMatch() ? revision : QString(), std::nullopt, true};
}

// "1.4.2" and "37" give "1.4.2 (37)". Otherwise the leading digits of the build are used alone:
// "37b" gives "0.0 (37)", and no digits, zero or a number too large for 64 bits gives "0.0 (1)".
QString FunnelCounter::appVersionString(const std::optional<QString> &shortVersion, const std::optional<QString> &build)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]+(\\.[0-9]+){0,2} \\([0-9]+\\)$"));
    if (shortVersion && build) {
        const QString text = *shortVersion + QStringLiteral(" (") + *build + u')';
        if (text != QStringLiteral("0.0 (0)") && form.match(text).hasMatch())
            return text;
    }
    QString digits;
    for (const QChar c : build.value_or(QString())) {
        if (c < u'0' || c > u'9')
            break;
        digits.append(c);
    }
    bool fits = false;
    const qint64 value = digits.toLongLong(&fits);
    if (digits.isEmpty() || !fits || value < 1)
        digits = QStringLiteral("1");
    return QStringLiteral("0.0 (") + digits + u')';
}

// Codes such as 401, 429 or 500 return false, so send keeps the batch for another try.
bool FunnelCounter::isFinishedStatus(int status)
{
    return (status >= 200 && status <= 299) || status == 400 || status == 413 || status == 422;
}

namespace {

QCoro::Task<bool> postFunnelBatch(QUrl address, QString anonKey, QByteArray body)
{
    // Shared by all posts and never deleted. It belongs to the thread of the first call, so later
    // posts must run there too.
    static QNetworkAccessManager *const network = new QNetworkAccessManager;
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("apikey", anonKey.toUtf8());
    request.setTransferTimeout(10000);
    QNetworkReply *reply = network->post(request, body);
    co_await qCoro(reply).waitForFinished();
    // Deletion waits for the event loop, so the reply can still be read below. Without an HTTP
    // status, as after a timeout while connecting, the result is false and the batch is kept.
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    co_return status.isValid() && FunnelCounter::isFinishedStatus(status.toInt());
}

} // namespace

FunnelCounter::Transport FunnelCounter::httpTransport(QUrl projectUrl, QString anonKey)
{
    QUrl address = projectUrl;
    // Cuts one trailing slash, so the paths "/base" and "/base/" lead to the same address.
    address.setPath(address.path().chopped(address.path().endsWith(u'/') ? 1 : 0) + QStringLiteral("/functions/v1/funnel-ping"));
    return [address, anonKey](QByteArray body) { return postFunnelBatch(address, anonKey, std::move(body)); };
}

} // namespace quorvel
