/*
 * Sends the connector's form posts and bearer-authorised reads through one process-wide network
 * manager whose cookie jar stays empty. Both request methods map the address through `route`,
 * build their header and leave the transfer to sendPlainRequest under the same time limit.
 * system() joins the shared manager to the system clock and a route that changes nothing.
 */
#include "GoogleHTTP.h"

#include "backend/PlainHttpRequest.h"
#include "support/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>

#include <chrono>

using namespace std::chrono_literals;

namespace quorvel {

namespace {

// Google's answers set cookies; none of them may be kept or sent back.
class GoogleHTTPNoCookies final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

constexpr auto googleRequestLimit = 60s;

} // namespace

QNetworkAccessManager *GoogleHTTP::sharedNetwork()
{
    // The initialiser runs once, on the first call, which needs a QCoreApplication: the manager
    // becomes its child and is destroyed with it.
    static QNetworkAccessManager *network = [] {
        auto *manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setCookieJar(new GoogleHTTPNoCookies(manager));
        manager->setCache(nullptr);
        // Milliseconds without any bytes moving, so a slow but steady answer is not stopped by
        // this, only by the limit on the whole request.
        manager->setTransferTimeout(30'000);
        manager->setStrictTransportSecurityEnabled(false);
        return manager;
    }();
    return network;
}

GoogleHTTP GoogleHTTP::system()
{
    return {sharedNetwork(), &Clock::system(), [](const QUrl &url) { return url; }};
}

QCoro::Task<BackendResponse> GoogleHTTP::postForm(QUrl url, QByteArray form) const
{
    // Calling an empty std::function throws, so with no route set the address is used as it
    // stands.
    const QUrl target = route ? route(url) : url;
    // Headers named before the co_await: GCC 12 cannot braced-initialise a list inside it.
    const HeaderList headers{{"Content-Type", "application/x-www-form-urlencoded"}};
    co_return co_await sendPlainRequest(network, clock, target, QByteArrayLiteral("POST"), headers, std::move(form),
                                        RequestTimeLimit::whole(googleRequestLimit));
}

QCoro::Task<BackendResponse> GoogleHTTP::getWithBearer(QUrl url, QString accessToken) const
{
    const QUrl target = route ? route(url) : url;
    const HeaderList headers{{"Authorization", "Bearer " + accessToken.toUtf8()}};
    co_return co_await sendPlainRequest(network, clock, target, QByteArrayLiteral("GET"), headers, QByteArray(),
                                        RequestTimeLimit::whole(googleRequestLimit));
}

} // namespace quorvel
