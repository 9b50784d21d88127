/*
 * Posts one report at a time to the endpoint and settles what becomes of its crash file. Each call
 * to send() starts a request, and its finished handler sorts the result into delivered, refused or
 * failed. The file is removed for the first two and kept for the third, and answered is emitted in
 * all three cases.
 */
#include "CrashReportSender.h"

#include "support/Logger.h"

#include <QtCore/QFile>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace quorvel {

CrashReportSender::CrashReportSender(QUrl endpoint)
    : m_endpoint(std::move(endpoint))
{
}

void CrashReportSender::send(const QByteArray &body, const QString &fileToRemove)
{
    // Created on the first send, not in the constructor, which runs before the object is moved:
    // the manager has to belong to the thread that uses it.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A redirect is not followed; a 302 counts as neither delivered nor refused, so the crash file
    // is kept.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A stalled transfer is aborted after 30 s and still ends in finished, so the client gets its
    // answer.
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network->post(request, body);
    connect(reply, &QNetworkReply::finished, this, [this, reply, fileToRemove] {
        reply->deleteLater();
        // Without any HTTP response the attribute is empty and the status 0, which keeps the file,
        // as 429 or 503 do; 200 and 400 remove it.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool delivered = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        // A report the endpoint refuses (4xx, other than "too soon" and "too many") would be refused at
        // every start: it is dropped, not kept.
        const bool refused = status >= 400 && status < 500 && status != 408 && status != 429;
        if ((delivered || refused) && !fileToRemove.isEmpty())
            QFile::remove(fileToRemove);
        if (refused)
            Logger(QStringLiteral("CrashReporting"))
                .warning(u"⚠️", QStringLiteral("The endpoint refused a report (HTTP %1); it is dropped").arg(status));
        else if (!delivered)
            Logger(QStringLiteral("CrashReporting"))
                .warning(u"⚠️", QStringLiteral("Couldn't send a report (HTTP %1): %2; a crash report is kept for the next start")
                                    .arg(status)
                                    .arg(reply->errorString()));
        Q_EMIT answered(delivered, fileToRemove);
    });
}

} // namespace quorvel
