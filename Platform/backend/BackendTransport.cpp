#include "BackendTransport.h"

#include "BackendError.h"
#include "support/Clock.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

BackendErrorKind transportKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
        return BackendErrorKind::timeout;
    case QNetworkReply::OperationCanceledError:
        return BackendErrorKind::cancelled;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return BackendErrorKind::connectionLost;
    default:
        return BackendErrorKind::unreachable;
    }
}

bool isTransportError(QNetworkReply::NetworkError error)
{
    return error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// Aborts a reply when no progress was seen for the whole interval.
class InactivityWatchdog
{
public:
    InactivityWatchdog(Clock &clock, std::chrono::milliseconds interval, QNetworkReply *reply)
        : m_clock(clock)
        , m_interval(interval)
        , m_reply(reply)
    {
    }

    void restart()
    {
        if (m_stopped)
            return;
        QPointer<QNetworkReply> reply = m_reply;
        bool *fired = &m_fired;
        // The timer is owned here and destroyed with the watchdog, so the pointer never dangles.
        m_timer = m_clock.singleShot(m_interval, [reply, fired] {
            *fired = true;
            if (reply)
                reply->abort();
        });
    }
    void stop()
    {
        m_stopped = true;
        m_timer.reset();
    }
    bool fired() const { return m_fired; }

private:
    Clock &m_clock;
    std::chrono::milliseconds m_interval;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_fired = false;
    bool m_stopped = false;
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

    // The watchdog restarts whenever bytes move, so only a stalled transfer is cut off.
    auto watchdog = std::make_shared<InactivityWatchdog>(m_clock, m_inactivityTimeout, reply);
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [watchdog] { watchdog->restart(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [watchdog] { watchdog->restart(); });
    watchdog->restart();

    co_await reply;
    watchdog->stop();

    const auto error = reply->error();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (watchdog->fired())
        throw BackendError(BackendErrorKind::timeout, u"The connection stalled: nothing was sent or received in time"_s);
    if (isTransportError(error) || !statusAttribute.isValid()) {
        const BackendErrorKind kind = error == QNetworkReply::NoError ? BackendErrorKind::connectionLost
                                                                      : transportKind(error);
        throw BackendError(kind, u"Network failure (%1)"_s.arg(toString(kind)));
    }

    BackendResponse response;
    response.status = statusAttribute.toInt();
    response.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append(pair);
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
