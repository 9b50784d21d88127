/*
 * Builds and reads the data of a Google sign-in for a desktop client, and the JSON in which the
 * connection is kept; sending and storing are left to the callers. A sign-in makes a verifier and
 * a state with randomToken, puts both into authorizationURL, and checks the redirect with
 * Callback::parse against the same state. The code then goes into tokenRequestBody with the same
 * verifier and redirect URI. TokenResponse reads the reply, missingScopes tells what the user left
 * out, and GoogleConnection holds the client with its accounts and refresh tokens.
 */
#include "google/GoogleOAuth.h"

#include "account/ConnectorTokenGateway.h"
#include "backend/AuthClient.h"
#include "support/Json.h"

#include <nlohmann/json.hpp>

namespace quorvel {

namespace {

const QString fileErrorNotAClientFile = QStringLiteral("That isn't a client file from Google Cloud.");
const QString fileErrorWrongType =
    QStringLiteral("That client isn't a Desktop app client. Make one with the type Desktop app.");

// The value must already be known to be a string; get throws on other types.
QString jsonText(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// Query item values: what a URL query may hold raw stays raw, but never "&", "=", "+" or "#",
// which would change how the item reads back.
QByteArray queryValue(const QString &value)
{
    // A space becomes %20 and a plus becomes %2B, so "a b+c" is sent as "a%20b%2Bc" and reads back
    // unchanged.
    return QUrl::toPercentEncoding(value, QByteArrayLiteral(":/@?"));
}

} // namespace

GoogleClient::FileRefused::FileRefused(FileError kind)
    : KindedError(kind, fileErrorText(kind))
{
}

QString GoogleClient::fileErrorText(FileError error)
{
    switch (error) {
    case FileError::notAClientFile: return fileErrorNotAClientFile;
    case FileError::wrongClientType: return fileErrorWrongType;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind is added without a text.
    return fileErrorNotAClientFile;
}

GoogleClient GoogleClient::parse(const QByteArray &fileBytes)
{
    const std::optional<Json> file = tryParseJson(fileBytes);
    if (!file || !file->is_object())
        throw FileRefused(FileError::notAClientFile);
    const auto installed = file->find("installed");
    // Google puts a desktop client under "installed" and a web client under "web". The second gets
    // its own error, because the user can mend it by making another client.
    if (installed == file->end() || !installed->is_object())
        throw FileRefused(file->contains("web") ? FileError::wrongClientType : FileError::notAClientFile);

    const auto id = installed->find("client_id");
    const auto secret = installed->find("client_secret");
    if (id == installed->end() || !id->is_string() || secret == installed->end() || !secret->is_string())
        throw FileRefused(FileError::notAClientFile);
    GoogleClient client{jsonText(*id), jsonText(*secret)};
    // The fields may be text and still be wrong, so the id must end as Google's client ids do and
    // the secret must not be empty.
    if (!client.clientId.endsWith(GoogleOAuth::clientIdSuffix) || client.clientSecret.isEmpty())
        throw FileRefused(FileError::notAClientFile);
    return client;
}

QByteArray GoogleClient::toJson() const
{
    // These keys differ from client_id and client_secret in Google's file, so parse() can't read
    // this output back. They match the "client" object of GoogleConnection.
    Json object = Json::object();
    object["clientId"] = clientId.toStdString();
    object["clientSecret"] = clientSecret.toStdString();
    return QByteArray::fromStdString(object.dump());
}

bool GoogleConnection::replaceClient(const GoogleClient &newClient)
{
    bool dropped = false;
    // Refresh tokens belong to the client they were issued to, so a different id makes the stored
    // accounts useless and they are cleared. The same id with a new secret keeps them.
    if (!client || client->clientId != newClient.clientId) {
        // Has to be worked out before clear() empties the list. It tells the caller that accounts
        // of an earlier client were lost.
        dropped = client.has_value() && !accounts.isEmpty();
        accounts.clear();
    }
    client = newClient;
    return dropped;
}

void GoogleConnection::upsert(const GoogleAccount &account)
{
    // Addresses that differ only in case count as one account. The old entry goes and the new one
    // is appended, so a renewed account moves to the end with its new token.
    accounts.removeIf([&](const GoogleAccount &stored) {
        return stored.email.compare(account.email, Qt::CaseInsensitive) == 0;
    });
    accounts.append(account);
}

QByteArray GoogleConnection::toJson() const
{
    Json object = Json::object();
    // Without a client the key is left out. The accounts array is written even when empty, because
    // fromJson refuses an object that lacks it.
    if (client) {
        object["client"] = Json::object();
        object["client"]["clientId"] = client->clientId.toStdString();
        object["client"]["clientSecret"] = client->clientSecret.toStdString();
    }
    object["accounts"] = Json::array();
    for (const GoogleAccount &account : accounts)
        object["accounts"].push_back(
            Json{{"email", account.email.toStdString()}, {"refreshToken", account.refreshToken.toStdString()}});
    return QByteArray::fromStdString(object.dump());
}

// All or nothing: one malformed account or client makes the whole value unreadable, so a caller
// never gets a shortened list it might save over the full one.
std::optional<GoogleConnection> GoogleConnection::fromJson(const QByteArray &bytes)
{
    const std::optional<Json> object = tryParseJson(bytes);
    if (!object || !object->is_object())
        return std::nullopt;
    const auto isText = [](const Json &holder, const char *key) {
        // contains must come first, since operator[] on a const Json is undefined for a missing
        // key.
        return holder.contains(key) && holder[key].is_string();
    };
    GoogleConnection connection;
    // A missing client and a null one both mean that none is set up.
    if (const auto client = object->find("client"); client != object->end() && !client->is_null()) {
        if (!client->is_object() || !isText(*client, "clientId") || !isText(*client, "clientSecret"))
            return std::nullopt;
        connection.client = GoogleClient{jsonText((*client)["clientId"]), jsonText((*client)["clientSecret"])};
    }
    const auto accounts = object->find("accounts");
    if (accounts == object->end() || !accounts->is_array())
        return std::nullopt;
    for (const Json &account : *accounts) {
        if (!account.is_object() || !isText(account, "email") || !isText(account, "refreshToken"))
            return std::nullopt;
        connection.accounts.append({jsonText(account["email"]), jsonText(account["refreshToken"])});
    }
    return connection;
}

namespace GoogleOAuth {

// Both the request in authorizationURL and the check in missingScopes use this list. A scope added
// here will be reported as missing for grants made before it.
const QStringList scopes{
    QStringLiteral("https://www.googleapis.com/auth/gmail.readonly"),
    QStringLiteral("https://www.googleapis.com/auth/calendar.calendarlist.readonly"),
    QStringLiteral("https://www.googleapis.com/auth/calendar.events.readonly"),
};
const QString authorizationEndpoint = QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth");
const QString tokenEndpoint = QStringLiteral("https://oauth2.googleapis.com/token");
const QString revokeEndpoint = QStringLiteral("https://oauth2.googleapis.com/revoke");
const QString clientIdSuffix = QStringLiteral(".apps.googleusercontent.com");

QString randomToken(int byteCount)
{
    return randomToken(byteCount, ConnectorTokenGateway::systemRandom());
}

QString randomToken(int byteCount, const SecureRandom &random)
{
    QByteArray bytes(byteCount, '\0');
    // A non-zero status means the bytes can't be relied on. Throwing keeps a token of zeros from
    // being used as a verifier or state.
    if (random(bytes) != 0)
        throw QuorvelError(QStringLiteral("This computer couldn't make a secure random value."));
    // The URL alphabet without padding needs no escaping in a query. 32 bytes give 43 characters.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString challenge(const QString &verifier)
{
    // The result must fit the S256 method that authorizationURL names.
    return pkce::challengeFor(verifier);
}

QUrl authorizationURL(const QString &clientId, const QString &redirectURI, const QString &verifier,
                      const QString &state)
{
    // Offline access asks for a refresh token, and the consent prompt makes Google issue one again
    // for a user who has agreed before.
    const QList<FormPair> items{
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("redirect_uri"), redirectURI},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), scopes.join(u' ')},
        {QStringLiteral("access_type"), QStringLiteral("offline")},
        {QStringLiteral("prompt"), QStringLiteral("consent")},
        {QStringLiteral("code_challenge"), challenge(verifier)},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), state},
    };
    QByteArray query;
    for (const FormPair &item : items) {
        if (!query.isEmpty())
            query += '&';
        query += item.first.toLatin1() + '=' + queryValue(item.second);
    }
    // The query is already escaped, so it is read as encoded text; building the URL from plain
    // text could change the escapes.
    return QUrl::fromEncoded(authorizationEndpoint.toLatin1() + '?' + query, QUrl::StrictMode);
}

QByteArray formBody(const QList<FormPair> &pairs)
{
    // Names are written as they are and must need no escaping; only values are escaped. A space
    // becomes %20, not a plus.
    QByteArray body;
    for (const FormPair &pair : pairs) {
        if (!body.isEmpty())
            body += '&';
        // Every byte outside the unreserved ASCII set is escaped, so the body stays plain ASCII.
        body += pair.first.toUtf8() + '=' + QUrl::toPercentEncoding(pair.second);
    }
    return body;
}

QByteArray tokenRequestBody(const GoogleClient &client, const QString &code, const QString &redirectURI,
                            const QString &verifier)
{
    // The verifier and redirect URI must be the ones used for authorizationURL, or Google refuses
    // the code.
    return formBody({
        {QStringLiteral("client_id"), client.clientId},
        {QStringLiteral("client_secret"), client.clientSecret},
        {QStringLiteral("code"), code},
        {QStringLiteral("code_verifier"), verifier},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("redirect_uri"), redirectURI},
    });
}

QByteArray refreshRequestBody(const GoogleClient &client, const QString &refreshToken)
{
    return formBody({
        {QStringLiteral("client_id"), client.clientId},
        {QStringLiteral("client_secret"), client.clientSecret},
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("refresh_token"), refreshToken},
    });
}

QByteArray revokeRequestBody(const QString &token)
{
    return formBody({{QStringLiteral("token"), token}});
}

Callback Callback::parse(const QList<LoopbackHTTP::QueryItem> &items, const QString &expectedState)
{
    const auto valueOf = [&](const QString &name) -> std::optional<QString> {
        // If a name is repeated, its first value counts.
        for (const LoopbackHTTP::QueryItem &item : items) {
            if (item.name == name)
                return item.value;
        }
        return std::nullopt;
    };
    const std::optional<QString> code = valueOf(QStringLiteral("code"));
    const std::optional<QString> error = valueOf(QStringLiteral("error"));
    // The browser may ask the loopback address for other things, such as an icon. Without a code
    // or an error the request is not part of the sign-in.
    if (!code && !error)
        return {Kind::notACallback, {}};
    const std::optional<QString> state = valueOf(QStringLiteral("state"));
    // Checked before the code or error is acted on, so a redirect that belongs to another sign-in
    // can neither complete nor cancel this one.
    if (!state || *state != expectedState)
        return {Kind::wrongState, {}};
    // A code that isn't empty wins even if an error came with it. An error alone, or an empty
    // code, counts as denied.
    if (code && !code->isEmpty())
        return {Kind::code, *code};
    return {Kind::denied, {}};
}

std::optional<TokenResponse> TokenResponse::parse(const QByteArray &bytes)
{
    const std::optional<Json> reply = tryParseJson(bytes);
    if (!reply || !reply->is_object())
        return std::nullopt;
    const auto access = reply->find("access_token");
    // The access token is the one field a reply must have. The others are optional, and one of the
    // wrong type is treated as absent.
    if (access == reply->end() || !access->is_string() || access->get_ref<const std::string &>().empty())
        return std::nullopt;
    TokenResponse response;
    response.accessToken = jsonText(*access);
    // Google often leaves this out when a token is refreshed, so its absence doesn't mean the
    // stored one has ended.
    if (const auto refresh = reply->find("refresh_token"); refresh != reply->end() && refresh->is_string())
        response.refreshToken = jsonText(*refresh);
    if (const auto expires = reply->find("expires_in"); expires != reply->end() && expires->is_number())
        response.expiresIn = expires->get<double>();
    if (const auto scope = reply->find("scope"); scope != reply->end() && scope->is_string())
        response.scope = jsonText(*scope);
    return response;
}

QStringList missingScopes(const std::optional<QString> &granted)
{
    // No scope text counts as nothing granted, so the full list comes back. Splitting first makes
    // the match exact: a grant of gmail.readonly alone returns the two calendar scopes, in the
    // order of the list.
    const QStringList pieces = granted.value_or(QString()).split(u' ', Qt::SkipEmptyParts);
    QStringList missing;
    for (const QString &scope : scopes) {
        if (!pieces.contains(scope))
            missing.append(scope);
    }
    return missing;
}

} // namespace GoogleOAuth

} // namespace quorvel
