/*
 * Turns the auth server's JSON into users, sessions and replies, and a session back into JSON that
 * BackendSession::fromJson() can read again. A reply without something the client depends on (a
 * user id, either token, a session's user) throws a decoding error through badShape(), while
 * optional fields stay unset. AuthResponse builds on BackendSession, which builds on BackendUser,
 * so the inner checks also guard the outer types.
 */
#include "AuthSession.h"

#include "BackendError.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

[[noreturn]] void badShape(const char *what)
{
    throw BackendError(BackendErrorKind::decoding, u"The auth server's reply has no valid %1"_s.arg(QLatin1String(what)));
}

// A missing key, a JSON null and a value that is not a string all give nullopt instead of an
// exception.
std::optional<QString> optionalText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

BackendUser BackendUser::fromJson(const Json &json)
{
    if (!json.is_object())
        badShape("user");
    BackendUser user;
    user.id = jsonText(json, "id");
    if (user.id.isEmpty())
        badShape("user id");
    user.email = optionalText(json, "email");
    user.createdAt = QDateTime::fromString(jsonText(json, "created_at"), Qt::ISODateWithMs);
    // Stays unset when the server sent no array, so a caller can tell that from an empty list.
    if (const auto it = json.find("identities"); it != json.end() && it->is_array()) {
        QList<BackendUserIdentity> identities;
        for (const Json &identity : *it)
            identities.append({jsonText(identity, "id"), jsonText(identity, "provider")});
        user.identities = identities;
    }
    if (const auto it = json.find("user_metadata"); it != json.end() && it->is_object())
        user.userMetadata = *it;
    // toJson() returns this object, so a stored session gives its user back with the fields not
    // parsed here.
    user.raw = json;
    return user;
}

BackendSession BackendSession::fromJson(const Json &json, const QDateTime &now)
{
    if (!json.is_object())
        badShape("session");
    BackendSession session;
    session.accessToken = jsonText(json, "access_token");
    session.refreshToken = jsonText(json, "refresh_token");
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty())
        badShape("session tokens");
    if (const QString type = jsonText(json, "token_type"); !type.isEmpty())
        session.tokenType = type;
    if (const auto it = json.find("expires_in"); it != json.end() && it->is_number())
        session.expiresIn = it->get<qint64>();
    // An absolute expires_at wins. Without one, an expires_in of 3600 received at 12:00 gives
    // 13:00; with neither, expiresIn stays 0 and the session is due at once.
    if (const auto it = json.find("expires_at"); it != json.end() && it->is_number())
        session.expiresAt = QDateTime::fromSecsSinceEpoch(it->get<qint64>(), Qt::UTC);
    else
        session.expiresAt = now.addSecs(session.expiresIn);
    session.providerToken = optionalText(json, "provider_token");
    session.providerRefreshToken = optionalText(json, "provider_refresh_token");
    const auto user = json.find("user");
    if (user == json.end())
        badShape("session user");
    session.user = BackendUser::fromJson(*user);
    return session;
}

Json BackendSession::toJson() const
{
    Json json = Json::object();
    json["access_token"] = accessToken.toStdString();
    json["token_type"] = tokenType.toStdString();
    json["expires_in"] = expiresIn;
    // Kept as an absolute time: a session read back an hour later must not start a new expires_in
    // span.
    json["expires_at"] = expiresAt.toSecsSinceEpoch();
    json["refresh_token"] = refreshToken.toStdString();
    if (providerToken)
        json["provider_token"] = providerToken->toStdString();
    if (providerRefreshToken)
        json["provider_refresh_token"] = providerRefreshToken->toStdString();
    json["user"] = user.toJson();
    return json;
}

// The bound is inclusive: with a margin of 90, a session with 90 s left is due and one with 91 s
// is not. A past expiry gives a negative difference, so it is due as well.
bool BackendSession::expiresWithin(const QDateTime &now, qint64 marginSeconds) const
{
    return !expiresAt.isValid() || now.secsTo(expiresAt) <= marginSeconds;
}

AuthResponse AuthResponse::fromJson(const Json &json, const QDateTime &now)
{
    if (!json.is_object())
        badShape("reply");
    AuthResponse response;
    // A top-level access_token means a session and a nested user object a bare user; anything else
    // is read as the user itself, which throws when it has no id.
    if (json.contains("access_token")) {
        response.session = BackendSession::fromJson(json, now);
        response.user = response.session->user;
    } else if (const auto user = json.find("user"); user != json.end() && user->is_object()) {
        response.user = BackendUser::fromJson(*user);
    } else {
        response.user = BackendUser::fromJson(json);
    }
    return response;
}

QString toString(AuthEvent event)
{
    switch (event) {
    case AuthEvent::initialSession: return u"initialSession"_s;
    case AuthEvent::signedIn: return u"signedIn"_s;
    case AuthEvent::signedOut: return u"signedOut"_s;
    case AuthEvent::tokenRefreshed: return u"tokenRefreshed"_s;
    case AuthEvent::userUpdated: return u"userUpdated"_s;
    case AuthEvent::userDeleted: return u"userDeleted"_s;
    case AuthEvent::passwordRecovery: return u"passwordRecovery"_s;
    case AuthEvent::mfaChallengeVerified: return u"mfaChallengeVerified"_s;
    }
    return {};
}

} // namespace quorvel
