/*
 * Holds the app's view of who is signed in and announces changes through signals. After start() a
 * listener applies auth events one by one, while a separate check asks the client for its session;
 * both use the same setters, then load the profile and sync the shared preferences. A change of
 * user id clears the previous account's data before the new id is announced. The listener, the
 * check and signOut hold a QPointer and test it after a wait before they touch members again,
 * since the service can be destroyed meanwhile.
 */
#include "gateway/SupabaseService.h"

#include "support/ExitWork.h"

#include "analytics/AnalyticsService.h"
#include "gateway/SharedSessionSync.h"
#include "support/QuorvelError.h"

#include "backend/AuthEventStream.h"
#include "backend/BackendError.h"
#include "preferences/Preferences.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

// The sync helper receives a reference to a service still under construction; its constructor
// stores the reference and calls nothing on it.
SupabaseService::SupabaseService(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_client(collaborators.client)
    , m_config(std::move(collaborators.config))
    , m_standardPreferences(collaborators.standardPreferences)
    , m_sharedPreferences(collaborators.sharedPreferences)
    , m_analytics(collaborators.analytics)
    , m_clock(collaborators.clock)
    , m_notifications(collaborators.notifications)
    , m_sharedSync(std::make_unique<SharedSessionSync>(*this))
{
    // A session the keyring did not keep in the end is said as it happens, not at the next start.
    connect(&m_client.auth(), &AuthClient::storeProblemChanged, this, &SupabaseService::noteSessionStoreProblem);
}

SupabaseService::~SupabaseService()
{
    // Wakes the listener so it sees this object is gone and ends.
    if (m_events)
        m_events->close();
}

void SupabaseService::start()
{
    // A second run would open another event stream and start a second listener beside the first.
    if (m_started)
        return;
    m_started = true;
    // Keys older builds kept in plain preferences.
    for (const auto key : {u"OPEN_AI_KEY", u"ELEVENLABS_API_KEY", u"supabase_secret_OPEN_AI_KEY",
                           u"supabase_secret_ELEVENLABS_API_KEY"})
        m_standardPreferences.remove(QString::fromUtf16(key));
    m_log.info(QStringLiteral("🔐"), QStringLiteral("Initializing..."));
    // The stream has to be set before the listener starts, because the listener copies this
    // pointer ahead of its first wait.
    m_events = m_client.auth().events();
    fireAndForget(runAuthListener(QPointer<SupabaseService>(this)), QStringLiteral("SupabaseService.authListener"));
    fireAndForget(checkAuthStatus(), QStringLiteral("SupabaseService.checkAuthStatus"));
}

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

// Emits without comparing, so callers that clear a profile which may already be empty test for it
// first when they want no extra signal.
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

// The user is set before the flag, so a slot on isAuthenticatedChanged already finds the new user.
void SupabaseService::publishSignedIn(const BackendUser &user)
{
    setCurrentUser(user);
    setAuthenticated(true);
}

// The profile has to be cleared here, because setCurrentUser leaves it alone when the new user is
// none.
void SupabaseService::publishSignedOut()
{
    setCurrentUser(std::nullopt);
    setAuthenticated(false);
    setUserProfile(std::nullopt);
}

QMetaObject::Connection SupabaseService::subscribeCurrentUserId(QObject *context,
                                                                std::function<void(std::optional<QUuid>)> handler)
{
    // The handler gets the present value at once and later changes through the connection, so a
    // subscriber needs no separate first read. The direct call must come first, since the next
    // line moves the handler away.
    handler(currentUserId());
    return connect(this, &SupabaseService::currentUserIdChanged, context, std::move(handler));
}

void SupabaseService::setProfileLoader(ProfileLoader loader)
{
    m_profileLoader = std::move(loader);
}

// Without a loader this finishes at once and the profile stays as it is.
QCoro::Task<> SupabaseService::loadUserProfile()
{
    if (m_profileLoader)
        co_await m_profileLoader();
}

QCoro::Task<> SupabaseService::checkAuthStatus()
{
    QPointer<SupabaseService> self(this);
    m_log.info(QStringLiteral("🔐"), QStringLiteral("Checking auth status..."));
    std::optional<BackendSession> session;
    std::exception_ptr failure;
    // Taken before the request: read afterwards, the number would already include a sign-in or
    // sign-out made meanwhile, and the comparison below would miss it.
    const quint64 generation = m_client.auth().sessionGeneration();
    try {
        session = co_await m_client.auth().session();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    noteSessionStoreProblem();
    // Signed out or switched accounts while the check was out: its session has ended.
    if (session && generation != m_client.auth().sessionGeneration()) {
        m_log.info(QStringLiteral("ℹ️"), QStringLiteral("Auth check outdated by a sign-in or sign-out; ignoring it"));
        co_return;
    }
    if (session) {
        m_log.info(QStringLiteral("✅"), QStringLiteral("Session found for user: ") + session->user.id);
        m_log.info(QStringLiteral(""), QStringLiteral("   Access token expires at: ") + session->expiresAt.toString(Qt::ISODate));
        publishSignedIn(session->user);
        m_log.info(QStringLiteral("✅"), QStringLiteral("Auth state updated - isAuthenticated: true"));
        co_await loadUserProfile();
        if (!self)
            co_return;
        co_await syncAuthToSharedStorage();
        co_return;
    }
    // The client keeps its session through network failures and server faults; only a refusal ends it.
    if (isNetworkError(failure) || (failure && m_client.auth().currentSession())) {
        // User, flag and shared preferences are left alone here, so an account restored by the
        // listener stays signed in while the network is down.
        m_log.warning(QStringLiteral("📡"), QStringLiteral("Auth check failed on a network error — keeping existing session state: ")
                                + describeError(failure));
        co_return;
    }
    m_log.info(QStringLiteral("ℹ️"), QStringLiteral("No valid session found: ") + describeError(failure));
    // Setting no user clears the calendar status but not the profile, which is why the profile is
    // handled separately below.
    setCurrentUser(std::nullopt);
    setAuthenticated(false);
    // Nobody is signed in: the previous account's profile goes too.
    if (m_userProfile)
        setUserProfile(std::nullopt);
    m_log.info(QStringLiteral("ℹ️"), QStringLiteral("Auth state updated - isAuthenticated: false"));
    co_await syncAuthToSharedStorage();
}

// The pointer is a parameter, so it lives in the coroutine's frame and can still be tested after
// the service itself is gone.
QCoro::Task<> SupabaseService::runAuthListener(QPointer<SupabaseService> self)
{
    if (!self)
        co_return;
    m_log.info(QStringLiteral("🔐"), QStringLiteral("Setting up auth state listener..."));
    // The shared copy keeps the stream alive past the service: the destructor closes it, the wait
    // ends, and the test of self comes before any member is used.
    const std::shared_ptr<AuthEventStream> events = m_events;
    while (true) {
        // The next event is taken after the profile load and the sync of the current one have
        // finished, so the listener's syncs follow the order of the events.
        const std::optional<AuthChange> change = co_await events->next();
        if (!self || !change)
            co_return;
        handleAuthEvent(change->event, change->session);
        if (change->event == AuthEvent::initialSession)
            noteSessionStoreProblem();
        if (change->session) {
            co_await loadUserProfile();
            if (!self)
                co_return;
            // The user is tested again because a sign-out can happen while the profile loads.
            if (m_currentUser) {
                const std::optional<QString> fullName = m_userProfile ? m_userProfile->fullName : std::nullopt;
                m_analytics.identify(m_currentUser->id.toLower(), fullName, m_currentUser->email);
            }
        }
        co_await syncAuthToSharedStorage();
        if (!self)
            co_return;
    }
}

// Applies one event without suspending, so another coroutine on this thread does not see it half
// done. Slots connected directly do run between the single steps.
void SupabaseService::handleAuthEvent(AuthEvent event, const std::optional<BackendSession> &session)
{
    m_log.info(QStringLiteral("🔐"), QStringLiteral("Auth state changed: ") + toString(event));
    // Shared by sign-out and deletion. The state is cleared before the notification is posted, so
    // its observers already find nobody signed in; a deletion posts none.
    const auto signedOut = [this](bool postNotification) {
        m_log.info(postNotification ? u"ℹ️" : u"🗑️",
                   postNotification ? QStringLiteral("User signed out") : QStringLiteral("User deleted"));
        publishSignedOut();
        m_analytics.reset();
        if (postNotification)
            m_notifications.post(QString::fromUtf16(userDidSignOutNotification));
    };
    switch (event) {
    case AuthEvent::initialSession:
        if (session) {
            m_log.info(QStringLiteral("✅"), QStringLiteral("Initial session restored for user: ") + session->user.id);
            setCurrentUser(session->user);
            setAuthenticated(true);
        } else {
            m_log.info(QStringLiteral("ℹ️"), QStringLiteral("No initial session found - user needs to log in"));
            setCurrentUser(std::nullopt);
            setAuthenticated(false);
        }
        // Runs with or without a session, since "nobody is signed in" is also an answer. It comes
        // after the user and the flag, so whoever waits for it reads their settled values.
        setAuthInitialized();
        m_log.info(QStringLiteral("🔐"), QStringLiteral("Auth initialization complete - isAuthenticated: ") + boolText(m_isAuthenticated));
        break;
    case AuthEvent::signedIn:
        if (session) {
            m_log.info(QStringLiteral("✅"), QStringLiteral("User signed in: ") + session->user.id);
            setCurrentUser(session->user);
            setAuthenticated(true);
        }
        // A sign-in can be the first event to settle the state, so it marks initialisation too; a
        // repeated call does nothing.
        setAuthInitialized();
        break;
    case AuthEvent::signedOut:
        signedOut(true);
        break;
    case AuthEvent::tokenRefreshed:
        if (session) {
            m_log.info(QStringLiteral("🔄"), QStringLiteral("Token refreshed for user: ") + session->user.id);
            setCurrentUser(session->user);
            setAuthenticated(true);
        }
        break;
    case AuthEvent::userUpdated:
        // The signed-in flag is left as it is, because this event changes the user's data only.
        if (session) {
            m_log.info(QStringLiteral("📝"), QStringLiteral("User updated: ") + session->user.id);
            setCurrentUser(session->user);
        }
        break;
    case AuthEvent::userDeleted:
        signedOut(false);
        break;
    // This event and the next change no state here, but the listener still syncs after them and
    // reloads the profile when they carry a session.
    case AuthEvent::passwordRecovery:
        m_log.info(QStringLiteral("🔑"), QStringLiteral("Password recovery event"));
        break;
    case AuthEvent::mfaChallengeVerified:
        m_log.info(QStringLiteral("🔐"), QStringLiteral("MFA challenge verified"));
        break;
    }
}

// Sorts the outcome of a user request: an answer means alive, a noSession error means gone, and
// any other failure, such as a lost connection, means unknown. A caller can so tell an ended
// session from a question that got no answer.
QCoro::Task<SupabaseService::SessionCheck> SupabaseService::verifySession()
{
    try {
        co_await m_client.auth().user();
        co_return SessionCheck::alive;
    } catch (const BackendError &error) {
        co_return error.kind() == BackendErrorKind::noSession ? SessionCheck::gone : SessionCheck::unknown;
    } catch (...) {
    }
    co_return SessionCheck::unknown;
}

QCoro::Task<> SupabaseService::signOut()
{
    QPointer<SupabaseService> self(this);
    std::exception_ptr failure;
    try {
        co_await m_client.auth().signOut(SignOutScope::local);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The client ends its session even when the keyring could not forget it; the state follows it.
    if (failure && m_client.auth().currentSession())
        std::rethrow_exception(failure);
    // The session has ended at this point, so state and shared preferences are cleared first. A
    // failure is thrown after that, and the caller learns of it while the account is no longer
    // shown.
    publishSignedOut();
    co_await syncAuthToSharedStorage();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> SupabaseService::syncAuthToSharedStorage()
{
    co_await m_sharedSync->sync();
}

QCoro::Task<> SupabaseService::forceSyncAuthToSharedStorage()
{
    m_log.info(QStringLiteral("🔄"), QStringLiteral("Force syncing auth to shared storage..."));
    co_await m_sharedSync->sync();
}

QCoro::Task<> SupabaseService::revokeUnusedShareToken()
{
    co_await m_sharedSync->revokeUnusedShareToken();
}

// Asks the client at each call instead of keeping a copy of the token; a failure to get the
// session passes to the caller.
QCoro::Task<QString> SupabaseService::currentAccessToken()
{
    const BackendSession session = co_await m_client.auth().session();
    co_return session.accessToken;
}

void SupabaseService::keepSessionAtExit(ExitWork &exit)
{
    exit.addStep(this, ExitWork::Kind::signIn, [this] { return m_client.auth().sessionKept(); });
}

// Name and body are taken by value, so they live in the coroutine's frame and do not depend on the
// caller's variables during the wait.
QCoro::Task<Json> SupabaseService::invokeFunctionJson(QString name, Json body)
{
    FunctionInvocation invocation;
    invocation.body = std::move(body);
    const BackendResponse response = co_await m_client.functions().invoke(std::move(name), std::move(invocation));
    co_return response.json();
}

// Each flow has its own flag, so a calendar connection under way does not count as a pending
// sign-in. The flags do not count: two starts and one end leave the flow not pending.
void SupabaseService::noteBrowserFlowStarted(BrowserFlow flow)
{
    (flow == BrowserFlow::signIn ? m_signInFlowPending : m_calendarFlowPending) = true;
}

void SupabaseService::noteBrowserFlowEnded(BrowserFlow flow)
{
    (flow == BrowserFlow::signIn ? m_signInFlowPending : m_calendarFlowPending) = false;
}

bool SupabaseService::hasPendingBrowserFlow(BrowserFlow flow) const
{
    return flow == BrowserFlow::signIn ? m_signInFlowPending : m_calendarFlowPending;
}

// Called from the store's signal, the session check and the listener, so it compares with the last
// text seen and reports a problem once. An empty text means the problem is over: it is announced
// but not logged.
void SupabaseService::noteSessionStoreProblem()
{
    const QString problem = m_client.auth().storeProblem();
    if (problem == m_sessionStoreProblem)
        return;
    m_sessionStoreProblem = problem;
    if (!problem.isEmpty())
        m_log.warning(QStringLiteral("🔑"), problem);
    Q_EMIT sessionStoreProblemChanged();
}

// Rethrowing is how the type behind an exception_ptr is reached. No error, or one that is not a
// BackendError, gives false; the session check relies on this when it got neither a session nor a
// failure.
bool SupabaseService::isNetworkError(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &backendError) {
        return backendError.isTransport();
    } catch (...) {
        return false;
    }
}

// currentUserChanged goes out at each call, even for the same user, while currentUserIdChanged
// goes out when the id differs.
void SupabaseService::setCurrentUser(std::optional<BackendUser> user)
{
    m_currentUser = std::move(user);
    Q_EMIT currentUserChanged();
    publishUserIdIfChanged();
}

void SupabaseService::publishUserIdIfChanged()
{
    const std::optional<QUuid> id = currentUserId();
    // A token refresh sets the same user again and stops here, so the profile and the calendar
    // status survive it.
    if (id == m_lastPublishedUserId)
        return;
    const bool hadUser = m_lastPublishedUserId.has_value();
    // Stored before the clearing and the signal, so a slot that sets the user again compares with
    // the new id and does not repeat this change.
    m_lastPublishedUserId = id;
    // Another account (or none): nothing of the previous one may stay on show, even when the new
    // account's own loads fail. Signing out clears the profile itself, after the flag.
    if (hadUser)
        clearPerUserState(/*profileToo=*/id.has_value());
    // Sent after the clearing, so data that a handler sets for the new account is not wiped right
    // away.
    Q_EMIT currentUserIdChanged(id);
}

// Going from account A to B clears profile and calendar status; going from A to none clears the
// calendar status and leaves the profile to the caller. Each is tested first, so no signal goes
// out for something already empty.
void SupabaseService::clearPerUserState(bool profileToo)
{
    if (profileToo && m_userProfile)
        setUserProfile(std::nullopt);
    if (m_calendarStatus)
        setCalendarConnectionStatus(nullptr);
}

void SupabaseService::setAuthenticated(bool value)
{
    if (m_isAuthenticated == value)
        return;
    m_isAuthenticated = value;
    Q_EMIT isAuthenticatedChanged();
}

// The flag goes from false to true here and has no argument to set it back, so the signal marks
// the first settled state and later calls are silent.
void SupabaseService::setAuthInitialized()
{
    if (m_isAuthInitialized)
        return;
    m_isAuthInitialized = true;
    Q_EMIT isAuthInitializedChanged();
}

} // namespace quorvel
