#pragma once

#include "gateway/SupabaseConfig.h"
#include "gateway/SupabaseError.h"

#include "backend/AuthSession.h"
#include "backend/BackendClient.h"
#include "people/UserProfile.h"
#include "support/CoreDefaults.h"
#include "support/Json.h"
#include "support/Logger.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AnalyticsService;
class Clock;
class ExitWork;
class NotificationCenter;
class Preferences;
class AuthEventStream;
class SharedSessionSync;
struct CalendarConnectionStatus;

// The signed-in state of the app: who is signed in, their profile, and access to the backend client.
// Lives on the UI thread. Data calls live in concern classes built over it (profile, calendar, …).
// A change from one user id to another clears the previous account's profile and calendar status before the new
// account loads (a sign-out clears them too), and a profile row that arrives for an account no longer signed in
// is dropped. Backend refusals keep their codes (`BackendError::code()`: "23505", "23503", "PGRST116"); no gateway
// maps them.
class SupabaseService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)
    Q_PROPERTY(bool isAuthInitialized READ isAuthInitialized NOTIFY isAuthInitializedChanged)
    Q_PROPERTY(QString lastDebugLog READ lastDebugLog NOTIFY lastDebugLogChanged)
    Q_PROPERTY(QString currentUserIdText READ currentUserIdText NOTIFY currentUserChanged)
    Q_PROPERTY(QString currentUserEmail READ currentUserEmail NOTIFY currentUserChanged)
    Q_PROPERTY(QString sessionStoreProblem READ sessionStoreProblem NOTIFY sessionStoreProblemChanged)

public:
    enum class SessionCheck { alive, gone, unknown };
    // Browser round trips, each with its own pending flag: a callback of one kind never ends the other.
    enum class BrowserFlow { signIn, calendar };

    // Runs after every change of auth state (loads the signed-in user's profile). Never throws.
    using ProfileLoader = std::function<QCoro::Task<>()>;

    struct Collaborators
    {
        BackendClient &client;
        SupabaseConfig config;
        Preferences &standardPreferences;
        // The preferences shared with helper processes (never receives a token).
        Preferences &sharedPreferences;
        AnalyticsService &analytics;
        Clock &clock;
        NotificationCenter &notifications;
    };

    // Owned by the core defaults, so writers and readers share one text.
    static inline const QString &pendingCalendarConnectionKey = SupabaseServiceDefaults::pendingCalendarConnectionKey;
    static inline const QString &pendingBrowserSignInKey = SupabaseServiceDefaults::pendingBrowserSignInKey;
    static inline const QString &appGroupIdentifier = SupabaseServiceDefaults::appGroupIdentifier;
    static constexpr auto userDidSignOutNotification = u"quorvelUserDidSignOut";
    static constexpr auto shareExtensionTokenLabel = u"Share Extension (iOS)";

    explicit SupabaseService(Collaborators collaborators, QObject *parent = nullptr);
    ~SupabaseService() override;

    // The one gateway of the process, built by makeShared on first use (thread-safe, once) and never
    // released. It belongs to the main thread: main() asks for it right after reading the settings.
    static SupabaseService &shared();
    // False when the shared gateway was built without a backend configuration.
    bool isBackendConfigured() const { return !m_config.projectURL.isEmpty(); }

    // Removes old key entries, starts the auth listener and the start-up session check.
    void start();

    BackendClient &client() const { return m_client; }
    const SupabaseConfig &config() const { return m_config; }
    Preferences &standardPreferences() const { return m_standardPreferences; }
    Preferences &sharedPreferences() const { return m_sharedPreferences; }
    AnalyticsService &analytics() const { return m_analytics; }
    Clock &clock() const { return m_clock; }

    // Published state.
    const std::optional<BackendUser> &currentUser() const { return m_currentUser; }
    std::optional<QUuid> currentUserId() const;
    QString currentUserIdText() const;
    QString currentUserEmail() const;
    bool isAuthenticated() const { return m_isAuthenticated; }
    bool isAuthInitialized() const { return m_isAuthInitialized; }
    const std::optional<UserProfile> &userProfile() const { return m_userProfile; }
    void setUserProfile(std::optional<UserProfile> profile);
    const QString &lastDebugLog() const { return m_lastDebugLog; }
    void setLastDebugLog(const QString &text);
    // Null when there is no status.
    std::shared_ptr<const CalendarConnectionStatus> calendarConnectionStatus() const { return m_calendarStatus; }
    void setCalendarConnectionStatus(std::shared_ptr<const CalendarConnectionStatus> status);

    // Sets currentUser, then isAuthenticated (observers see the user first).
    void publishSignedIn(const BackendUser &user);
    void publishSignedOut();

    // The user-id publisher: `handler` gets the current id now and every later distinct id until
    // `context` ends. An account change clears what the previous account left in the gateway.
    QMetaObject::Connection subscribeCurrentUserId(QObject *context,
                                                   std::function<void(std::optional<QUuid>)> handler);

    // The profile load (a ProfileGateway in the app), installed after construction.
    void setProfileLoader(ProfileLoader loader);
    QCoro::Task<> loadUserProfile();

    // Start-up session check; never throws. A network failure or a server fault keeps the state as it is,
    // and a check outdated by a sign-in or sign-out meanwhile is ignored.
    QCoro::Task<> checkAuthStatus();
    QCoro::Task<SessionCheck> verifySession();
    // Ends this device's session. The local session always ends (a server that cannot be told is only
    // logged); rethrows a session-store failure after publishing the signed-out state.
    QCoro::Task<> signOut();

    // Brings the shared preferences in step with the auth state; never throws.
    QCoro::Task<> syncAuthToSharedStorage();
    QCoro::Task<> forceSyncAuthToSharedStorage();
    QCoro::Task<> revokeUnusedShareToken();

    // The current session's access token; throws the client's error (noSession without one).
    QCoro::Task<QString> currentAccessToken();
    // The quit waits, as a step of `exit`, until the newest session is in the keyring: a refresh just
    // before it rotated the refresh token, and the next start must find the new one.
    void keepSessionAtExit(ExitWork &exit);

    // Calls a server function with a JSON body and returns the reply's JSON; throws the client's error.
    QCoro::Task<Json> invokeFunctionJson(QString name, Json body);
    // Encodes `body` with the default coder (dates as seconds since 2001) and decodes the reply as Response.
    template<typename Response, typename Request>
    QCoro::Task<Response> invokeFunction(QString name, Request body)
    {
        Json reply = co_await invokeFunctionJson(std::move(name), JsonValueCoding<Request>::encode(body, JsonOptions{}));
        co_return JsonValueCoding<Response>::decode(reply, JsonOptions{});
    }

    // Browser round trips: a callback is honoured only while this process started a flow of its kind.
    void noteBrowserFlowStarted(BrowserFlow flow);
    void noteBrowserFlowEnded(BrowserFlow flow);
    bool hasPendingBrowserFlow(BrowserFlow flow) const;

    // One sentence for the window when the saved sign-in could not be read (the keyring), or empty.
    const QString &sessionStoreProblem() const { return m_sessionStoreProblem; }

    // Event handling of the auth listener (public for the listener task and tests).
    void handleAuthEvent(AuthEvent event, const std::optional<BackendSession> &session);

    // True only for a transport BackendError (no answer came).
    static bool isNetworkError(std::exception_ptr error);

Q_SIGNALS:
    void currentUserChanged();
    void isAuthenticatedChanged();
    void isAuthInitializedChanged();
    void userProfileChanged();
    void lastDebugLogChanged();
    void calendarConnectionStatusChanged();
    void sessionStoreProblemChanged();
    // Emitted only when the signed-in user's id changes.
    void currentUserIdChanged(std::optional<QUuid> userId);

private:
    // Builds and starts the gateway over the configured backend (SupabaseConfig::sharedClient()) with the
    // standard and app-group preferences, the consent-gated analytics (first-use markers over
    // ConsentAnalyticsService), the system clock and the app's notification centre; the profile loader is a
    // ProfileGateway.
    // Without a usable backend configuration it builds an idle gateway instead: never started, nobody
    // signed in, a client with no address over an in-memory session store (the keyring is not touched),
    // a realtime client that never connects, and every request refused at once as BackendError
    // invalidRequest "No backend is configured.".
    static SupabaseService *makeShared();

    void setCurrentUser(std::optional<BackendUser> user);
    void setAuthenticated(bool value);
    void setAuthInitialized();
    void publishUserIdIfChanged();
    void clearPerUserState(bool profileToo);
    void noteSessionStoreProblem();
    QCoro::Task<> runAuthListener(QPointer<SupabaseService> self);

    BackendClient &m_client;
    SupabaseConfig m_config;
    Preferences &m_standardPreferences;
    Preferences &m_sharedPreferences;
    AnalyticsService &m_analytics;
    Clock &m_clock;
    NotificationCenter &m_notifications;
    Logger m_log{QStringLiteral("SupabaseService")};

    std::optional<BackendUser> m_currentUser;
    bool m_isAuthenticated = false;
    std::optional<UserProfile> m_userProfile;
    bool m_isAuthInitialized = false;
    QString m_lastDebugLog = SupabaseServiceDefaults::initialDebugLog;
    std::shared_ptr<const CalendarConnectionStatus> m_calendarStatus;
    std::optional<QUuid> m_lastPublishedUserId;
    ProfileLoader m_profileLoader;
    bool m_signInFlowPending = false;
    bool m_calendarFlowPending = false;
    QString m_sessionStoreProblem;
    bool m_started = false;
    std::shared_ptr<AuthEventStream> m_events;
    std::unique_ptr<SharedSessionSync> m_sharedSync;
};

} // namespace quorvel
