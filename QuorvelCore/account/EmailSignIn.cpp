/*
 * Signs users in by e-mailed code or by password. Sending a code changes no sign-in state;
 * verifying it, signing up and signing in each await the auth call first, then publish the user,
 * load the profile and sync the shared storage. An exception from the auth call thus leaves before
 * anything is published. The service is held by plain reference and must outlive every running
 * coroutine.
 */
#include "account/EmailSignIn.h"

#include "analytics/AnalyticsService.h"
#include "gateway/SupabaseService.h"

#include "support/Clock.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {
// Without a name the sign-up carries no extra data at all; an empty name is still sent as an empty
// full_name.
std::optional<Json> fullNameData(const std::optional<QString> &fullName)
{
    if (!fullName)
        return std::nullopt;
    return Json{{"full_name", fullName->toStdString()}};
}
} // namespace

EmailSignIn::EmailSignIn(SupabaseService &service)
    : m_service(service)
{
}

QString EmailSignIn::normalizedEmail(const QString &email)
{
    // Sending and verifying a code both pass through here, so "  AbC" typed first and "abc" typed
    // later mean the same address.
    return email.trimmed().toLower();
}

QCoro::Task<> EmailSignIn::sendEmailCode(QString email, bool shouldCreateUser)
{
    const QString normalized = normalizedEmail(email);
    m_log.info(QStringLiteral("🔷"), QStringLiteral("SupabaseService.sendEmailCode() requested"));
    QCoro::Task<> sending = m_service.client().auth().signInWithOtp(normalized, shouldCreateUser);
    co_await std::move(sending);
    m_log.info(QStringLiteral("🔷"), QStringLiteral("Email code dispatched"));
}

QCoro::Task<> EmailSignIn::verifyEmailCode(QString email, QString code)
{
    // The code is trimmed as well, so blanks or a line break picked up when pasting do not make it
    // fail.
    QCoro::Task<AuthResponse> verifying =
        m_service.client().auth().verifyOtp(normalizedEmail(email), code.trimmed(), QStringLiteral("email"));
    const AuthResponse response = co_await std::move(verifying);
    // The session's user is preferred; the response's own user is the fallback when no session
    // came with it.
    const BackendUser user = response.session ? response.session->user : response.user;
    m_service.publishSignedIn(user);
    // This runs for each verified code, not only for a first sign-in, and passes the account's
    // creation time along with the current time. An id that is not a UUID is reported as the null
    // QUuid.
    MacAnalytics::signUpCompleted(m_service.analytics(), QStringLiteral("email_code"),
                                  parseUuidText(user.id).value_or(QUuid()), user.createdAt, m_service.clock().now());
    co_await m_service.loadUserProfile();
    co_await m_service.syncAuthToSharedStorage();
    m_log.info(QStringLiteral("✅"), QStringLiteral("Email code sign-in successful"));
}

QCoro::Task<> EmailSignIn::signUp(QString email, QString password, std::optional<QString> fullName)
{
    m_log.info(QStringLiteral("🔷"), QStringLiteral("SupabaseService.signUp() called"));
    QCoro::Task<AuthResponse> signingUp =
        m_service.client().auth().signUp(normalizedEmail(email), std::move(password), fullNameData(fullName));
    const AuthResponse response = co_await std::move(signingUp);
    m_log.info(QStringLiteral("🔷"), QStringLiteral("SignUp successful, setting isAuthenticated = true"));
    applyAuthResponse(response);
    co_await m_service.loadUserProfile();
    co_await m_service.syncAuthToSharedStorage();
    m_log.info(QStringLiteral("🔷"), QStringLiteral("signUp() completed"));
}

QCoro::Task<> EmailSignIn::signIn(QString email, QString password)
{
    // A password sign-in yields a session directly, so the fallback used in applyAuthResponse is
    // not needed.
    QCoro::Task<BackendSession> signingIn =
        m_service.client().auth().signInWithPassword(normalizedEmail(email), std::move(password));
    const BackendSession session = co_await std::move(signingIn);
    m_service.publishSignedIn(session.user);
    co_await m_service.loadUserProfile();
    co_await m_service.syncAuthToSharedStorage();
}

void EmailSignIn::applyAuthResponse(const AuthResponse &response)
{
    m_service.publishSignedIn(response.session ? response.session->user : response.user);
    // The flag is read back after publishing, so the log shows the state the service actually
    // reached.
    m_log.info(QStringLiteral("🔷"), QStringLiteral("isAuthenticated changed to: ")
                                         + (m_service.isAuthenticated() ? QStringLiteral("true") : QStringLiteral("false")));
}

} // namespace quorvel
