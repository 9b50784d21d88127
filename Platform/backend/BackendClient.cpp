/*
 * Joins transport, auth and realtime into one client, and hands out the query, storage and
 * function objects that work through it. A request carries a bearer token, is sent once more with
 * a renewed one after a 401, and is not sent once its account has left. perform() ties a request
 * to a session generation, while the AsSession methods tie it to the token in its headers. The
 * client can be destroyed while a coroutine is suspended, so the coroutines hold QPointers and
 * check them before using it again.
 */
#include "BackendClient.h"

#include "AuthSessionStore.h"
#include "BackendError.h"

#include "StreamedHttpRequest.h"

#include <QtNetwork/QNetworkAccessManager>

using namespace Qt::StringLiterals;

#include <QtCore/QIODevice>
#include <QtCore/QPointer>

namespace quorvel {

namespace {

QCoro::Task<std::optional<QString>> renewedBearer(QPointer<AuthClient> auth, QString refused)
{
    if (!auth)
        co_return std::nullopt;
    co_return co_await auth->renewedAccessToken(std::move(refused));
}

// The header name is matched in any case, the "Bearer " prefix exactly; 7 is that prefix's length,
// so "Bearer abc" gives "abc". Without such a header the result is empty.
QString bearerOf(const HeaderList &headers)
{
    for (const auto &[name, value] : headers) {
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0 && value.startsWith("Bearer "))
            return QString::fromUtf8(value.mid(7));
    }
    return {};
}

// Only replaces an Authorization value that is already there: a list without that header comes
// back unchanged.
HeaderList withBearer(HeaderList headers, const QString &token)
{
    for (auto &[name, value] : headers) {
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0)
            value = "Bearer " + token.toUtf8();
    }
    return headers;
}

QUrl realtimeUrl(const QUrl &projectUrl)
{
    QUrl url = projectUrl;
    url.setScheme(projectUrl.scheme() == QLatin1String("https") ? u"wss"_s : u"ws"_s);
    // One trailing slash is dropped before the suffix is added, so a project path of /base/ gives
    // /base/realtime/v1/websocket without a double slash.
    url.setPath(url.path().chopped(url.path().endsWith(QLatin1Char('/')) ? 1 : 0) + u"/realtime/v1/websocket"_s);
    return url;
}

// The token a realtime join should carry: the session's (restored and refreshed as needed) or, with
// no session, the anon key; after a join refused for an expired `refused` token, the renewed one. A failure
// to reach the auth server keeps whatever realtime holds.
QCoro::Task<std::optional<QString>> currentBearer(QPointer<AuthClient> auth, std::optional<QString> refused)
{
    if (!auth)
        co_return std::nullopt;
    if (refused)
        co_return co_await renewedBearer(auth, *refused);
    try {
        const QString token = co_await auth->bearerToken();
        co_return token;
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

// Tells the two reasons for giving up apart: cancelled when the client itself is gone, noSession
// when it lives on but the request's account does not.
[[noreturn]] void refuseLeftSession(bool clientGone)
{
    if (clientGone)
        throw BackendError(BackendErrorKind::cancelled, u"The backend client was closed"_s);
    throw BackendError(BackendErrorKind::noSession, u"The account of this request has signed out"_s);
}

// A streamed body can be sent again only from its start.
bool rewound(const BackendRequest &request)
{
    // A request without a body device can always be repeated; a sequential device cannot seek
    // back, so it never can.
    return !request.bodyDevice || (!request.bodyDevice->isSequential() && request.bodyDevice->seek(0));
}

} // namespace

BackendClient::BackendClient(QUrl projectUrl, QString anonKey, AuthSessionStore &sessionStore, Clock &clock,
                             BackendClientOptions options, QObject *parent)
    : QObject(parent)
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    const QString storageKey = options.storageKey.isEmpty() ? defaultStorageKey(projectUrl) : options.storageKey;
    m_transport = std::make_unique<BackendTransport>(projectUrl, anonKey, *m_network, clock, options.inactivityTimeout,
                                                     options.maxReplyBytes);
    m_auth = new AuthClient(*m_transport, sessionStore, storageKey, this, options.signOutRecordPath);
    m_realtime = new RealtimeClient(realtimeUrl(projectUrl), anonKey, clock, this);
    // Realtime holds the anon key until the auth client announces another token.
    m_realtime->setAuth(anonKey);

    // Realtime follows the session: a restored, new or refreshed token is pushed to the joined channels,
    // and a join first asks for the current token, so none joins with the public key by mistake.
    connect(m_auth, &AuthClient::accessTokenChanged, m_realtime, &RealtimeClient::setAuth);
    // The source holds a QPointer, not the bare client, so a join that asks after the auth client
    // is gone gets nullopt.
    m_realtime->setAccessTokenSource([auth = QPointer<AuthClient>(m_auth)](std::optional<QString> refused) {
        return currentBearer(auth, std::move(refused));
    });
    // Comes after the connection above, so a token that the automatic refresh brings is passed on
    // to realtime.
    if (options.autoRefreshToken)
        m_auth->startAutoRefresh();
}

BackendClient::~BackendClient()
{
    // Both are children of this object, but QObject would delete them only after the members are
    // destroyed, and the auth client holds a reference to the transport. Realtime goes first, so
    // nothing the auth client signals while it is torn down reaches it.
    delete m_realtime;
    delete m_auth;
}

QString BackendClient::defaultStorageKey(const QUrl &projectUrl)
{
    // Only the host's first label is used: for a label of abc the key is sb-abc-auth-token.
    // Sessions are stored under this key, so a changed format would no longer find those already
    // kept.
    const QString reference = projectUrl.host().section(QLatin1Char('.'), 0, 0);
    return u"sb-%1-auth-token"_s.arg(reference);
}

PostgrestQuery BackendClient::from(const QString &table)
{
    PostgrestQuery query(this, u"/rest/v1/"_s + QString::fromLatin1(wire::encodePathSegment(table)));
    return query;
}

PostgrestQuery BackendClient::rpc(const QString &name, Json params)
{
    PostgrestQuery query(this, u"/rest/v1/rpc/"_s + QString::fromLatin1(wire::encodePathSegment(name)));
    query.call(std::move(params));
    return query;
}

StorageBucket BackendClient::storage(const QString &bucket)
{
    return StorageBucket(this, bucket);
}

FunctionsClient BackendClient::functions()
{
    return FunctionsClient(this);
}

quint64 BackendClient::sessionGeneration() const
{
    return m_auth->sessionGeneration();
}

void BackendClient::throwIfSessionLeft(const QString &bearer) const
{
    // Compares by token rather than by generation, because the AsSession callers arrive with
    // headers already built.
    if (!m_auth->holdsAccessToken(bearer))
        refuseLeftSession(false);
}

void BackendClient::followSessionReply(QNetworkReply *reply, const QString &bearer)
{
    // Checked before the reply is handed over, so one sent for an account that has left throws
    // instead of being followed as the current session's.
    throwIfSessionLeft(bearer);
    m_transport->followSessionReply(reply);
}

QCoro::Task<BackendResponse> BackendClient::sendPlainAsSession(QNetworkAccessManager *network, Clock *clock, QUrl url,
                                                               QByteArray method, HeaderList headers, QByteArray body,
                                                               RequestTimeLimit timeLimit)
{
    QPointer<BackendClient> self(this);
    // The arguments are passed as copies here because a 401 needs them again; the second send may
    // move them.
    BackendResponse response = co_await sendPlainOnce(self, network, clock, url, method, headers, body, timeLimit);
    // The server found the token expired by its own clock: renewed once, and sent once more.
    if (response.status == 401) {
        const QString refused = bearerOf(headers);
        // Reading m_auth is fine at this point, since sendPlainOnce() throws when the client is
        // gone. The renewal suspends again, hence the new check after it.
        const std::optional<QString> renewed = co_await renewedBearer(QPointer<AuthClient>(m_auth), refused);
        if (!self)
            refuseLeftSession(true);
        // Without a renewed token the 401 itself is returned, and so is a second 401: a request
        // goes out at most twice.
        if (renewed)
            response = co_await sendPlainOnce(self, network, clock, std::move(url), std::move(method),
                                              withBearer(std::move(headers), *renewed), std::move(body), timeLimit);
    }
    co_return response;
}

QCoro::Task<BackendResponse> BackendClient::sendPlainOnce(QPointer<BackendClient> self, QNetworkAccessManager *network,
                                                          Clock *clock, QUrl url, QByteArray method, HeaderList headers,
                                                          QByteArray body, RequestTimeLimit timeLimit)
{
    if (!self)
        refuseLeftSession(true);
    const QString bearer = bearerOf(headers);
    self->throwIfSessionLeft(bearer);
    BackendTransport *transport = self->m_transport.get();
    BackendResponse response;
    try {
        response = co_await sendPlainRequest(network, clock, std::move(url), std::move(method),
                                             std::move(headers), std::move(body), timeLimit,
                                             [transport](QNetworkReply *reply) { transport->followSessionReply(reply); });
    } catch (const BackendError &error) {
        if (!self)
            refuseLeftSession(true);
        // Replies aborted because their account left also end as cancelled, so that case is turned
        // into noSession. A cancellation with the account still here, like other errors, is
        // rethrown unchanged.
        if (error.kind() == BackendErrorKind::cancelled)
            self->throwIfSessionLeft(bearer);
        throw;
    }
    // An answer for an account that left belongs to nobody here.
    if (!self)
        refuseLeftSession(true);
    self->throwIfSessionLeft(bearer);
    co_return response;
}

QCoro::Task<std::unique_ptr<StreamedHttpReply>> BackendClient::streamAsSession(QNetworkAccessManager *network, Clock *clock,
                                                                               QUrl url, QByteArray method, HeaderList headers,
                                                                               QByteArray body, std::chrono::milliseconds silenceLimit,
                                                                               QPointer<QObject> owner)
{
    QPointer<BackendClient> self(this);
    std::unique_ptr<StreamedHttpReply> reply =
        co_await streamOnce(self, network, clock, url, method, headers, body, silenceLimit, owner);
    // The server found the token expired by its own clock: renewed once, and sent once more.
    if (reply->status() == 401) {
        const std::optional<QString> renewed = co_await renewedBearer(QPointer<AuthClient>(m_auth), bearerOf(headers));
        if (!self)
            refuseLeftSession(true);
        if (renewed) {
            // Lets go of the refused stream before the second send, so the two are not held at the
            // same time.
            reply.reset();
            reply = co_await streamOnce(self, network, clock, std::move(url), std::move(method),
                                        withBearer(std::move(headers), *renewed), std::move(body), silenceLimit, owner);
        }
    }
    co_return reply;
}

// Answers once the head has arrived, which is enough for the caller to see the status; the body is
// still to be read from the returned stream.
QCoro::Task<std::unique_ptr<StreamedHttpReply>> BackendClient::streamOnce(QPointer<BackendClient> self,
                                                                          QNetworkAccessManager *network, Clock *clock,
                                                                          QUrl url, QByteArray method, HeaderList headers,
                                                                          QByteArray body, std::chrono::milliseconds silenceLimit,
                                                                          QPointer<QObject> owner)
{
    if (!self)
        refuseLeftSession(true);
    const QString bearer = bearerOf(headers);
    // A token read while its account signed out is sent nowhere; one sent ends with that account's requests.
    self->throwIfSessionLeft(bearer);
    std::unique_ptr<StreamedHttpReply> reply;
    try {
        reply = StreamedHttpReply::send(network, clock, url, method, headers, body, silenceLimit);
        // Done before the first suspension, so a sign-out during the wait for the head already
        // finds this reply followed.
        self->followSessionReply(reply->networkReply(), bearer);
        // The stream is the connection's context object, so the connection ends with it and an
        // owner destroyed later does not abort a freed stream.
        if (owner)
            QObject::connect(owner.data(), &QObject::destroyed, reply.get(), [stream = reply.get()] { stream->abort(); });
        co_await reply->head();
    } catch (...) {
        // A closed client or a departed account takes precedence over whatever was thrown; the
        // original error goes on only when neither applies.
        if (!self)
            refuseLeftSession(true);
        self->throwIfSessionLeft(bearer);
        throw;
    }
    if (!self)
        refuseLeftSession(true);
    co_return reply;
}

QCoro::Task<BackendResponse> BackendClient::perform(BackendRequest request, std::optional<quint64> session)
{
    // A caller with several steps can pass the generation it began under: work started in
    // generation 4 is refused once a sign-in has made it 5, instead of running for the new
    // account.
    const quint64 generation = session.value_or(m_auth->sessionGeneration());
    QPointer<BackendClient> self(this);
    QPointer<AuthClient> auth(m_auth);
    // Checked before each send and after an abort: sign-out ends what its account still has to send.
    const auto sessionLeft = [self, auth, generation] {
        return !self || !auth || auth->signingOut() || auth->sessionGeneration() != generation;
    };
    // Looks at self when called, so a client destroyed in the meantime is reported as cancelled
    // and not as noSession.
    const auto refuseLeft = [self] { refuseLeftSession(!self); };
    if (sessionLeft())
        refuseLeft();
    const QString bearer = co_await m_auth->bearerToken();
    // bearerToken() can suspend for a refresh, and the account may have changed by the time it
    // answers.
    if (sessionLeft())
        refuseLeft();
    std::optional<BackendRequest> again;
    // send() consumes the request, so a copy is kept for a second try. The anon key has no session
    // behind it to renew, so then no copy is made and a 401 goes straight to the caller.
    if (bearer != m_transport->anonKey())
        again = request;
    BackendResponse response;
    try {
        response = co_await m_transport->send(std::move(request), bearer);
    } catch (const BackendError &error) {
        // Only a cancellation is checked against the session: a time-out or network error keeps
        // its own kind even if the account left meanwhile.
        if (error.kind() == BackendErrorKind::cancelled && sessionLeft())
            refuseLeft();
        throw;
    }
    if (self && response.status == 401 && again) {
        const std::optional<QString> renewed = co_await renewedBearer(auth, bearer);
        if (sessionLeft())
            refuseLeft();
        // The first send may have read the body device, so it must be back at its start; when it
        // cannot be, the caller gets the 401.
        if (renewed && rewound(*again))
            response = co_await m_transport->send(std::move(*again), *renewed);
    }
    // Any status below 500 counts as an answer, a 404 or a remaining 401 included; a 500 or above
    // does not. The client is checked again because the sends suspend.
    if (self && response.status < 500)
        Q_EMIT self->answered();
    co_return response;
}

} // namespace quorvel
