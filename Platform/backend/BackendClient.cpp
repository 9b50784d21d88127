#include "BackendClient.h"

#include "AuthSessionStore.h"
#include "BackendError.h"

#include <QtNetwork/QNetworkAccessManager>

using namespace Qt::StringLiterals;

#include <QtCore/QIODevice>
#include <QtCore/QPointer>

namespace quorvel {

namespace {

QUrl realtimeUrl(const QUrl &projectUrl)
{
    QUrl url = projectUrl;
    url.setScheme(projectUrl.scheme() == QLatin1String("https") ? u"wss"_s : u"ws"_s);
    url.setPath(url.path().chopped(url.path().endsWith(QLatin1Char('/')) ? 1 : 0) + u"/realtime/v1/websocket"_s);
    return url;
}

// The token a realtime join should carry: the session's (restored and refreshed as needed) or, with
// no session, the anon key. A failure to reach the auth server keeps whatever realtime holds.
QCoro::Task<std::optional<QString>> currentBearer(QPointer<AuthClient> auth)
{
    if (!auth)
        co_return std::nullopt;
    try {
        const QString token = co_await auth->bearerToken();
        co_return token;
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

// A request that carried the session's token was answered 401: the server found the token expired by its own
// clock, whatever this computer's says. The token to send once more: the one a refresh for another request
// brought meanwhile, else a fresh one; none when there is no session or it cannot be refreshed.
QCoro::Task<std::optional<QString>> renewedBearer(QPointer<AuthClient> auth, QString refused)
{
    if (!auth || !auth->currentSession())
        co_return std::nullopt;
    if (const QString current = auth->currentSession()->accessToken; current != refused)
        co_return current;
    try {
        const BackendSession fresh = co_await auth->refreshSession();
        if (fresh.accessToken != refused)
            co_return fresh.accessToken;
    } catch (const std::exception &) {
        // The 401 stands; a refused refresh has ended the session and said so.
    }
    co_return std::nullopt;
}

[[noreturn]] void refuseLeftSession(bool clientGone)
{
    if (clientGone)
        throw BackendError(BackendErrorKind::cancelled, u"The backend client was closed"_s);
    throw BackendError(BackendErrorKind::noSession, u"The account of this request has signed out"_s);
}

// A streamed body can be sent again only from its start.
bool rewound(const BackendRequest &request)
{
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
    m_auth = new AuthClient(*m_transport, sessionStore, storageKey, this);
    m_realtime = new RealtimeClient(realtimeUrl(projectUrl), anonKey, clock, this);
    m_realtime->setAuth(anonKey);

    // Realtime follows the session: a restored, new or refreshed token is pushed to the joined channels,
    // and a join first asks for the current token, so none joins with the public key by mistake.
    connect(m_auth, &AuthClient::accessTokenChanged, m_realtime, &RealtimeClient::setAuth);
    m_realtime->setAccessTokenSource([auth = QPointer<AuthClient>(m_auth)]() { return currentBearer(auth); });
    if (options.autoRefreshToken)
        m_auth->startAutoRefresh();
}

BackendClient::~BackendClient()
{
    delete m_realtime;
    delete m_auth;
}

QString BackendClient::defaultStorageKey(const QUrl &projectUrl)
{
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
    if (!m_auth->holdsAccessToken(bearer))
        refuseLeftSession(false);
}

void BackendClient::followSessionReply(QNetworkReply *reply, const QString &bearer)
{
    throwIfSessionLeft(bearer);
    m_transport->followSessionReply(reply);
}

QCoro::Task<BackendResponse> BackendClient::sendPlainAsSession(QNetworkAccessManager *network, Clock *clock, QUrl url,
                                                               QByteArray method, HeaderList headers, QByteArray body,
                                                               RequestTimeLimit timeLimit)
{
    QString bearer;
    for (const auto &[name, value] : std::as_const(headers)) {
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0 && value.startsWith("Bearer "))
            bearer = QString::fromUtf8(value.mid(7));
    }
    throwIfSessionLeft(bearer);
    QPointer<BackendClient> self(this);
    BackendResponse response;
    try {
        response = co_await sendPlainRequest(network, clock, std::move(url), std::move(method),
                                             std::move(headers), std::move(body), timeLimit,
                                             [this](QNetworkReply *reply) { m_transport->followSessionReply(reply); });
    } catch (const BackendError &error) {
        if (!self)
            refuseLeftSession(true);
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

QCoro::Task<BackendResponse> BackendClient::perform(BackendRequest request, std::optional<quint64> session)
{
    const quint64 generation = session.value_or(m_auth->sessionGeneration());
    QPointer<BackendClient> self(this);
    QPointer<AuthClient> auth(m_auth);
    // Checked before each send and after an abort: sign-out ends what its account still has to send.
    const auto sessionLeft = [self, auth, generation] {
        return !self || !auth || auth->signingOut() || auth->sessionGeneration() != generation;
    };
    const auto refuseLeft = [self] { refuseLeftSession(!self); };
    if (sessionLeft())
        refuseLeft();
    const QString bearer = co_await m_auth->bearerToken();
    if (sessionLeft())
        refuseLeft();
    std::optional<BackendRequest> again;
    if (bearer != m_transport->anonKey())
        again = request;
    BackendResponse response;
    try {
        response = co_await m_transport->send(std::move(request), bearer);
    } catch (const BackendError &error) {
        if (error.kind() == BackendErrorKind::cancelled && sessionLeft())
            refuseLeft();
        throw;
    }
    if (self && response.status == 401 && again) {
        const std::optional<QString> renewed = co_await renewedBearer(auth, bearer);
        if (sessionLeft())
            refuseLeft();
        if (renewed && rewound(*again))
            response = co_await m_transport->send(std::move(*again), *renewed);
    }
    if (self && response.status < 500)
        Q_EMIT self->answered();
    co_return response;
}

} // namespace quorvel
