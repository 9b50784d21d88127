#include "GoogleAccessTokens.h"

#include "backend/BackendRequest.h"
#include "support/Clock.h"

#include <chrono>

using namespace std::chrono_literals;

namespace quorvel {

namespace {

constexpr qint64 accessTokenMarginSeconds = 60;

QDateTime accessTokenExpiry(const QDateTime &now, double expiresIn)
{
    return now.addMSecs(static_cast<qint64>(expiresIn * 1000.0));
}

} // namespace

GoogleAccessTokens::GoogleAccessTokens(GoogleHTTP http)
    : m_http(std::move(http))
{
}

QCoro::Task<std::optional<QString>> GoogleAccessTokens::accessToken(QString email, QString refreshToken,
                                                                    GoogleClient client, bool force)
{
    if (!force) {
        const auto entry = m_cached.constFind(email);
        if (entry != m_cached.cend() && m_http.clock->now().secsTo(entry->second) > accessTokenMarginSeconds)
            co_return entry->first;
    }
    BackendResponse response;
    try {
        response = co_await m_http.postForm(QUrl(GoogleOAuth::tokenEndpoint),
                                            GoogleOAuth::refreshRequestBody(client, refreshToken));
    } catch (...) {
        co_return std::nullopt;
    }
    if (response.status != 200)
        co_return std::nullopt;
    const std::optional<GoogleOAuth::TokenResponse> token = GoogleOAuth::TokenResponse::parse(response.body);
    if (!token)
        co_return std::nullopt;
    // A new refresh token in the answer is ignored: the stored one stays.
    remember(email, token->accessToken, accessTokenExpiry(m_http.clock->now(), token->expiresIn));
    co_return token->accessToken;
}

void GoogleAccessTokens::remember(const QString &email, const QString &token, const QDateTime &expiry)
{
    m_cached.insert(email, {token, expiry});
}

void GoogleAccessTokens::forget(const QString &email)
{
    m_cached.remove(email);
}

std::optional<QPair<QString, QDateTime>> GoogleAccessTokens::cached(const QString &email) const
{
    const auto entry = m_cached.constFind(email);
    if (entry == m_cached.cend())
        return std::nullopt;
    return *entry;
}

GoogleReadTools::Get GoogleAccessTokens::authorizedGet(QList<GoogleAccount> accounts, GoogleClient client,
                                                       std::shared_ptr<GoogleAccessTokens> tokens)
{
    return [accounts = std::move(accounts), client = std::move(client),
            tokens = std::move(tokens)](QUrl url, QString email) -> QCoro::Task<GoogleReadTools::Answer> {
        // Copies: the lambda may be gone before the call ends.
        const auto snapshot = accounts;
        const auto oauthClient = client;
        const auto cache = tokens;
        if (!GoogleReadTools::requestURL(url))
            co_return GoogleReadTools::Answer{{}, 403};
        const GoogleAccount *account = nullptr;
        for (const GoogleAccount &candidate : snapshot) {
            if (candidate.email == email) {
                account = &candidate;
                break;
            }
        }
        if (!account)
            co_return GoogleReadTools::Answer{{}, 403};
        std::optional<QString> token = co_await cache->accessToken(account->email, account->refreshToken, oauthClient, false);
        if (!token)
            co_return GoogleReadTools::Answer{{}, 401};
        BackendResponse response = co_await cache->http().getWithBearer(url, *token);
        if (response.status == 401) {
            token = co_await cache->accessToken(account->email, account->refreshToken, oauthClient, true);
            if (!token)
                co_return GoogleReadTools::Answer{{}, 401};
            response = co_await cache->http().getWithBearer(url, *token);
        }
        co_return GoogleReadTools::Answer{response.body, response.status};
    };
}

} // namespace quorvel
