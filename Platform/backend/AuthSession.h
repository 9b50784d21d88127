#pragma once

#include "BackendJson.h"

#include <nlohmann/json.hpp>

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

struct BackendUserIdentity
{
    QString id;
    QString provider;
};

// The auth server's user record. `raw` keeps every field for callers that need more.
struct BackendUser
{
    QString id;
    std::optional<QString> email;
    QDateTime createdAt;
    std::optional<QList<BackendUserIdentity>> identities;
    Json userMetadata = Json::object();
    Json raw = Json::object();

    static BackendUser fromJson(const Json &json);
    Json toJson() const { return raw; }
};

struct BackendSession
{
    QString accessToken;
    QString refreshToken;
    QString tokenType = QStringLiteral("bearer");
    qint64 expiresIn = 0;
    QDateTime expiresAt;
    std::optional<QString> providerToken;
    std::optional<QString> providerRefreshToken;
    BackendUser user;

    // `now` fills expiresAt when the reply has only expires_in.
    static BackendSession fromJson(const Json &json, const QDateTime &now);
    Json toJson() const;
    bool expiresWithin(const QDateTime &now, qint64 marginSeconds) const;
};

// A verification or sign-up answers with a session, or with a bare user (e-mail confirmation pending).
struct AuthResponse
{
    std::optional<BackendSession> session;
    BackendUser user;

    static AuthResponse fromJson(const Json &json, const QDateTime &now);
};

enum class AuthEvent {
    initialSession,
    signedIn,
    signedOut,
    tokenRefreshed,
    userUpdated,
    userDeleted,
    passwordRecovery,
    mfaChallengeVerified,
};

QString toString(AuthEvent event);

struct AuthChange
{
    AuthEvent event;
    std::optional<BackendSession> session;
};

} // namespace quorvel
