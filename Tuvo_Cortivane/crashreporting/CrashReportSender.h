#pragma once

#include <QtCore/QObject>
#include <QtCore/QUrl>

class QNetworkAccessManager;

namespace quorvel {

// Lives on the crash client's thread and POSTs one JSON report per call.
class CrashReportSender : public QObject
{
    Q_OBJECT

public:
    explicit CrashReportSender(QUrl endpoint);

public Q_SLOTS:
    // Removes `fileToRemove` (when given) once the endpoint answered with success.
    void send(const QByteArray &body, const QString &fileToRemove);

Q_SIGNALS:
    void answered(bool delivered, const QString &fileToRemove);

private:
    QUrl m_endpoint;
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace quorvel
