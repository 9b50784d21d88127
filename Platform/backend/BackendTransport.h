#pragma once

#include "BackendRequest.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel {

class Clock;

// Sends one request to the project and reads the whole reply. HTTP error statuses come back as
// responses; only transport failures throw (BackendError with a transport kind). A request times out
// when no byte moves either way for `inactivityTimeout`, however long it runs in all. A request that
// limits its reply size is aborted once the announced length or the bytes read pass `maxReplyBytes`.
class BackendTransport
{
public:
    BackendTransport(QUrl projectUrl, QString anonKey, QNetworkAccessManager &network, Clock &clock,
                     std::chrono::milliseconds inactivityTimeout, qint64 maxReplyBytes = 0);

    // Adds apikey and "Authorization: Bearer <bearer>" (unless the request sets its own Authorization).
    QCoro::Task<BackendResponse> send(BackendRequest request, QString bearer);
    // Aborts every request still out that carries a session's token rather than the anon key: its account
    // is leaving. Their senders get BackendErrorKind::cancelled at once.
    void abortSessionRequests();
    // Counts `reply`, sent past this transport with a session's token (the AI proxy), among the requests
    // abortSessionRequests() ends.
    void followSessionReply(QNetworkReply *reply);

    QUrl urlFor(const BackendRequest &request) const;
    const QUrl &projectUrl() const { return m_projectUrl; }
    const QString &anonKey() const { return m_anonKey; }
    Clock &clock() const { return m_clock; }

private:
    QUrl m_projectUrl;
    QString m_anonKey;
    QPointer<QNetworkAccessManager> m_network;
    Clock &m_clock;
    std::chrono::milliseconds m_inactivityTimeout;
    qint64 m_maxReplyBytes = 0; // for requests that limit their reply; 0: no limit
    QList<QPointer<QNetworkReply>> m_sessionReplies; // finished ones are dropped as new ones come
};

// Total from a Content-Range header such as "0-9/42" or "*/0".
std::optional<qint64> countFromContentRange(const QByteArray &header);

} // namespace quorvel
