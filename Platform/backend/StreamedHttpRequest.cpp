#include "StreamedHttpRequest.h"

#include "BackendError.h"
#include "PlainHttpRequest.h"
#include "support/Clock.h"
#include "support/SignalWake.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

using namespace Qt::StringLiterals;

namespace quorvel {

StreamedHttpReply::StreamedHttpReply(QNetworkReply *reply, Clock &clock, std::chrono::milliseconds silenceLimit)
    : m_reply(reply)
    , m_clock(clock)
    , m_silenceLimit(silenceLimit)
{
    const auto progress = [this] {
        restartSilenceTimer();
        Q_EMIT changed();
    };
    connect(reply, &QIODevice::readyRead, this, progress);
    connect(reply, &QNetworkReply::metaDataChanged, this, progress);
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_silence.reset();
        Q_EMIT changed();
    });
    restartSilenceTimer();
}

StreamedHttpReply::~StreamedHttpReply()
{
    m_silence.reset();
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
}

void StreamedHttpReply::restartSilenceTimer()
{
    if (m_reply && m_reply->isFinished())
        return;
    m_silence = m_clock.singleShot(m_silenceLimit, [this] {
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
}

QCoro::Task<bool> StreamedHttpReply::waitForChange()
{
    co_return co_await SignalWake(this, &StreamedHttpReply::changed);
}

bool StreamedHttpReply::headArrived() const
{
    return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

void StreamedHttpReply::throwTransportFailure() const
{
    if (m_timedOut)
        throw BackendError(BackendErrorKind::timeout, u"The server did not answer in time"_s);
    const BackendErrorKind kind = transportErrorKind(m_reply->error()).value_or(BackendErrorKind::connectionLost);
    throw BackendError(kind, u"Network failure (%1)"_s.arg(toString(kind)));
}

std::unique_ptr<StreamedHttpReply> StreamedHttpReply::send(QNetworkAccessManager *network, Clock *clock, const QUrl &url,
                                                           const QByteArray &method, const HeaderList &headers,
                                                           const QByteArray &body, std::chrono::milliseconds silenceLimit)
{
    if (!url.isValid() || url.host().isEmpty())
        throw BackendError(BackendErrorKind::invalidRequest, u"No backend is configured."_s);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return std::unique_ptr<StreamedHttpReply>(
        new StreamedHttpReply(network->sendCustomRequest(request, method, body), *clock, silenceLimit));
}

QCoro::Task<> StreamedHttpReply::head()
{
    for (;;) {
        if (!m_reply)
            throw BackendError(BackendErrorKind::cancelled, u"Network failure (cancelled)"_s);
        if (headArrived())
            break;
        if (m_reply->isFinished())
            throwTransportFailure();
        co_await waitForChange();
    }
    m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_headers.clear();
    for (const auto &pair : m_reply->rawHeaderPairs())
        m_headers.append(pair);
}

QCoro::Task<std::optional<QByteArray>> StreamedHttpReply::read()
{
    for (;;) {
        if (!m_reply)
            throw BackendError(BackendErrorKind::cancelled, u"Network failure (cancelled)"_s);
        if (m_reply->bytesAvailable() > 0)
            co_return m_reply->readAll();
        if (m_reply->isFinished()) {
            if (m_timedOut || transportErrorKind(m_reply->error()))
                throwTransportFailure();
            co_return std::nullopt;
        }
        co_await waitForChange();
    }
}

void StreamedHttpReply::abort()
{
    m_silence.reset();
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
    Q_EMIT changed();
}

QCoro::Task<QByteArray> StreamedHttpReply::readAll()
{
    QByteArray all;
    while (std::optional<QByteArray> bytes = co_await read())
        all += *bytes;
    co_return all;
}

} // namespace quorvel
