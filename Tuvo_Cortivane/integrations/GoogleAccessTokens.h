#pragma once

#include "google/GoogleOAuth.h"
#include "google/GoogleReadTools.h"
#include "GoogleHTTP.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

// Short-lived Google access tokens per account, in memory only. Confined to the UI thread: one caller
// at a time, but a renewal waits on the network meanwhile, so two renewals of one account may overlap
// and the later answer wins.
class GoogleAccessTokens
{
public:
    explicit GoogleAccessTokens(GoogleHTTP http);

    // A token valid for more than another minute, renewed with the refresh token when needed (or
    // forced). None when the renewal fails; a failure leaves the cache as it was.
    QCoro::Task<std::optional<QString>> accessToken(QString email, QString refreshToken, GoogleClient client,
                                                    bool force);
    void remember(const QString &email, const QString &token, const QDateTime &expiry);
    void forget(const QString &email);

    std::optional<QPair<QString, QDateTime>> cached(const QString &email) const;
    const GoogleHTTP &http() const { return m_http; }

    // The read tools' GET over a snapshot of the accounts: only Gmail and Calendar read addresses,
    // only a connected account (exact e-mail), one forced renewal after a 401.
    static GoogleReadTools::Get authorizedGet(QList<GoogleAccount> accounts, GoogleClient client,
                                              std::shared_ptr<GoogleAccessTokens> tokens);

private:
    GoogleHTTP m_http;
    QMap<QString, QPair<QString, QDateTime>> m_cached;
};

} // namespace quorvel
