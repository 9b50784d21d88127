#pragma once

#include "google/LoopbackHTTP.h"
#include "support/QuorvelError.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace quorvel {

// The user's own OAuth client ("Desktop app" type), read from the file Google Cloud hands out.
struct GoogleClient
{
    QString clientId;
    QString clientSecret;

    bool operator==(const GoogleClient &) const = default;

    enum class FileError { notAClientFile, wrongClientType };
    class FileRefused : public KindedError<FileError>
    {
    public:
        explicit FileRefused(FileError kind);
    };
    static QString fileErrorText(FileError error);

    // Throws FileRefused.
    static GoogleClient parse(const QByteArray &fileBytes);

    QByteArray toJson() const;
};

struct GoogleAccount
{
    QString email;
    QString refreshToken;

    bool operator==(const GoogleAccount &) const = default;
};

// What the secret store keeps: the client and the connected accounts, oldest connection first.
struct GoogleConnection
{
    std::optional<GoogleClient> client;
    QList<GoogleAccount> accounts;

    bool operator==(const GoogleConnection &) const = default;

    // True when connected accounts were dropped because the client changed.
    bool replaceClient(const GoogleClient &newClient);
    // Replaces an account with the same address (letter case ignored) and puts it last.
    void upsert(const GoogleAccount &account);

    QByteArray toJson() const;
    static std::optional<GoogleConnection> fromJson(const QByteArray &bytes);
};

namespace GoogleOAuth {

// Fills `bytes` (already sized) from a secure source; 0 on success, else the failure status.
using SecureRandom = std::function<qint32(QByteArray &bytes)>;

extern const QStringList scopes;
extern const QString authorizationEndpoint;
extern const QString tokenEndpoint;
extern const QString revokeEndpoint;
extern const QString clientIdSuffix;

// URL-safe base64 of `byteCount` random bytes, without padding. Throws QuorvelError when the system
// has no randomness to give.
QString randomToken(int byteCount);
QString randomToken(int byteCount, const SecureRandom &random);
// The S256 challenge of RFC 7636.
QString challenge(const QString &verifier);

QUrl authorizationURL(const QString &clientId, const QString &redirectURI, const QString &verifier,
                      const QString &state);

using FormPair = QPair<QString, QString>;
QByteArray formBody(const QList<FormPair> &pairs);
QByteArray tokenRequestBody(const GoogleClient &client, const QString &code, const QString &redirectURI,
                            const QString &verifier);
QByteArray refreshRequestBody(const GoogleClient &client, const QString &refreshToken);
QByteArray revokeRequestBody(const QString &token);

struct Callback
{
    enum class Kind { code, denied, wrongState, notACallback };
    Kind kind = Kind::notACallback;
    QString code; // only for `code`

    bool operator==(const Callback &) const = default;

    static Callback parse(const QList<LoopbackHTTP::QueryItem> &items, const QString &expectedState);
};

struct TokenResponse
{
    QString accessToken;
    std::optional<QString> refreshToken;
    double expiresIn = 3600;
    std::optional<QString> scope;

    bool operator==(const TokenResponse &) const = default;

    static std::optional<TokenResponse> parse(const QByteArray &bytes);
};

// The read-only scopes the granted scope text leaves out, in their fixed order.
QStringList missingScopes(const std::optional<QString> &granted);

} // namespace GoogleOAuth

} // namespace quorvel
