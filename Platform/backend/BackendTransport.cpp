#include "BackendTransport.h"

#include "BackendError.h"
#include "InactivityWatchdog.h"
#include "PlainHttpRequest.h"
#include "support/Clock.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace quorvel {

BackendTransport::BackendTransport(QUrl projectUrl, QString anonKey, QNetworkAccessManager &network, Clock &clock,
                                   std::chrono::milliseconds inactivityTimeout, qint64 maxReplyBytes)
    : m_projectUrl(std::move(projectUrl))
    , m_anonKey(std::move(anonKey))
    , m_network(&network)
    , m_clock(clock)
    , m_inactivityTimeout(inactivityTimeout)
    , m_maxReplyBytes(maxReplyBytes)
{
}

namespace {

// Aborts `reply` as soon as it announces or delivers more than `limit` bytes, so a runaway answer is never
// held whole; the flag tells the abort from any other.
std::shared_ptr<bool> abortPastLimit(QNetworkReply *reply, qint64 limit)
{
    auto tooLarge = std::make_shared<bool>(false);
    if (limit <= 0)
        return tooLarge;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge, limit] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit) {
            *tooLarge = true;
            reply->abort();
        }
    });
    // readyRead rather than downloadProgress, which Qt throttles.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, tooLarge, limit] {
        if (reply->bytesAvailable() > limit) {
            *tooLarge = true;
            reply->abort();
        }
    });
    return tooLarge;
}

} // namespace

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
    if (bearer != m_anonKey)
        followSessionReply(reply);

    // Only a stalled transfer is cut off: a long upload that keeps sending runs as long as it needs.
    const auto watchdog = InactivityWatchdog::watch(m_clock, m_inactivityTimeout, reply, request.bodyDevice.get());
    const std::shared_ptr<bool> tooLarge = abortPastLimit(reply, request.limitsReplySize ? m_maxReplyBytes : 0);

    co_await reply;
    watchdog->stop();

    if (*tooLarge)
        throw BackendError(BackendErrorKind::decoding, u"The server's answer was too large to read."_s);
    if (watchdog->fired())
        throw BackendError(BackendErrorKind::timeout, u"The connection stalled: nothing was sent or received in time"_s);
    BackendResponse response = responseOfFinishedReply(*reply, false);
    if (const auto range = response.header("Content-Range"))
        response.count = countFromContentRange(*range);
    co_return response;
}

void BackendTransport::followSessionReply(QNetworkReply *reply)
{
    m_sessionReplies.removeIf([](const QPointer<QNetworkReply> &sent) { return !sent || sent->isFinished(); });
    m_sessionReplies.append(reply);
}

void BackendTransport::abortSessionRequests()
{
    // Taken first: an abort resumes its sender here, and what it does next must not touch this list.
    const QList<QPointer<QNetworkReply>> replies = std::exchange(m_sessionReplies, {});
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (reply && !reply->isFinished())
            reply->abort();
    }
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
