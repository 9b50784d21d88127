/*
 * Holds the current user, profile, calendar status and debug text, and emits a Qt signal when one
 * of the last three is set. Access tokens and function calls go through the backend client on
 * request, and their errors reach the caller. Loading the profile is left to a callback that has
 * to be set beforehand. The user id is offered both as stored text and parsed.
 */
#include "services/SupabaseService.h"

#include "services/AnalyticsService.h"

#include "backend/BackendError.h"
#include "preferences/Preferences.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

namespace quorvel {

SupabaseService::SupabaseService(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_client(collaborators.client)
    , m_config(std::move(collaborators.config))
    , m_standardPreferences(collaborators.standardPreferences)
    , m_sharedPreferences(collaborators.sharedPreferences)
    , m_analytics(collaborators.analytics)
    , m_clock(collaborators.clock)
    , m_notifications(collaborators.notifications)
{
}

SupabaseService::~SupabaseService() = default;

void SupabaseService::start() {}

// The user is stored with a text id, which is parsed anew on each call; currentUserIdText returns
// that text unparsed, and an empty string when there is no user.
std::optional<QUuid> SupabaseService::currentUserId() const
{
    if (!m_currentUser)
        return std::nullopt;
    return parseUuidText(m_currentUser->id);
}

QString SupabaseService::currentUserIdText() const
{
    return m_currentUser ? m_currentUser->id : QString();
}

QString SupabaseService::currentUserEmail() const
{
    return m_currentUser ? m_currentUser->email.value_or(QString()) : QString();
}

// Emits on every call, even for an equal profile, unlike setLastDebugLog, which stays silent when
// the text is the same.
void SupabaseService::setUserProfile(std::optional<UserProfile> profile)
{
    m_userProfile = std::move(profile);
    Q_EMIT userProfileChanged();
}

void SupabaseService::setLastDebugLog(const QString &text)
{
    if (m_lastDebugLog == text)
        return;
    m_lastDebugLog = text;
    Q_EMIT lastDebugLogChanged();
}

void SupabaseService::setCalendarConnectionStatus(std::shared_ptr<const CalendarConnectionStatus> status)
{
    m_calendarStatus = std::move(status);
    Q_EMIT calendarConnectionStatusChanged();
}

void SupabaseService::publishSignedIn(const BackendUser &) {}
void SupabaseService::publishSignedOut() {}

// The handler runs once before this returns, so a subscriber needs no separate first read. That
// call has to come before the connect, which moves the handler away. The connection ends by itself
// when context is destroyed.
QMetaObject::Connection SupabaseService::subscribeCurrentUserId(QObject *context, std::function<void(std::optional<QUuid>)> handler)
{
    handler(currentUserId());
    return connect(this, &SupabaseService::currentUserIdChanged, context, std::move(handler));
}

void SupabaseService::setProfileLoader(ProfileLoader loader)
{
    m_profileLoader = std::move(loader);
}

// While no loader is set this finishes normally without doing anything.
QCoro::Task<> SupabaseService::loadUserProfile()
{
    if (m_profileLoader)
        co_await m_profileLoader();
}

QCoro::Task<> SupabaseService::checkAuthStatus() { co_return; }
QCoro::Task<SupabaseService::SessionCheck> SupabaseService::verifySession() { co_return SessionCheck::unknown; }
QCoro::Task<> SupabaseService::signOut() { co_return; }
QCoro::Task<> SupabaseService::syncAuthToSharedStorage() { co_return; }
QCoro::Task<> SupabaseService::forceSyncAuthToSharedStorage() { co_return; }
QCoro::Task<> SupabaseService::revokeUnusedShareToken() { co_return; }

// Asks the auth client each time instead of keeping a copy, so the token is that of the session
// returned for this call.
QCoro::Task<QString> SupabaseService::currentAccessToken()
{
    const BackendSession session = co_await m_client.auth().session();
    co_return session.accessToken;
}

QCoro::Task<Json> SupabaseService::invokeFunctionJson(QString name, Json body)
{
    FunctionInvocation invocation;
    invocation.body = std::move(body);
    const BackendResponse response = co_await m_client.functions().invoke(std::move(name), std::move(invocation));
    co_return response.json();
}

void SupabaseService::noteBrowserFlowStarted() { m_browserFlowPending = true; }
void SupabaseService::noteBrowserFlowEnded() { m_browserFlowPending = false; }

void SupabaseService::handleAuthEvent(AuthEvent, const std::optional<BackendSession> &) {}

// Rethrowing is how the type behind an exception_ptr can be examined. The pointer must not be
// null, which rethrow_exception doesn't allow. An exception that isn't a BackendError counts as no
// network error.
bool SupabaseService::isNetworkError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &backendError) {
        return backendError.isTransport();
    } catch (...) {
        return false;
    }
}

void SupabaseService::setCurrentUser(std::optional<BackendUser>) {}
void SupabaseService::setAuthenticated(bool) {}
void SupabaseService::setAuthInitialized() {}
QCoro::Task<> SupabaseService::runAuthListener(QPointer<SupabaseService>) { co_return; }
QCoro::Task<> SupabaseService::runCheckAuthStatus(QPointer<SupabaseService>) { co_return; }

} // namespace quorvel
