#pragma once

#include "AuthSession.h"
#include "BackendRequest.h"
#include "SignOutRecord.h"

#include "support/Logger.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace quorvel {

class AuthEventStream;
class AuthSessionStore;
class BackendError;
class BackendTransport;
class ClockTimer;

enum class SignOutScope { local, global };

struct OAuthSignInOptions
{
    QString redirectTo;
    QString scopes;
    QueryItems queryParams;
};

// GoTrue-style authentication under /auth/v1 with PKCE, a stored session and automatic refresh.
// A token's life is counted on the monotonic clock from when it arrived (its `expires_in`, or less when the expiry
// time is nearer by the wall clock; a wall clock putting it beyond that span or in the past is off). A session
// restored from the store has only its expiry time to go by; a 401 mends what that gets wrong. The session is
// written to the store one write at a time, the newest last, and a refresh first waits for the session whose
// refresh token it sends to be written, since the server rotates it as it answers; `sessionKept()` is a step of the
// quit (`SupabaseService::keepSessionAtExit`), so a quit right after a refresh leaves the new refresh token in the
// keyring.
// A failed refresh ends the session only when the token endpoint refuses the grant (`isAuthRefusal`); a lost
// connection, a time-out, a 5xx or a proxy page keeps it and is retried (`refreshRetryDelay`). Every sign-in,
// sign-out and account change raises `sessionGeneration()`; a reply started under an older one restores nothing.
// Sign-out renews an expired access token first and always ends the local session (a server that cannot be told
// is logged). A sign-in or a later read clears the start's "could not be read" sentence.
// A session that ends (a sign-out, a refused refresh) or is replaced by another account's sign-in is first written
// into the `SignOutRecord`, and only then said: the keyring's copy is removed in the background, tried again
// until the keyring answers, and a start finding the record restores nothing. A removal the keyring has not
// answered within signOutHeldAfter is said in storeProblem() until it has.
class AuthClient : public QObject
{
    Q_OBJECT

public:
    // A session is refreshed before use when it expires within this many seconds, or within half its
    // lifetime for a shorter-lived token (a 60 s token is renewed once, at 30 s, not before every request).
    static constexpr qint64 refreshMarginSeconds = 90;
    static qint64 refreshMarginFor(qint64 lifetimeSeconds);
    static constexpr std::chrono::seconds autoRefreshTick{30};
    // Retry delays after a refresh that failed on the network or a server fault: 2 s, 4 s, … up to 5 min.
    static std::chrono::milliseconds refreshRetryDelay(int attempt);
    // A session is in the user's hands once the sign-in answers, whether or not the store took it: a store
    // that fails or does not answer within sessionStoreWait (a keyring waiting on its own password prompt) is
    // tried again in the background on the transport's clock, 2 s, 4 s, … up to 30 s apart, while the session
    // stays the current one; after sessionStoreGiveUp storeProblem() says so, once.
    static constexpr std::chrono::seconds sessionStoreWait{10};
    static constexpr std::chrono::seconds sessionStoreGiveUp{120};
    static std::chrono::milliseconds sessionStoreRetryDelay(int attempt);
    static inline const QString sessionNotKeptSentence =
        QStringLiteral("Couldn't save your sign-in in the keyring: you'll be asked to sign in next time");
    static constexpr std::chrono::seconds signOutHeldAfter{1};
    static inline const QString signOutHeldSentence =
        QStringLiteral("Signed out. The system keyring isn't answering, so it still holds your last sign-in; Tuvo "
                       "removes it as soon as the keyring answers, and won't use it meanwhile.");

    // `signOutRecordPath`: the SignOutRecord's file; none keeps it in memory.
    AuthClient(BackendTransport &transport, AuthSessionStore &store, QString storageKey, QObject *parent = nullptr,
               QString signOutRecordPath = {});
    ~AuthClient() override;

    QCoro::Task<> signInWithOtp(QString email, bool shouldCreateUser, std::optional<Json> data = std::nullopt);
    QCoro::Task<AuthResponse> verifyOtp(QString email, QString token, QString type);
    QCoro::Task<AuthResponse> signUp(QString email, QString password, std::optional<Json> data = std::nullopt);
    QCoro::Task<BackendSession> signInWithPassword(QString email, QString password);
    QCoro::Task<BackendSession> signInWithIdToken(QString provider, QString idToken, std::optional<QString> nonce,
                                                  std::optional<QString> accessToken = std::nullopt);
    // The browser address for a provider sign-in; keeps the PKCE verifier for sessionFromUrl.
    QCoro::Task<QUrl> signInWithOAuthUrl(QString provider, OAuthSignInOptions options);
    QCoro::Task<BackendSession> sessionFromUrl(QUrl callback);

    // The current session, refreshed first when it has expired or is about to; throws noSession.
    QCoro::Task<BackendSession> session();
    QCoro::Task<BackendSession> refreshSession();
    // Asks the server for the current user (always a request); throws noSession without a session.
    QCoro::Task<BackendUser> user();
    // Tells the server (with a valid token, refreshed first when needed) and always ends the local
    // session; a failed server call is logged, never kept as a session. Throws only when neither the
    // SignOutRecord nor the session store could end the stored session.
    QCoro::Task<> signOut(SignOutScope scope = SignOutScope::local);

    // The token for "Authorization: Bearer": the session's access token, or the anon key without one.
    QCoro::Task<QString> bearerToken();
    // A request that carried `refused` was answered 401: the server found the token expired by its own
    // clock, whatever this computer's says. The token to send once more: the one a refresh for another
    // request brought meanwhile, else a fresh one (every request that met the same 401 shares one refresh);
    // none without a session, or when it cannot be refreshed. Every sender of the session's token asks here.
    QCoro::Task<std::optional<QString>> renewedAccessToken(QString refused);
    // Whether the session is to be renewed before use. A token the server just gave counts down its own
    // lifetime (expires_in) on the monotonic clock from when it arrived, since this computer's wall clock may
    // be a day off; a session restored from the store has only its expiry time to go by.
    bool sessionDue() const;
    // Waits until the newest session is in the store: a write still out has ended, and one that failed is
    // tried once more. The quit awaits it, so the refresh token kept is the one the server rotated to last; at most
    // sessionKeptAtQuitWait, after which the quit goes on: a write already sent is the store's to finish, and a
    // session the store was not asked to keep yet is dropped with the process (the next start restores what the
    // store holds, and asks for a sign-in when the server has rotated that one's refresh token), never written
    // anywhere else. The SignOutRecord's last change is waited for within the same bound.
    static constexpr std::chrono::seconds sessionKeptAtQuitWait{3};
    QCoro::Task<> sessionKept();

    // Events from now on, preceded by the initial session once it is known.
    std::shared_ptr<AuthEventStream> events();

    void startAutoRefresh();
    void stopAutoRefresh();

    const std::optional<BackendSession> &currentSession() const { return m_session; }
    // Counts session replacements (sign-in, sign-out, account change); a reply started under an
    // older generation must not restore anything.
    quint64 sessionGeneration() const { return m_generation; }
    // From the start of signOut() to its end: the leaving session lends its token to no new request.
    bool signingOut() const { return m_signingOut; }
    // Whether `accessToken` was given to the signed-in session (before or after a refresh) and it is not
    // signing out: a request sent outside this client with it belongs to the account still here.
    bool holdsAccessToken(const QString &accessToken) const;
    // Why the session store could not be read, or could not keep the session; empty when it could.
    const QString &storeProblem() const { return m_storeProblem; }
    QString codeVerifierKey() const { return m_storageKey + QStringLiteral("-code-verifier"); }

Q_SIGNALS:
    void changed(quorvel::AuthChange change);
    void loadFinished();
    void refreshFinished();
    // The token requests should carry now (the anon key without a session): on restore, refresh,
    // sign-in and sign-out.
    void accessTokenChanged(const QString &token);
    // storeProblem() changed after the store was first read.
    void storeProblemChanged();
    // A write of the session to the store ended, kept or not.
    void sessionWriteFinished();

private:
    QCoro::Task<BackendResponse> post(QString path, QueryItems query, Json body, QString bearer);
    QCoro::Task<> ensureLoaded();
    QCoro::Task<> saveSession(BackendSession session, AuthEvent event);
    // Hands the current session to the store, waiting at most `limit`; false when it was not taken.
    QCoro::Task<bool> storeCurrentSession(std::chrono::milliseconds limit);
    static QCoro::Task<> keepStoringSession(QPointer<AuthClient> self, quint64 serial);
    // One write at a time, the newest session's: a slow write of an older session never lands over a newer
    // one (or over a sign-out's removal).
    static QCoro::Task<bool> writeSession(QPointer<AuthClient> self, AuthSessionStore *store, quint64 serial);
    // True once no write of the session is out.
    QCoro::Task<bool> untilNoSessionWrite();
    QCoro::Task<bool> newestSessionKept();
    QCoro::Task<> dropSession(AuthEvent event);
    // Marks the stored copies of the session (and of a PKCE verifier) ended, and answers once the record's file was
    // tried: false when it could not keep it.
    QCoro::Task<bool> recordEnded();
    // Removes the stored copies the record holds as ended, once the keyring answers; stops when a newer session
    // (store serial) has gone to the store, whose write replaces them.
    static QCoro::Task<> forgetEnded(QPointer<AuthClient> self, quint64 serial);
    void setSignOutHeld(bool held);
    QCoro::Task<BackendSession> sessionFromReply(BackendResponse response);
    QCoro::Task<BackendSession> refreshOnce();
    QCoro::Task<> publishInitialSession(QPointer<AuthEventStream> stream);
    QCoro::Task<> autoRefreshIfDue();
    QCoro::Task<> retryRefresh(quint64 generation);
    void scheduleRefreshRetry();
    void emitChange(AuthEvent event);
    void setSession(std::optional<BackendSession> session);

    BackendTransport &m_transport;
    AuthSessionStore &m_store;
    QString m_storageKey;
    Logger m_log{QStringLiteral("BackendAuth")};
    std::optional<BackendSession> m_session;
    // When the session's token runs out on the monotonic clock; none for a session restored from the store.
    std::optional<std::chrono::milliseconds> m_expiresMonotonic;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_refreshing = false;
    bool m_signingOut = false;
    std::exception_ptr m_refreshError;
    std::unique_ptr<ClockTimer> m_autoRefresh;
    std::unique_ptr<ClockTimer> m_refreshRetry;
    int m_refreshRetryAttempts = 0;
    quint64 m_generation = 0;
    // Digests of the access tokens the session of `m_tokensGeneration` was given.
    QSet<QByteArray> m_sessionTokens;
    quint64 m_tokensGeneration = 0;
    // Counts the sessions handed to the store: a retry for an older one stops.
    quint64 m_storeSerial = 0;
    // The newest of those the store took, and whether a write is out now.
    quint64 m_keptSerial = 0;
    bool m_writingSession = false;
    QString m_storeProblem;
    SignOutRecord m_ended;
    // The store serial whose ended copies a forgetEnded() is removing now.
    std::optional<quint64> m_forgetting;
    std::unique_ptr<ClockTimer> m_signOutHeldTimer;
};

// True when the token endpoint refused the grant itself (400/401/403 with an auth error body): only
// then does a failed refresh end the session.
bool isAuthRefusal(const BackendError &error);

// PKCE helpers (RFC 7636): a random verifier and its S256 challenge.
namespace pkce {
QString makeVerifier();
QString challengeFor(const QString &verifier);
} // namespace pkce

} // namespace quorvel
