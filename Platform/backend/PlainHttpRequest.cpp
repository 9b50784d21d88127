/*
 * Sends one HTTP request outside the backend client and turns the finished reply into a
 * BackendResponse or a BackendError. sendPlainRequest() starts the request, guards the wait with
 * either an InactivityWatchdog or a single timer, and passes the reply on to
 * responseOfFinishedReply() together with whether that limit ended it. There transportErrorKind()
 * tells transport failures from answers that carry a status, so a 404 or 500 is returned and not
 * thrown.
 */
#include "PlainHttpRequest.h"

#include "BackendError.h"
#include "InactivityWatchdog.h"
#include "support/Clock.h"

#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {

std::optional<BackendErrorKind> transportErrorKind(QNetworkReply::NetworkError error)
{
    // Qt numbers its errors in bands: network and proxy errors lie below ContentAccessDenied,
    // while a 404 (ContentNotFoundError) lies above it and gives nullopt. Proxy errors end in the
    // default case below.
    if (error <= QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied)
        return std::nullopt;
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

BackendResponse responseOfFinishedReply(QNetworkReply &reply, bool timedOut)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Comes before the reply's error is looked at: our own abort() leaves OperationCanceledError
    // there, which would be reported as cancelled.
    if (timedOut)
        throw BackendError(BackendErrorKind::timeout, u"The server did not answer in time"_s);
    const std::optional<BackendErrorKind> transport = transportErrorKind(reply.error());
    if (transport || !status.isValid()) {
        const BackendErrorKind kind = transport.value_or(BackendErrorKind::connectionLost);
        throw BackendError(kind, u"Network failure (%1)"_s.arg(toString(kind)));
    }
    BackendResponse response;
    response.status = status.toInt();
    response.body = reply.readAll();
    // A connection closed before the announced length now and then finishes without an error: the cut body
    // must not pass for a whole answer. A head request, 204 and 304 have no body, and a compressed one is unpacked here.
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    // sendCustomRequest() gives the reply a custom operation even for HEAD, so the verb attribute
    // is looked at too.
    const bool head = reply.operation() == QNetworkAccessManager::HeadOperation
                      || reply.request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray() == "HEAD";
    const bool bodiless = head || response.status == 204 || response.status == 304;
    // With 1000 bytes announced and 400 read, this throws connectionLost.
    if (!bodiless && announced.isValid() && !reply.hasRawHeader("Content-Encoding")
        && response.body.size() < announced.toLongLong())
        throw BackendError(BackendErrorKind::connectionLost, u"Network failure (%1)"_s.arg(toString(BackendErrorKind::connectionLost)));
    for (const auto &pair : reply.rawHeaderPairs())
        response.headers.append(pair);
    return response;
}

QCoro::Task<BackendResponse> sendPlainRequest(QNetworkAccessManager *network, Clock *clock, QUrl url,
                                              QByteArray method, HeaderList headers, QByteArray body,
                                              RequestTimeLimit timeLimit, std::function<void(QNetworkReply *)> sent)
{
    if (!url.isValid() || url.host().isEmpty())
        throw BackendError(BackendErrorKind::invalidRequest, u"No backend is configured."_s);

    QNetworkRequest request(url);
    // A redirect comes back as its 3xx response, so the headers given here are not carried on to
    // another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : std::as_const(headers))
        request.setRawHeader(name, value);
    QNetworkReply *reply = network->sendCustomRequest(request, method, body);
    // Released on every way out, throws included, and by deleteLater() because the wait can be
    // resumed from inside the reply's own finished signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    if (sent)
        sent(reply);

    if (timeLimit.counts == RequestTimeLimit::Counts::silence) {
        const auto watchdog = InactivityWatchdog::watch(*clock, timeLimit.limit, reply);
        co_await reply;
        watchdog->stop();
        co_return responseOfFinishedReply(*reply, watchdog->fired());
    }

    auto timedOut = std::make_shared<bool>(false);
    QPointer<QNetworkReply> guard(reply);
    auto timer = clock->singleShot(timeLimit.limit, [guard, timedOut] {
        *timedOut = true;
        if (guard)
            guard->abort();
    });
    co_await reply;
    timer.reset();

    BackendResponse response = responseOfFinishedReply(*reply, *timedOut);
    co_return response;
}

} // namespace quorvel
