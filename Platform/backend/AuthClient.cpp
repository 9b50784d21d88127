#include "AuthClient.h"

#include "AuthEventStream.h"
#include "AuthSessionStore.h"
#include "BackendError.h"
#include "BackendTransport.h"

#include "support/Clock.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/SignalWake.h"
#include "support/WithTimeout.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrlQuery>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Said while the store could not be read at the start; a sign-in or a later read makes it wrong.
const QString storeUnreadableSentence =
    QStringLiteral("Your saved sign-in could not be read from the system keyring; unlock the keyring "
                   "(or start a Secret Service such as GNOME Keyring) and sign in again.");

} // namespace

namespace {

const QString authPath = u"/auth/v1"_s;

BackendError noSession()
{
    return BackendError(BackendErrorKind::noSession, u"Auth session missing"_s);
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

void throwIfError(const BackendResponse &response)
{
    if (response.status < 200 || response.status > 299)
        throw BackendError::fromHttpReply(response.status, response.body);
}


// Bodies are built outside the coroutines: g++ 12 cannot keep string-literal initializer lists in a
// coroutine frame.
Json jsonObject(std::initializer_list<std::pair<const char *, QString>> fields)
{
    Json json = Json::object();
    for (const auto &[key, value] : fields)
        json[key] = value.toStdString();
    return json;
}

QueryItems grantType(const QString &grant)
{
    return {{u"grant_type"_s, grant}};
}

BackendError sessionChanged()
{
    return BackendError(BackendErrorKind::cancelled, u"The session changed while the request was out"_s);
}

} // namespace

namespace pkce {

QString makeVerifier()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    QString verifier;
    verifier.reserve(64);
    for (int i = 0; i < 64; ++i)
        verifier.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]));
    return verifier;
}

QString challengeFor(const QString &verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace pkce

AuthClient::AuthClient(BackendTransport &transport, AuthSessionStore &store, QString storageKey, QObject *parent,
                       QString signOutRecordPath)
    : QObject(parent)
    , m_transport(transport)
    , m_store(store)
    , m_storageKey(std::move(storageKey))
    , m_ended(std::move(signOutRecordPath), &transport.clock())
{
}

AuthClient::~AuthClient() = default;

std::chrono::milliseconds AuthClient::refreshRetryDelay(int attempt)
{
    const qint64 seconds = qint64(2) << std::clamp(attempt, 0, 8);
    return std::chrono::seconds(std::min<qint64>(seconds, 300));
}

qint64 AuthClient::refreshMarginFor(qint64 lifetimeSeconds)
{
    if (lifetimeSeconds <= 0)
        return refreshMarginSeconds;
    return std::min(refreshMarginSeconds, lifetimeSeconds / 2);
}

bool AuthClient::sessionDue() const
{
    if (!m_session)
        return false;
    const qint64 margin = refreshMarginFor(m_session->expiresIn);
    if (m_expiresMonotonic) {
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(*m_expiresMonotonic - m_transport.clock().monotonic());
        return left.count() <= margin;
    }
    return m_session->expiresWithin(m_transport.clock().now(), margin);
}

std::chrono::milliseconds AuthClient::sessionStoreRetryDelay(int attempt)
{
    const qint64 seconds = qint64(2) << std::clamp(attempt, 0, 8);
    return std::chrono::seconds(std::min<qint64>(seconds, 30));
}

bool isAuthRefusal(const BackendError &error)
{
    if (error.kind() != BackendErrorKind::http)
        return false;
    if (error.status() != 400 && error.status() != 401 && error.status() != 403)
        return false;
    // An auth error body names what was refused; a proxy's HTML page at those statuses does not.
    const Json body = Json::parse(error.body().constBegin(), error.body().constEnd(), nullptr, false);
    if (!body.is_object())
        return false;
    for (const char *key : {"error", "error_code", "code", "msg", "error_description"}) {
        if (body.contains(key))
            return true;
    }
    return false;
}

namespace {

QByteArray tokenDigest(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

void AuthClient::setSession(std::optional<BackendSession> session)
{
    const QString before = m_session ? m_session->accessToken : QString();
    m_session = std::move(session);
    const QString after = m_session ? m_session->accessToken : QString();
    // Another session (a sign-in, a sign-out) starts a new set; a refresh adds to the one there is.
    if (m_tokensGeneration != m_generation) {
        m_sessionTokens.clear();
        m_tokensGeneration = m_generation;
    }
    if (m_session)
        m_sessionTokens.insert(tokenDigest(after));
    if (before != after)
        Q_EMIT accessTokenChanged(m_session ? after : m_transport.anonKey());
}

bool AuthClient::holdsAccessToken(const QString &accessToken) const
{
    return m_session && !m_signingOut && m_tokensGeneration == m_generation
           && m_sessionTokens.contains(tokenDigest(accessToken));
}

QCoro::Task<BackendResponse> AuthClient::post(QString path, QueryItems query, Json body, QString bearer)
{
    BackendRequest request{.method = QByteArrayLiteral("POST"), .path = authPath + path, .query = std::move(query)};
    request.setHeader("Content-Type", "application/json;charset=UTF-8");
    request.body = dumpBackendJson(body);
    BackendResponse response = co_await m_transport.send(std::move(request), std::move(bearer));
    throwIfError(response);
    co_return response;
}

QCoro::Task<> AuthClient::signInWithOtp(QString email, bool shouldCreateUser, std::optional<Json> data)
{
    Json body = jsonObject({{"email", email}});
    if (data)
        body["data"] = *data;
    body["create_user"] = shouldCreateUser;
    co_await post(u"/otp"_s, {}, std::move(body), m_transport.anonKey());
    m_log.info(u"📧", u"One-time code requested");
}

QCoro::Task<AuthResponse> AuthClient::verifyOtp(QString email, QString token, QString type)
{
    Json body = jsonObject({{"email", email}, {"token", token}, {"type", type}});
    const BackendResponse response = co_await post(u"/verify"_s, {}, std::move(body), m_transport.anonKey());
    AuthResponse result = AuthResponse::fromJson(parseBackendJson(response.body), m_transport.clock().now());
    if (result.session)
        co_await saveSession(*result.session, AuthEvent::signedIn);
    co_return result;
}

QCoro::Task<AuthResponse> AuthClient::signUp(QString email, QString password, std::optional<Json> data)
{
    Json body = jsonObject({{"email", email}, {"password", password}});
    if (data)
        body["data"] = *data;
    const BackendResponse response = co_await post(u"/signup"_s, {}, std::move(body), m_transport.anonKey());
    AuthResponse result = AuthResponse::fromJson(parseBackendJson(response.body), m_transport.clock().now());
    if (result.session)
        co_await saveSession(*result.session, AuthEvent::signedIn);
    co_return result;
}

QCoro::Task<BackendSession> AuthClient::signInWithPassword(QString email, QString password)
{
    Json body = jsonObject({{"email", email}, {"password", password}});
    BackendResponse response = co_await post(u"/token"_s, grantType(u"password"_s),
                                             std::move(body), m_transport.anonKey());
    co_return co_await sessionFromReply(std::move(response));
}

QCoro::Task<BackendSession> AuthClient::signInWithIdToken(QString provider, QString idToken, std::optional<QString> nonce,
                                                          std::optional<QString> accessToken)
{
    Json body = jsonObject({{"provider", provider}, {"id_token", idToken}});
    if (accessToken)
        body["access_token"] = utf8(*accessToken);
    if (nonce)
        body["nonce"] = utf8(*nonce);
    BackendResponse response = co_await post(u"/token"_s, grantType(u"id_token"_s),
                                             std::move(body), m_transport.anonKey());
    co_return co_await sessionFromReply(std::move(response));
}

QCoro::Task<QUrl> AuthClient::signInWithOAuthUrl(QString provider, OAuthSignInOptions options)
{
    const QString verifier = pkce::makeVerifier();
    co_await m_store.store(codeVerifierKey(), verifier.toUtf8());
    m_ended.drop(codeVerifierKey());

    QueryItems query{{u"provider"_s, provider}};
    if (!options.redirectTo.isEmpty())
        query.append({u"redirect_to"_s, options.redirectTo});
    if (!options.scopes.isEmpty())
        query.append({u"scopes"_s, options.scopes});
    query.append(options.queryParams);
    query.append({u"code_challenge"_s, pkce::challengeFor(verifier)});
    query.append({u"code_challenge_method"_s, u"s256"_s});
    BackendRequest request;
    request.path = authPath + u"/authorize"_s;
    request.query = query;
    co_return m_transport.urlFor(request);
}

QCoro::Task<BackendSession> AuthClient::sessionFromUrl(QUrl callback)
{
    // The code may come in the query or, for some providers, in the fragment.
    QUrlQuery items(callback.query(QUrl::FullyDecoded));
    if (!items.hasQueryItem(u"code"_s) && !items.hasQueryItem(u"error"_s))
        items = QUrlQuery(callback.fragment(QUrl::FullyDecoded));
    if (items.hasQueryItem(u"error"_s)) {
        QString description = items.queryItemValue(u"error_description"_s, QUrl::FullyDecoded);
        if (description.isEmpty())
            description = items.queryItemValue(u"error"_s, QUrl::FullyDecoded);
        throw BackendError(BackendErrorKind::authCallback,
                           BackendError::Reply{.code = items.queryItemValue(u"error_code"_s), .message = description});
    }
    const QString code = items.queryItemValue(u"code"_s, QUrl::FullyDecoded);
    if (code.isEmpty())
        throw BackendError(BackendErrorKind::authCallback, u"The sign-in callback carries no authorization code"_s);

    // A verifier a sign-out ended is no flow of this sign-in, whatever the keyring still holds.
    // An if, not a conditional: GCC 12 fails on a co_await inside a conditional expression.
    std::optional<QByteArray> verifier;
    if (!m_ended.holds(codeVerifierKey()))
        verifier = co_await m_store.retrieve(codeVerifierKey());
    if (!verifier || verifier->isEmpty())
        throw BackendError(BackendErrorKind::authCallback, u"No sign-in was started here for this callback"_s);

    Json body = jsonObject({{"auth_code", code}, {"code_verifier", QString::fromUtf8(*verifier)}});
    BackendResponse response = co_await post(u"/token"_s, grantType(u"pkce"_s),
                                             std::move(body), m_transport.anonKey());
    co_await m_store.remove(codeVerifierKey());
    co_return co_await sessionFromReply(std::move(response));
}

QCoro::Task<BackendSession> AuthClient::sessionFromReply(BackendResponse response)
{
    BackendSession session = BackendSession::fromJson(parseBackendJson(response.body), m_transport.clock().now());
    co_await saveSession(session, AuthEvent::signedIn);
    co_return session;
}

QCoro::Task<> AuthClient::ensureLoaded()
{
    QPointer<AuthClient> self(this);
    while (m_loading) {
        co_await SignalWake(this, &AuthClient::loadFinished);
        if (!self)
            throw BackendError(BackendErrorKind::cancelled, u"The backend client was closed"_s);
    }
    if (m_loaded)
        co_return;
    if (m_ended.holds(m_storageKey)) {
        // Ended before the keyring could remove it: never restored, and removed once the keyring answers.
        m_loaded = true;
        m_log.info(u"🔐", u"The stored sign-in was ended by a sign-out; not restoring it"_s);
        fireAndForget(forgetEnded(self, m_storeSerial), u"BackendAuth.forgetEnded"_s);
        Q_EMIT loadFinished();
        co_return;
    }
    m_loading = true;
    std::optional<QByteArray> stored;
    std::exception_ptr failure;
    try {
        stored = co_await m_store.retrieve(m_storageKey);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_loading = false;
    if (!failure) {
        m_loaded = true;
        // Read after all: a sentence that the store could not be read no longer holds.
        if (!std::exchange(m_storeProblem, QString()).isEmpty())
            Q_EMIT storeProblemChanged();
        if (stored) {
            const Json json = Json::parse(stored->constBegin(), stored->constEnd(), nullptr, false);
            try {
                setSession(BackendSession::fromJson(json, m_transport.clock().now()));
                m_expiresMonotonic.reset();
            } catch (const BackendError &) {
                m_log.warning(u"⚠️", u"Ignoring an unreadable stored session");
            }
        }
    } else {
        m_storeProblem = storeUnreadableSentence;
        m_log.warning(u"⚠️", u"The session store could not be read: %1"_s.arg(describeError(failure)));
    }
    Q_EMIT loadFinished();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> AuthClient::saveSession(BackendSession session, AuthEvent event)
{
    // A new sign-in (maybe another account) outdates every reply still out for the old session, and the stored
    // one is ended until the store has taken this one: a keyring that never does is not left holding the other.
    if (event == AuthEvent::signedIn) {
        ++m_generation;
        if (!m_ended.holds(m_storageKey))
            m_ended.add(m_storageKey);
    }
    m_refreshRetry.reset();
    m_refreshRetryAttempts = 0;
    setSession(session);
    // The token's life counted from now on the monotonic clock: the server's own span (expires_in), or less
    // when the expiry time is nearer by this computer's clock. A wall clock that puts the expiry beyond the
    // span, or in the past, is off (a day behind, a day ahead) and is not believed.
    std::optional<qint64> left;
    if (session.expiresIn > 0)
        left = session.expiresIn;
    if (session.expiresAt.isValid()) {
        const qint64 byWallClock = m_transport.clock().now().secsTo(session.expiresAt);
        if (byWallClock >= 0 && (!left || byWallClock < *left))
            left = byWallClock;
    }
    if (left)
        m_expiresMonotonic = m_transport.clock().monotonic() + std::chrono::seconds(*left);
    else
        m_expiresMonotonic.reset();
    m_loaded = true;
    // Signed in: "sign in again" is done, whatever the store could not read at the start.
    if (m_storeProblem == storeUnreadableSentence) {
        m_storeProblem.clear();
        Q_EMIT storeProblemChanged();
    }
    const quint64 serial = ++m_storeSerial;
    QPointer<AuthClient> self(this);
    const bool stored = co_await storeCurrentSession(sessionStoreWait);
    if (!self)
        co_return;
    emitChange(event);
    if (!stored && serial == m_storeSerial)
        fireAndForget(keepStoringSession(self, serial), u"BackendAuth.keepStoringSession"_s);
}

QCoro::Task<bool> AuthClient::storeCurrentSession(std::chrono::milliseconds limit)
{
    if (!m_session)
        co_return true;
    Logger log = m_log;
    QCoro::Task<bool> storing = writeSession(QPointer<AuthClient>(this), &m_store, m_storeSerial);
    try {
        // A store that never answers runs on; what it answers later is dropped.
        co_await withTimeout(&m_transport.clock(), std::chrono::duration<double>(limit).count(), std::move(storing));
        co_return true;
    } catch (...) {
        log.warning(u"⚠️", u"The session store did not keep the session yet: %1"_s.arg(describeError(std::current_exception())));
        co_return false;
    }
}

QCoro::Task<bool> AuthClient::writeSession(QPointer<AuthClient> self, AuthSessionStore *store, quint64 serial)
{
    while (self && self->m_writingSession)
        co_await SignalWake(self.data(), &AuthClient::sessionWriteFinished);
    // A newer session, or a sign-out, came meanwhile: its own write carries it.
    if (!self || serial != self->m_storeSerial || !self->m_session)
        co_return true;
    const QString key = self->m_storageKey;
    const QByteArray value = dumpBackendJson(self->m_session->toJson());
    self->m_writingSession = true;
    std::exception_ptr failure;
    try {
        co_await store->store(key, value);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        self->m_writingSession = false;
        if (!failure) {
            self->m_keptSerial = std::max(self->m_keptSerial, serial);
            // The stored sign-in is the current one again (no sign-out came while it was written), so a sentence
            // that it was not kept (said when the tries gave up) no longer holds.
            if (serial == self->m_storeSerial) {
                self->m_ended.drop(key);
                if (self->m_storeProblem == sessionNotKeptSentence) {
                    self->m_storeProblem.clear();
                    Q_EMIT self->storeProblemChanged();
                }
            }
        }
        Q_EMIT self->sessionWriteFinished();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

QCoro::Task<bool> AuthClient::untilNoSessionWrite()
{
    QPointer<AuthClient> self(this);
    while (self && m_writingSession)
        co_await SignalWake(this, &AuthClient::sessionWriteFinished);
    co_return true;
}

QCoro::Task<> AuthClient::sessionKept()
{
    Logger log = m_log;
    QCoro::Task<bool> keeping = newestSessionKept();
    try {
        co_await withTimeout(&m_transport.clock(), std::chrono::duration<double>(sessionKeptAtQuitWait).count(),
                             std::move(keeping));
    } catch (const TimeoutError &) {
        // Never written anywhere else: the next start has what the store holds.
        log.warning(u"⚠️", u"The session store has not kept the newest session within %1 s of the quit; quitting without it"_s
                               .arg(sessionKeptAtQuitWait.count()));
    }
}

QCoro::Task<bool> AuthClient::newestSessionKept()
{
    QPointer<AuthClient> self(this);
    // What a sign-in's start or the keyring's answer changed in the record is on disk for the next start.
    co_await m_ended.kept();
    if (!self)
        co_return true;
    co_await untilNoSessionWrite();
    if (!self || !m_session || m_keptSerial == m_storeSerial)
        co_return true;
    // Not in the store yet (a write that failed, or one passed over): once more now.
    co_await storeCurrentSession(sessionStoreWait);
    co_return true;
}

QCoro::Task<> AuthClient::keepStoringSession(QPointer<AuthClient> self, quint64 serial)
{
    Clock &clock = self->m_transport.clock();
    const Clock::Duration startedAt = clock.monotonic();
    for (int attempt = 0;; ++attempt) {
        co_await clock.sleep(sessionStoreRetryDelay(attempt));
        // Signed out, or a newer session took over (it is stored on its own).
        if (!self || serial != self->m_storeSerial || !self->m_session)
            co_return;
        const bool stored = co_await self->storeCurrentSession(sessionStoreWait);
        if (!self || serial != self->m_storeSerial)
            co_return;
        if (stored) {
            self->m_log.info(u"🔑", u"The session is kept in the session store now"_s);
            if (self->m_storeProblem == sessionNotKeptSentence) {
                self->m_storeProblem.clear();
                Q_EMIT self->storeProblemChanged();
            }
            co_return;
        }
        if (clock.monotonic() - startedAt >= sessionStoreGiveUp) {
            self->m_log.warning(u"⚠️", u"Gave up keeping the session in the session store"_s);
            self->m_storeProblem = sessionNotKeptSentence;
            Q_EMIT self->storeProblemChanged();
            co_return;
        }
    }
}

QCoro::Task<> AuthClient::dropSession(AuthEvent event)
{
    ++m_generation;
    const quint64 serial = ++m_storeSerial;
    m_refreshRetry.reset();
    m_refreshRetryAttempts = 0;
    setSession(std::nullopt);
    m_expiresMonotonic.reset();
    m_loaded = true;
    QPointer<AuthClient> self(this);
    const bool recorded = co_await recordEnded();
    if (!self)
        co_return;
    if (recorded) {
        // Ended for good before it is said: the keyring's copy goes when the keyring answers.
        emitChange(event);
        fireAndForget(forgetEnded(self, serial), u"BackendAuth.forgetEnded"_s);
        co_return;
    }
    // The record could not be written: the keyring's own removal is the only word that holds.
    m_log.warning(u"⚠️", u"The sign-out could not be recorded; waiting for the session store"_s);
    std::exception_ptr failure;
    try {
        co_await m_store.remove(codeVerifierKey());
        co_await m_store.remove(m_storageKey);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    emitChange(event);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<bool> AuthClient::recordEnded()
{
    m_ended.add(codeVerifierKey());
    m_ended.add(m_storageKey);
    co_return co_await m_ended.kept();
}

void AuthClient::setSignOutHeld(bool held)
{
    if (held == (m_storeProblem == signOutHeldSentence))
        return;
    m_storeProblem = held ? signOutHeldSentence : QString();
    Q_EMIT storeProblemChanged();
}

QCoro::Task<> AuthClient::forgetEnded(QPointer<AuthClient> self, quint64 serial)
{
    if (!self || self->m_forgetting == serial)
        co_return;
    self->m_forgetting = serial;
    Clock &clock = self->m_transport.clock();
    AuthSessionStore *store = &self->m_store;
    const QStringList keys{self->m_storageKey, self->codeVerifierKey()};
    self->m_signOutHeldTimer = clock.singleShot(signOutHeldAfter, [self, serial] {
        if (self && self->m_forgetting == serial)
            self->setSignOutHeld(true);
    });
    for (int attempt = 0; self && serial == self->m_storeSerial; ++attempt) {
        bool left = false;
        for (const QString &key : keys) {
            if (!self || serial != self->m_storeSerial)
                break;
            if (!self->m_ended.holds(key))
                continue;
            try {
                co_await store->remove(key);
                if (self && serial == self->m_storeSerial)
                    self->m_ended.drop(key);
            } catch (...) {
                left = true;
                if (self)
                    self->m_log.warning(u"⚠️", u"The session store has not removed an ended sign-in yet: %1"_s
                                                  .arg(describeError(std::current_exception())));
            }
        }
        if (!self || !left)
            break;
        self->setSignOutHeld(true);
        co_await clock.sleep(sessionStoreRetryDelay(attempt));
    }
    if (!self || self->m_forgetting != serial)
        co_return;
    self->m_forgetting.reset();
    self->m_signOutHeldTimer.reset();
    self->setSignOutHeld(false);
    if (serial == self->m_storeSerial)
        self->m_log.info(u"🔑", u"The session store has removed the ended sign-in"_s);
}

void AuthClient::emitChange(AuthEvent event)
{
    m_log.info(u"🔐", u"Auth event: %1"_s.arg(toString(event)));
    Q_EMIT changed(AuthChange{event, m_session});
}

QCoro::Task<BackendSession> AuthClient::session()
{
    co_await ensureLoaded();
    if (!m_session)
        throw noSession();
    if (!sessionDue()) {
        // Copied first: g++ 12 mis-builds "co_return *optional" here.
        BackendSession current = *m_session;
        co_return current;
    }
    co_return co_await refreshOnce();
}

QCoro::Task<BackendSession> AuthClient::refreshSession()
{
    co_await ensureLoaded();
    if (!m_session)
        throw noSession();
    co_return co_await refreshOnce();
}

// Concurrent callers share one refresh request: later callers wait for the first one's outcome.
QCoro::Task<BackendSession> AuthClient::refreshOnce()
{
    QPointer<AuthClient> self(this);
    if (m_refreshing) {
        co_await SignalWake(this, &AuthClient::refreshFinished);
        if (!self)
            throw BackendError(BackendErrorKind::cancelled, u"The backend client was closed"_s);
        if (m_refreshError)
            std::rethrow_exception(m_refreshError);
        if (!m_session)
            throw noSession();
        BackendSession shared = *m_session;
        co_return shared;
    }
    m_refreshing = true;
    m_refreshError = nullptr;
    // The server rotates the refresh token as it answers: the one sent now is in the store first (a keyring
    // on its own prompt is given the time a sign-in gives it), so a quit or a crash after the answer never
    // leaves an older, spent one there.
    if (m_keptSerial != m_storeSerial) {
        QCoro::Task<bool> keeping = untilNoSessionWrite();
        try {
            co_await withTimeout(&m_transport.clock(), std::chrono::duration<double>(sessionStoreWait).count(),
                                 std::move(keeping));
        } catch (const TimeoutError &) {
        }
        if (!self)
            throw BackendError(BackendErrorKind::cancelled, u"The backend client was closed"_s);
    }
    if (!m_session) {
        m_refreshing = false;
        Q_EMIT refreshFinished();
        throw noSession();
    }
    const QString refreshToken = m_session->refreshToken;
    const quint64 generation = m_generation;
    bool refused = false;
    bool transient = false;
    try {
        Json body = jsonObject({{"refresh_token", refreshToken}});
        const BackendResponse response = co_await post(u"/token"_s,
                                                       grantType(u"refresh_token"_s),
                                                       std::move(body), m_transport.anonKey());
        if (!self)
            co_return BackendSession{};
        // Signed out or switched accounts meanwhile: this reply belongs to a session that has ended.
        if (generation != m_generation)
            throw sessionChanged();
        co_await saveSession(BackendSession::fromJson(parseBackendJson(response.body), m_transport.clock().now()),
                             AuthEvent::tokenRefreshed);
        m_log.info(u"🔄", u"Session refreshed");
    } catch (const BackendError &error) {
        m_refreshError = std::current_exception();
        if (self && generation == m_generation) {
            // Only the auth server refusing the grant ends the session; a lost connection, a timeout, a
            // 5xx page or a garbled reply keep it for a later try.
            refused = isAuthRefusal(error);
            transient = !refused;
            if (refused)
                m_log.warning(u"⚠️", u"Session refresh refused (%1 %2); signing out"_s.arg(error.status()).arg(error.code()));
            else
                m_log.warning(u"📡", u"Session refresh failed (%1); keeping the session"_s.arg(toString(error.kind())));
        }
    } catch (...) {
        m_refreshError = std::current_exception();
    }
    if (self && refused) {
        try {
            co_await dropSession(AuthEvent::signedOut);
        } catch (...) {
        }
    }
    if (!self)
        throw BackendError(BackendErrorKind::cancelled, u"The backend client was closed"_s);
    if (transient && m_session)
        scheduleRefreshRetry();
    m_refreshing = false;
    Q_EMIT refreshFinished();
    if (m_refreshError)
        std::rethrow_exception(m_refreshError);
    if (!m_session)
        throw noSession();
    BackendSession refreshed = *m_session;
    co_return refreshed;
}

QCoro::Task<BackendUser> AuthClient::user()
{
    const BackendSession current = co_await session();
    BackendRequest request{.path = authPath + u"/user"_s};
    BackendResponse response = co_await m_transport.send(request, current.accessToken);
    // The server found the token expired by its own clock: asked once more with the renewed one.
    if (response.status == 401) {
        if (const std::optional<QString> renewed = co_await renewedAccessToken(current.accessToken))
            response = co_await m_transport.send(std::move(request), *renewed);
    }
    throwIfError(response);
    co_return BackendUser::fromJson(parseBackendJson(response.body));
}

QCoro::Task<> AuthClient::signOut(SignOutScope scope)
{
    QPointer<AuthClient> self(this);
    try {
        co_await ensureLoaded();
    } catch (...) {
        // An unreadable store still ends the session held in memory.
    }
    if (!self)
        co_return;
    // The account's reads and uploads still out end now: none reaches the server after the logout, and
    // none holds the logout back in the connection queue.
    struct SigningOut
    {
        QPointer<AuthClient> client;
        ~SigningOut()
        {
            if (client)
                client->m_signingOut = false;
        }
    } signingOut{self};
    m_signingOut = true;
    m_transport.abortSessionRequests();
    if (!self)
        co_return;
    const quint64 startGeneration = m_generation;
    if (m_session) {
        const quint64 generation = m_generation;
        try {
            // An expired access token would be refused by the logout call and leave the refresh token
            // valid on the server: renew it first.
            QString token = m_session->accessToken;
            if (sessionDue()) {
                const BackendSession renewed = co_await refreshOnce();
                token = renewed.accessToken;
            }
            if (self && generation == m_generation && m_session) {
                BackendRequest request{.method = QByteArrayLiteral("POST"),
                                       .path = authPath + u"/logout"_s,
                                       .query = {{u"scope"_s,
                                                  scope == SignOutScope::global ? u"global"_s : u"local"_s}}};
                const BackendResponse response = co_await m_transport.send(std::move(request), token);
                // A session the server no longer knows is signed out all the same.
                const bool alreadyGone = response.status == 401 || response.status == 403 || response.status == 404;
                if (!alreadyGone)
                    throwIfError(response);
            }
        } catch (const std::exception &error) {
            m_log.warning(u"⚠️", u"The server was not told of the sign-out: %1"_s.arg(QString::fromUtf8(error.what())));
        }
        if (!self)
            co_return;
    }
    // A refused renewal has already ended the session (and said so); it is not ended twice.
    if (m_session || m_generation == startGeneration)
        co_await dropSession(AuthEvent::signedOut);
}

QCoro::Task<QString> AuthClient::bearerToken()
{
    try {
        const BackendSession current = co_await session();
        co_return current.accessToken;
    } catch (const BackendError &error) {
        if (error.kind() != BackendErrorKind::noSession)
            throw;
    }
    co_return m_transport.anonKey();
}

QCoro::Task<std::optional<QString>> AuthClient::renewedAccessToken(QString refused)
{
    QPointer<AuthClient> self(this);
    try {
        co_await ensureLoaded();
    } catch (...) {
        co_return std::nullopt;
    }
    if (!self || !m_session || m_signingOut)
        co_return std::nullopt;
    if (const QString current = m_session->accessToken; current != refused)
        co_return current;
    try {
        const BackendSession fresh = co_await refreshOnce();
        if (fresh.accessToken != refused)
            co_return fresh.accessToken;
    } catch (const std::exception &) {
        // The 401 stands; a refused refresh has ended the session and said so.
    }
    co_return std::nullopt;
}

std::shared_ptr<AuthEventStream> AuthClient::events()
{
    auto stream = std::make_shared<AuthEventStream>();
    QPointer<AuthEventStream> target(stream.get());
    connect(this, &AuthClient::changed, stream.get(), [target](const AuthChange &change) {
        if (target)
            target->push(change);
    });
    connect(this, &QObject::destroyed, stream.get(), [target] {
        if (target)
            target->close();
    });
    fireAndForget(publishInitialSession(target), u"BackendAuth"_s);
    return stream;
}

QCoro::Task<> AuthClient::publishInitialSession(QPointer<AuthEventStream> stream)
{
    QPointer<AuthClient> self(this);
    std::optional<BackendSession> initial;
    try {
        initial = co_await session();
    } catch (...) {
        // A refresh that failed on the network or a server fault keeps the stored session; an
        // unreadable keyring or a refused refresh starts signed out. The event comes either way.
        if (self && m_session)
            initial = m_session;
    }
    if (stream)
        stream->push(AuthChange{AuthEvent::initialSession, initial});
}

void AuthClient::startAutoRefresh()
{
    QPointer<AuthClient> self(this);
    m_autoRefresh = m_transport.clock().repeating(autoRefreshTick, [self] {
        if (self)
            fireAndForget(self->autoRefreshIfDue(), u"BackendAuth"_s);
    });
}

void AuthClient::stopAutoRefresh()
{
    m_autoRefresh.reset();
}

void AuthClient::scheduleRefreshRetry()
{
    const auto delay = refreshRetryDelay(m_refreshRetryAttempts++);
    QPointer<AuthClient> self(this);
    const quint64 generation = m_generation;
    m_refreshRetry = m_transport.clock().singleShot(delay, [self, generation] {
        if (self)
            fireAndForget(self->retryRefresh(generation), u"BackendAuth"_s);
    });
}

QCoro::Task<> AuthClient::retryRefresh(quint64 generation)
{
    // A retry belongs to the session whose refresh failed.
    if (generation == m_generation)
        co_await autoRefreshIfDue();
}

QCoro::Task<> AuthClient::autoRefreshIfDue()
{
    if (!m_loaded || !m_session || m_refreshing)
        co_return;
    if (!sessionDue())
        co_return;
    try {
        co_await refreshOnce();
    } catch (const BackendError &error) {
        m_log.warning(u"⚠️", u"Automatic session refresh failed (%1)"_s.arg(toString(error.kind())));
    }
}

} // namespace quorvel
