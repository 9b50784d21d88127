#pragma once

#include "AuthClient.h"
#include "BackendTransport.h"
#include "FunctionsClient.h"
#include "PlainHttpRequest.h"
#include "PostgrestQuery.h"
#include "RealtimeClient.h"
#include "StorageBucket.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <chrono>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel {

class StreamedHttpReply;
class AuthSessionStore;
class Clock;

struct BackendClientOptions
{
    // A request fails when no byte moved either way between two checks this far apart (so after one to two
    // such spans of silence); a long upload that keeps sending never times out.
    std::chrono::milliseconds inactivityTimeout{60000};
    // The largest answer of rows read (queries and procedure calls); a longer one is refused as it streams.
    qint64 maxReplyBytes = qint64(32) * 1024 * 1024;
    bool autoRefreshToken = true;
    // Key of the stored session; empty means "sb-<project ref>-auth-token".
    QString storageKey;
    // Where the sign-outs the keyring has not carried out yet are kept (SignOutRecord); empty: in memory only.
    QString signOutRecordPath;
};

// The hosted-backend client: one project URL, one anon key, one network manager. Every request sends
// "apikey" and "Authorization: Bearer <session access token or anon key>".
// Every sender of the session's token renews it once on a 401 (the server found it expired by its own clock,
// whatever this computer's says) and sends once more: `perform` (queries, procedures, storage, functions),
// `sendPlainAsSession` (the AI proxy, the share import), `streamAsSession` (Ask's event stream) and
// `AuthClient::user` (the session probe); a realtime join refused for an expired token asks for the renewed token
// and joins once more. All ask `AuthClient::renewedAccessToken`. Query values and paths are encoded only in
// `wire::` (BackendRequest.cpp).
class BackendClient : public QObject
{
    Q_OBJECT

public:
    BackendClient(QUrl projectUrl, QString anonKey, AuthSessionStore &sessionStore, Clock &clock,
                  BackendClientOptions options = {}, QObject *parent = nullptr);
    ~BackendClient() override;

    AuthClient &auth() { return *m_auth; }
    PostgrestQuery from(const QString &table);
    PostgrestQuery rpc(const QString &name, Json params = Json::object());
    StorageBucket storage(const QString &bucket);
    FunctionsClient functions();
    RealtimeClient &realtime() { return *m_realtime; }

    BackendTransport &transport() { return *m_transport; }
    // Sends with the current bearer token (refreshing the session first when needed). A request made under
    // session generation `session` (by default the one current now) is never sent once that session has
    // ended, nor while it is signing out, and one still out then is aborted: all fail with
    // BackendErrorKind::noSession, so no request of an account that left reaches the server.
    QCoro::Task<BackendResponse> perform(BackendRequest request, std::optional<quint64> session = std::nullopt);
    // The auth client's session generation: what a multi-request job hands perform() to stay in its account.
    quint64 sessionGeneration() const;
    // A plain request (sendPlainRequest) to an address outside the project's API, such as the AI proxy, with
    // the session's access token in its Authorization header: sent only while that token is the signed-in
    // session's, ended with the account's other requests at sign-out, and its answer dropped once the account
    // has left. All three fail with BackendErrorKind::noSession. A 401 (the server found the token expired by
    // its own clock) renews the token once (AuthClient::renewedAccessToken) and sends the request once more.
    QCoro::Task<BackendResponse> sendPlainAsSession(QNetworkAccessManager *network, Clock *clock, QUrl url,
                                                    QByteArray method, HeaderList headers, QByteArray body,
                                                    RequestTimeLimit timeLimit);
    // The same for a reply read as it arrives (a server-sent event stream): answers once its head has come,
    // after one renewal and resend on a 401. Destroying `owner` aborts the request.
    QCoro::Task<std::unique_ptr<StreamedHttpReply>> streamAsSession(QNetworkAccessManager *network, Clock *clock,
                                                                    QUrl url, QByteArray method, HeaderList headers,
                                                                    QByteArray body, std::chrono::milliseconds silenceLimit,
                                                                    QPointer<QObject> owner = {});
    // The same for a reply sent and read elsewhere (a stream) with the token `bearer`: throws noSession when
    // it is no longer the session's, else counts `reply` among the requests sign-out ends.
    void followSessionReply(QNetworkReply *reply, const QString &bearer);
    // Throws noSession when `bearer` is no longer the signed-in session's token.
    void throwIfSessionLeft(const QString &bearer) const;

    static QString defaultStorageKey(const QUrl &projectUrl);

Q_SIGNALS:
    // A request got an answer below 500 from the server: it is reachable and working.
    void answered();

private:
    // Coroutines take their client as a guard: an answer that arrives after it is gone throws cancelled.
    static QCoro::Task<BackendResponse> sendPlainOnce(QPointer<BackendClient> self, QNetworkAccessManager *network,
                                                      Clock *clock, QUrl url, QByteArray method, HeaderList headers,
                                                      QByteArray body, RequestTimeLimit timeLimit);
    static QCoro::Task<std::unique_ptr<StreamedHttpReply>> streamOnce(QPointer<BackendClient> self,
                                                                      QNetworkAccessManager *network, Clock *clock,
                                                                      QUrl url, QByteArray method, HeaderList headers,
                                                                      QByteArray body, std::chrono::milliseconds silenceLimit,
                                                                      QPointer<QObject> owner);

    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<BackendTransport> m_transport;
    AuthClient *m_auth;
    RealtimeClient *m_realtime;
};

} // namespace quorvel
