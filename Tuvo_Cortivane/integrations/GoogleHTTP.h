#pragma once

#include "backend/BackendRequest.h"

#include <QtCore/QByteArray>
#include <QtCore/QUrl>
#include <qcoro/qcorotask.h>

#include <functional>

class QNetworkAccessManager;

namespace quorvel {

class Clock;

// Every Google request of the connector: one network manager that keeps nothing (no cookies, no
// cache), 30 s transfer time-out, and each request limited to 60 s on the clock.
struct GoogleHTTP
{
    QNetworkAccessManager *network = nullptr;
    Clock *clock = nullptr;
    // Where a Google address is really sent: itself in the app; tests send it to a local double.
    std::function<QUrl(const QUrl &)> route;

    // Created on first use on the UI thread, kept for the process.
    static QNetworkAccessManager *sharedNetwork();
    static GoogleHTTP system();

    // Statuses come back as responses; transport failures throw BackendError.
    QCoro::Task<BackendResponse> postForm(QUrl url, QByteArray form) const;
    QCoro::Task<BackendResponse> getWithBearer(QUrl url, QString accessToken) const;
};

} // namespace quorvel
