#include "BackendTransport.h"

#include "BackendError.h"
#include "PlainHttpRequest.h"
#include "support/Clock.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Aborts a reply when no byte moved either way between two checks, one interval apart. Progress is read
// from the body device's position and the bytes the reply holds as well as from Qt's progress signals,
// which Qt sends at most every 100 ms.
class InactivityWatchdog
{
public:
    InactivityWatchdog(Clock &clock, std::chrono::milliseconds interval, QNetworkReply *reply, QIODevice *body)
        : m_reply(reply)
        , m_body(body)
    {
        m_lastMark = mark();
        // The timer is owned here and destroyed with the watchdog, so `this` never dangles.
        m_timer = clock.repeating(interval, [this] { check(); });
    }

    void noteProgress(qint64 sent, qint64 received)
    {
        m_sent = std::max(m_sent, sent);
        m_received = std::max(m_received, received);
    }
    void stop() { m_timer.reset(); }
    bool fired() const { return m_fired; }

private:
    qint64 mark() const
    {
        return m_sent + m_received + (m_body ? m_body->pos() : 0) + (m_reply ? m_reply->bytesAvailable() : 0);
    }
    void check()
    {
        const qint64 now = mark();
        if (now != m_lastMark) {
            m_lastMark = now;
            return;
        }
        m_fired = true;
        m_timer->stop();
        if (m_reply)
            m_reply->abort();
    }

    QPointer<QNetworkReply> m_reply;
    QPointer<QIODevice> m_body;
    std::unique_ptr<ClockTimer> m_timer;
    qint64 m_sent = 0;
    qint64 m_received = 0;
    qint64 m_lastMark = 0;
    bool m_fired = false;
};

} // namespace

BackendTransport::BackendTransport(QUrl projectUrl, QString anonKey, QNetworkAccessManager &network, Clock &clock,
                                   std::chrono::milliseconds inactivityTimeout)
    : m_projectUrl(std::move(projectUrl))
    , m_anonKey(std::move(anonKey))
    , m_network(&network)
    , m_clock(clock)
    , m_inactivityTimeout(inactivityTimeout)
{
}

QUrl BackendTransport::urlFor(const BackendRequest &request) const
{
    return wire::buildUrl(m_projectUrl, request.path, request.query);
}

QCoro::Task<BackendResponse> BackendTransport::send(BackendRequest request, QString bearer)
{
    if (!m_network)
        throw BackendError(BackendErrorKind::cancelled, u"The network connection was closed"_s);
    // The app runs without a configured backend (it says so in its window); nothing is sent anywhere.
    if (m_projectUrl.host().isEmpty())
        throw BackendError(BackendErrorKind::invalidRequest, u"No backend is configured."_s);

    QNetworkRequest networkRequest(urlFor(request));
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setRawHeader("apikey", m_anonKey.toUtf8());
    if (!request.header("Authorization"))
        networkRequest.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    for (const auto &[name, value] : std::as_const(request.headers))
        networkRequest.setRawHeader(name, value);

    if (request.bodyDevice) {
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, request.bodyDevice->size());
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    }

    // HEAD must go through head(): a custom verb would wait for the body that Content-Length announces.
    QNetworkReply *reply = request.method == "HEAD" ? m_network->head(networkRequest)
                           : request.bodyDevice     ? m_network->sendCustomRequest(networkRequest, request.method, request.bodyDevice.get())
                           : request.body           ? m_network->sendCustomRequest(networkRequest, request.method, *request.body)
                                                    : m_network->sendCustomRequest(networkRequest, request.method);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });

    // Only a stalled transfer is cut off: a long upload that keeps sending runs as long as it needs.
    auto watchdog = std::make_shared<InactivityWatchdog>(m_clock, m_inactivityTimeout, reply, request.bodyDevice.get());
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [watchdog](qint64 sent, qint64) { watchdog->noteProgress(sent, 0); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [watchdog](qint64 received, qint64) { watchdog->noteProgress(0, received); });

    co_await reply;
    watchdog->stop();

    if (watchdog->fired())
        throw BackendError(BackendErrorKind::timeout, u"The connection stalled: nothing was sent or received in time"_s);
    BackendResponse response = responseOfFinishedReply(*reply, false);
    if (const auto range = response.header("Content-Range"))
        response.count = countFromContentRange(*range);
    co_return response;
}

std::optional<qint64> countFromContentRange(const QByteArray &header)
{
    const qsizetype slash = header.lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 total = header.mid(slash + 1).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(total) : std::nullopt;
}

} // namespace quorvel
