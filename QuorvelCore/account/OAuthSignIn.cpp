/*
 * Starts browser sign-ins with Google or Apple and completes them when the redirect returns as a
 * callback address; the native Apple sign-in skips the browser. State on the service joins the two
 * halves: preferences hold the provider used and whether a calendar connection is pending, and
 * startBrowserOAuth must have noted a flow before handleOAuthCallback acts on a sign-in. The
 * callback is then exchanged for a session, a pending calendar is connected and the signed-in
 * state is refreshed. QPointer copies are tested after awaits, because the service may be gone by
 * then.
 */
#include "account/OAuthSignIn.h"

#include "analytics/AnalyticsService.h"
#include "gateway/SupabaseConfig.h"
#include "gateway/SupabaseService.h"
#include "meetings/CalendarGateway.h"
#include "support/QuorvelError.h"

#include "backend/BackendClient.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/Json.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <nlohmann/json.hpp>

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

namespace quorvel {

namespace {


// "None" means the user or the identity list is absent; a present but empty list gives an empty
// text. Two identities read like "google,apple".
QString providerNames(const std::optional<BackendUser> &user)
{
    if (!user || !user->identities)
        return QStringLiteral("None");
    QStringList names;
    for (const BackendUserIdentity &identity : *user->identities)
        names.append(identity.provider);
    return names.join(u',');
}

// Only blanks and tabs count as empty; a line break is a character of the name.
QString trimmedOfBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

// Bodies and option lists are built outside the coroutines: GCC 12 cannot keep a literal's array in a
// coroutine frame.
Json nameUpdateBody(const QString &fullName, const QString &updatedAt)
{
    return JsonWriter().set("full_name", fullName).set("updated_at", updatedAt).take();
}

// Google hands out a refresh token for offline access, and asking for consent again makes it issue
// a new one even if the user agreed earlier. The last entry keeps scopes that were granted before.
QueryItems forcedConsentParameters()
{
    return {{QStringLiteral("access_type"), QStringLiteral("offline")},
            {QStringLiteral("prompt"), QStringLiteral("consent")},
            {QStringLiteral("include_granted_scopes"), QStringLiteral("true")}};
}

} // namespace

// The calendar gateway is kept by reference and must outlive this object, while the service is
// tracked by a QPointer. An empty openUrl is allowed.
OAuthSignIn::OAuthSignIn(SupabaseService &service, CalendarGateway &calendar, OpenUrl openUrl)
    : m_service(&service)
    , m_calendar(calendar)
    , m_openUrl(std::move(openUrl))
{
}

bool OAuthSignIn::isCallbackUrl(const QUrl &url)
{
    if (url.scheme() != callbackScheme)
        return false;
    // QUrl stores scheme and host in lower case, so plain comparisons suffice. "calendar" later
    // selects the calendar flow, the other two hosts the sign-in flow.
    const QString host = url.host();
    return host == u"auth" || host == u"login-callback" || host == u"calendar";
}

QString OAuthSignIn::visibleOutsideText(const QString &text)
{
    QString visible;
    visible.reserve(text.size());
    // Control and format characters could break a line or reverse the reading direction of text
    // that comes from outside. Each becomes one blank, so the length is unchanged.
    for (QChar c : text)
        visible.append(c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ? u' ' : c);
    // Counting graphemes keeps the cut from splitting an emoji or accented letter. Applying the
    // method twice is harmless: with a limit of 5, "abcdefg" becomes "abcde…", which has 6 and is
    // cut to "abcde…" again. finishSignInCallback relies on this when it passes an already
    // shortened sentence to failPendingCalendar.
    if (graphemeCount(visible) > maxCallbackTextLength)
        return graphemePrefix(visible, maxCallbackTextLength) + QStringLiteral("…");
    return visible;
}

void OAuthSignIn::removePreference(QStringView key)
{
    m_service->standardPreferences().remove(key.toString());
}

// A preference that was never written counts as not pending.
bool OAuthSignIn::calendarConnectionPending() const
{
    return m_service->standardPreferences()
        .boolValue(SupabaseService::pendingCalendarConnectionKey)
        .value_or(false);
}

// Clearing the flag ends the attempt; if it stayed set, the next sign-in callback would try to
// connect the calendar again.
void OAuthSignIn::failPendingCalendar(const QString &sentence)
{
    m_calendar.publishCalendarFailure(visibleOutsideText(sentence));
    removePreference(SupabaseService::pendingCalendarConnectionKey);
}

QCoro::Task<> OAuthSignIn::signInWithGoogle()
{
    Preferences &preferences = m_service->standardPreferences();
    // A flag left by an abandoned calendar attempt would make the callback of this plain sign-in
    // connect a calendar, so it is reset first.
    preferences.setBool(SupabaseService::pendingCalendarConnectionKey, false);
    // The provider is stored because the redirect arrives in a separate call; finishSignInCallback
    // reads it back to report how the user signed in.
    preferences.setString(SupabaseService::pendingBrowserSignInKey, QStringLiteral("google"));
    co_await startBrowserOAuth(QStringLiteral("google"), QString::fromUtf16(googleScopes));
}

QCoro::Task<> OAuthSignIn::signInWithAppleInBrowser()
{
    Preferences &preferences = m_service->standardPreferences();
    // Same preparation as for Google: drop an old calendar request, then remember the provider for
    // the callback.
    preferences.setBool(SupabaseService::pendingCalendarConnectionKey, false);
    preferences.setString(SupabaseService::pendingBrowserSignInKey, QStringLiteral("apple"));
    co_await startBrowserOAuth(QStringLiteral("apple"), QString::fromUtf16(appleScopes));
}

QCoro::Task<> OAuthSignIn::startBrowserOAuth(QString provider, QString scopes, QueryItems extraParameters)
{
    OAuthSignInOptions options{.redirectTo = QString::fromUtf16(redirectAddress),
                               .scopes = std::move(scopes),
                               .queryParams = std::move(extraParameters)};
    // This copy lives in the coroutine frame and turns null if the service is destroyed while the
    // address is being fetched.
    QPointer<SupabaseService> service = m_service;
    const QUrl address = co_await service->client().auth().signInWithOAuthUrl(std::move(provider), std::move(options));
    if (!service)
        co_return;
    // The callback is honoured only once this process has a flow under way.
    service->noteBrowserFlowStarted(SupabaseService::BrowserFlow::signIn);
    // The browser opens only after the flow is noted, so even a very quick redirect finds it
    // pending. Calling an empty std::function would throw, hence the test.
    if (m_openUrl)
        m_openUrl(address);
}

QCoro::Task<> OAuthSignIn::signInWithGoogleInApp(bool forceConsent)
{
    m_log.info(QStringLiteral("🔷"), QStringLiteral("Initiating Google Sign In..."));
    m_service->standardPreferences().setBool(SupabaseService::pendingCalendarConnectionKey, false);
    // OAuth separates scopes by blanks, so the calendar scope is appended behind one.
    const QString scopes = QString::fromUtf16(googleScopes) + u' ' + QString::fromUtf16(googleCalendarReadOnlyScope);
    QueryItems extra = forceConsent ? forcedConsentParameters() : QueryItems{};
    co_await startBrowserOAuth(QStringLiteral("google"), scopes, std::move(extra));
}

QCoro::Task<> OAuthSignIn::handleOAuthCallback(QUrl callback)
{
    // A callback can carry an authorization code or tokens, so only the redacted form goes to the
    // debug text and the log.
    const QString redacted = SupabaseConfig::redactForLog(callback);
    m_service->setLastDebugLog(QStringLiteral("🔗 Callback: ") + redacted);
    m_log.info(QStringLiteral("🔗"), QStringLiteral("Handling OAuth callback: ") + redacted);

    // Only a round trip of the same kind that this process started may sign in or connect anything.
    const SupabaseService::BrowserFlow flow = callback.host() == u"calendar" ? SupabaseService::BrowserFlow::calendar
                                                                             : SupabaseService::BrowserFlow::signIn;
    // A host other than "calendar" maps to the sign-in flow above, so isCallbackUrl has to reject
    // unknown hosts here. A calendar callback is likewise ignored while only a sign-in is under
    // way.
    if (!isCallbackUrl(callback) || !m_service->hasPendingBrowserFlow(flow)) {
        m_log.warning(QStringLiteral("⚠️"), QStringLiteral("Ignoring a callback without a sign-in or calendar flow under way"));
        co_return;
    }
    QPointer<SupabaseService> service = m_service;
    if (flow == SupabaseService::BrowserFlow::calendar) {
        co_await m_calendar.handleCalendarCallback(callback);
        if (service)
            service->noteBrowserFlowEnded(flow);
        co_return;
    }
    // The failure is held back so that the flow is ended on both paths. A flow left pending would
    // let a later, unrelated callback through.
    std::exception_ptr failure;
    try {
        co_await finishSignInCallback(callback);
    } catch (...) {
        failure = std::current_exception();
    }
    if (service)
        service->noteBrowserFlowEnded(flow);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> OAuthSignIn::finishSignInCallback(QUrl callback)
{
    QPointer<SupabaseService> service = m_service;
    // The query only: an error code in the fragment is not ours to act on.
    const QUrlQuery query(callback.query(QUrl::FullyEncoded));
    // The query is split while still encoded and the value decoded only afterwards, so an encoded
    // "&" inside a value does not cut it in two.
    if (query.hasQueryItem(QStringLiteral("error_code"))
        && query.queryItemValue(QStringLiteral("error_code"), QUrl::FullyDecoded) == u"identity_already_exists") {
        m_log.warning(QStringLiteral("⚠️"), QStringLiteral("[SupabaseService] Identity already linked. Avoiding session exchange error."));
        service->setLastDebugLog(QStringLiteral("info: Identity already linked."));
        // This branch exchanges no session, so a pending calendar connection has nothing to work
        // with and is reported as failed instead of staying pending.
        if (calendarConnectionPending())
            failPendingCalendar(QStringLiteral(
                "This Google identity is already linked, but Google did not return a new calendar refresh token. "
                "Disconnect/reconnect Google with calendar consent, or sign in with Google again."));
        // The method returns normally here: an identity that is already linked is not treated as a
        // sign-in error.
        co_await service->checkAuthStatus();
        co_return;
    }

    std::optional<BackendSession> session;
    std::exception_ptr exchangeFailure;
    // The exception is stored first, so that the service can be tested before the cleanup below
    // touches it.
    try {
        session = co_await service->client().auth().sessionFromUrl(callback);
    } catch (...) {
        exchangeFailure = std::current_exception();
    }
    if (!service)
        co_return;
    if (exchangeFailure) {
        // The remembered provider is dropped with the failed attempt; otherwise a later callback
        // could be reported under the wrong method.
        removePreference(SupabaseService::pendingBrowserSignInKey);
        // The description may come from the callback itself.
        service->setLastDebugLog(QStringLiteral("❌ Error: ") + visibleOutsideText(describeError(exchangeFailure, QStringLiteral("Unknown error"))));
        // A pending calendar request fails along with the exchange, with a sentence derived from
        // the same exception.
        if (calendarConnectionPending())
            failPendingCalendar(CalendarGateway::calendarErrorMessage(exchangeFailure));
        std::rethrow_exception(exchangeFailure);
    }

    // Only the presence of the provider token is noted, not its value.
    const QString tokenWord = session->providerToken ? QStringLiteral("true") : QStringLiteral("false");
    service->setLastDebugLog(QStringLiteral("🔑 Session obtained. Token: ") + tokenWord);
    m_log.info(QStringLiteral("🔑"), QStringLiteral("[SupabaseService] Session obtained. Token present: ") + tokenWord);

    // A calendar failure does not undo the sign-in: it is published and logged, and the method
    // carries on with the session it has.
    if (calendarConnectionPending()) {
        std::exception_ptr calendarFailure;
        try {
            const CalendarConnectionStatus status = co_await m_calendar.connectCalendarWithSession(*session);
            if (!service)
                co_return;
            service->setCalendarConnectionStatus(std::make_shared<const CalendarConnectionStatus>(status));
            service->setLastDebugLog(QStringLiteral("📅 Google Calendar connected."));
            // The flag is cleared only once the connection has succeeded; on an exception
            // failPendingCalendar clears it, so neither outcome leaves it set.
            removePreference(SupabaseService::pendingCalendarConnectionKey);
        } catch (...) {
            calendarFailure = std::current_exception();
        }
        if (!service)
            co_return;
        if (calendarFailure) {
            const QString sentence = visibleOutsideText(CalendarGateway::calendarErrorMessage(calendarFailure));
            failPendingCalendar(sentence);
            m_log.warning(QStringLiteral("⚠️"), QStringLiteral("[SupabaseService] Calendar connection failed: ") + sentence);
        }
    }

    // The refreshed user serves only the debug text and the log, so a failed read shows "None" and
    // the sign-in continues.
    const std::optional<BackendUser> user = co_await fetchUserQuietly();
    if (!service)
        co_return;
    noteUserIdentities(user);
    m_log.info(QStringLiteral("👤"), QStringLiteral("[SupabaseService] Refreshed User Identities: ") + providerNames(user));

    co_await service->checkAuthStatus();
    if (!service)
        co_return;

    const QString methodKey = SupabaseService::pendingBrowserSignInKey;
    const std::optional<QString> method = service->standardPreferences().stringValue(methodKey);
    // The key is removed before reporting, so one started sign-in is reported at most once.
    // Without a stored provider nothing is reported.
    if (method) {
        service->standardPreferences().remove(methodKey);
        MacAnalytics::signUpCompleted(service->analytics(), *method, parseUuidText(session->user.id).value_or(QUuid()),
                                      session->user.createdAt, service->clock().now());
    }
    m_log.info(QStringLiteral("✅"), QStringLiteral("OAuth authentication successful and state updated"));
}

// Turns any exception into an empty result, so callers need no handler of their own.
QCoro::Task<std::optional<BackendUser>> OAuthSignIn::fetchUserQuietly()
{
    try {
        co_return co_await m_service->client().auth().user();
    } catch (...) {
        co_return std::nullopt;
    }
}

void OAuthSignIn::noteUserIdentities(const std::optional<BackendUser> &user)
{
    m_service->setLastDebugLog(QStringLiteral("👤 Updated User. Identities: ") + providerNames(user));
}

QCoro::Task<> OAuthSignIn::signInWithApple(QString idToken, std::optional<QString> nonce, std::optional<QString> fullName)
{
    QPointer<SupabaseService> service = m_service;
    m_log.info(QStringLiteral("🍎"), QStringLiteral("Signing in with Apple (native)..."));
    // The id token goes straight to the auth client, with no redirect and no flow to note. An
    // exception here reaches the caller before any state is refreshed.
    co_await service->client().auth().signInWithIdToken(QStringLiteral("apple"), std::move(idToken), std::move(nonce));
    if (!service)
        co_return;
    co_await service->checkAuthStatus();
    if (!service)
        co_return;
    m_log.info(QStringLiteral("✅"), QStringLiteral("Apple Sign In successful"));
    // Apple supplies the name only when the user first authorizes the app, so it is saved now if
    // present.
    if (fullName && !fullName->isEmpty())
        co_await adoptAppleProvidedName(*fullName);
}

QCoro::Task<> OAuthSignIn::adoptAppleProvidedName(QString fullName)
{
    QPointer<SupabaseService> service = m_service;
    const std::optional<QUuid> userId = service ? service->currentUserId() : std::nullopt;
    if (!userId)
        co_return;
    // The user is already signed in at this point, so a failed read or write of the name is only
    // logged as a warning.
    try {
        auto read = service->client().from(QStringLiteral("profiles"));
        read.select(QStringLiteral("full_name")).eq(QStringLiteral("id"), upperText(*userId)).single();
        const BackendResponse response = co_await read.execute();
        const Json row = response.json();
        // A name already stored wins: "Ann" ends the method without a write, while a missing, null
        // or blank value such as "  " lets the Apple name in.
        const auto stored = row.find("full_name");
        if (stored != row.end() && stored->is_string()
            && !trimmedOfBlanks(QString::fromStdString(stored->get<std::string>())).isEmpty())
            co_return;
        // The read above suspended, so the service is tested again before its clock and client are
        // used.
        if (!service)
            co_return;
        Json body = nameUpdateBody(fullName, DateCoding::formatInternetDateTime(service->clock().now()));
        auto write = service->client().from(QStringLiteral("profiles"));
        write.update(std::move(body)).eq(QStringLiteral("id"), upperText(*userId));
        QCoro::Task<BackendResponse> sent = write.execute();
        co_await std::move(sent);
    } catch (const std::exception &failure) {
        m_log.warning(QStringLiteral("⚠️"), QStringLiteral("Could not save Apple-provided name: ") + QString::fromUtf8(failure.what()));
        co_return;
    } catch (...) {
        m_log.warning(QStringLiteral("⚠️"), QStringLiteral("Could not save Apple-provided name: Unknown error"));
        co_return;
    }
    // Reached only after a successful write. Reloading brings the new name into the published
    // profile; it stands outside the try block, so its exceptions are not reported as a failure to
    // save the name.
    if (!service)
        co_return;
    co_await service->loadUserProfile();
    m_log.info(QStringLiteral("✅"), QStringLiteral("Adopted Apple-provided name into profile"));
}

} // namespace quorvel
