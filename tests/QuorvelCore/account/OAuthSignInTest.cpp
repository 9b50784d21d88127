#include "SignedInGatewayFixture.h"

#include "account/OAuthSignIn.h"
#include "meetings/CalendarGateway.h"

#include <QtCore/QUrlQuery>

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QByteArray tokenPath = "/auth/v1/token";
const QByteArray calendarConnectionPath = "/functions/v1/calendar-connection";
const QString pendingCalendarKey = QStringLiteral("pendingGoogleCalendarConnection");
const QString pendingMethodKey = QStringLiteral("pendingBrowserSignInMethod");

// The constructor replaces the profile loader with a counter, so a sign-in can be seen to load the
// profile without a profile reply having to be scripted.
class OAuthSignInTest : public SignedInGatewayTest
{
protected:
    OAuthSignInTest() { service.setProfileLoader([this] { return countLoad(); }); }

    QCoro::Task<> countLoad()
    {
        ++profileLoads;
        co_return;
    }

    // The expiry passed to sessionJson does not matter here, because just the user part is kept.
    // The two providers, in this order, are what the debug text later shows as google,email.
    static Json userWithIdentities()
    {
        Json user = sessionJson(0)["user"];
        user["identities"] = Json::array({{{"id", "i1"}, {"provider", "google"}}, {{"id", "i2"}, {"provider", "email"}}});
        return user;
    }

    // The code exchange and the user refresh answer as a healthy backend would.
    void scriptGoodExchange()
    {
        Json session = sessionJson(clock.now().toSecsSinceEpoch() + 3600);
        session["provider_token"] = "provider-secret-1";
        backend.on("POST", tokenPath, ScriptedReply::json(200, session));
        backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, userWithIdentities()));
    }

    static QUrl url(const char *text) { return QUrl(QString::fromUtf8(text)); }
    QUrlQuery openedQuery() const { return QUrlQuery(opened.value(0)); }
    // Null as long as no status has been published. Tests ask again after each task instead of
    // keeping the pointer, since a task may publish a new status.
    const CalendarConnectionStatus *calendarStatus() const { return service.calendarConnectionStatus().get(); }

    // Declared before oauth because the opener lambda appends to it; members are destroyed in
    // reverse order, so the list outlives the object that writes to it.
    QList<QUrl> opened;
    // This opener does nothing, so an address opened by the calendar gateway never shows up in
    // opened.
    CalendarGateway calendar{service, [](const QUrl &) {}};
    OAuthSignIn oauth{service, calendar, [this](const QUrl &address) { opened.append(address); }};
    int profileLoads = 0;
};

TEST_F(OAuthSignInTest, BrowserSignInOpensTheProviderAddressWithPkceAndWritesThePendingKeys)
{
    struct Case
    {
        const char *method;
        std::function<QCoro::Task<>(OAuthSignIn &)> start;
        const char *scopes;
    };
    const QList<Case> cases{
        {"google", [](OAuthSignIn &o) { return o.signInWithGoogle(); }, "email profile"},
        {"apple", [](OAuthSignIn &o) { return o.signInWithAppleInBrowser(); }, "email name"},
    };
    for (const Case &c : cases) {
        opened.clear();
        // Set to true beforehand, so that the false expected below can come only from the start of
        // the sign-in.
        standard.setBool(pendingCalendarKey, true);
        runTask(c.start(oauth));
        ASSERT_EQ(opened.size(), 1) << c.method;
        const QUrl address = opened.first();
        EXPECT_EQ(address.host(), backend.url().host());
        EXPECT_EQ(address.path(), QStringLiteral("/auth/v1/authorize"));
        const QUrlQuery query(address);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("provider")), QString::fromUtf8(c.method));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded), QStringLiteral("quorvel://auth/callback"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("scopes"), QUrl::FullyDecoded), QString::fromUtf8(c.scopes));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("s256"));
        // A SHA-256 digest has 32 bytes, which is 256 bits; at 6 bits a character, unpadded
        // base64url needs 43 characters.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge")).size(), 43);
        EXPECT_FALSE(query.hasQueryItem(QStringLiteral("prompt")));
        EXPECT_EQ(standard.boolValue(pendingCalendarKey), false);
        EXPECT_EQ(standard.stringValue(pendingMethodKey), QString::fromUtf8(c.method));
        EXPECT_TRUE(service.hasPendingBrowserFlow(SupabaseService::BrowserFlow::signIn));
    }
    EXPECT_TRUE(backend.requests().isEmpty()) << "the address is built here, the browser does the rest";
}

// The flag decides about the consent prompt: opened[0] comes from true and must carry
// prompt=consent, opened[1] comes from false and must have no prompt at all.
TEST_F(OAuthSignInTest, InAppGoogleSignInAsksForCalendarAccessAndConsentParametersInOrder)
{
    runTask(oauth.signInWithGoogleInApp(true));
    runTask(oauth.signInWithGoogleInApp(false));
    ASSERT_EQ(opened.size(), 2);
    const QUrlQuery forced(opened[0]);
    EXPECT_EQ(forced.queryItemValue(QStringLiteral("scopes"), QUrl::FullyDecoded),
              QStringLiteral("email profile https://www.googleapis.com/auth/calendar.readonly"));
    // Order matters here, and queryItemValue cannot show it, so the item names are collected in
    // the order of the address.
    QStringList names;
    for (const auto &item : forced.queryItems())
        names.append(item.first);
    const qsizetype access = names.indexOf(QStringLiteral("access_type"));
    ASSERT_GE(access, 0);
    EXPECT_EQ(names.mid(access, 3), (QStringList{QStringLiteral("access_type"), QStringLiteral("prompt"), QStringLiteral("include_granted_scopes")}));
    EXPECT_EQ(forced.queryItemValue(QStringLiteral("access_type")), QStringLiteral("offline"));
    EXPECT_EQ(forced.queryItemValue(QStringLiteral("prompt")), QStringLiteral("consent"));
    EXPECT_EQ(forced.queryItemValue(QStringLiteral("include_granted_scopes")), QStringLiteral("true"));
    EXPECT_FALSE(QUrlQuery(opened[1]).hasQueryItem(QStringLiteral("prompt")));
    EXPECT_FALSE(standard.contains(pendingMethodKey));
}

TEST_F(OAuthSignInTest, GoodCallbackExchangesTheCodeSignsInAndReportsTheMethodOnce)
{
    // The start is Apple while the scripted identities are google and email, so the method
    // reported further down must come from the pending key and not from the user's identities.
    runTask(oauth.signInWithAppleInBrowser());
    scriptGoodExchange();
    runTask(oauth.handleOAuthCallback(url("quorvel://auth/callback?code=code-secret-9")));

    const QList<RecordedRequest> exchanges = backend.requestsTo("POST", tokenPath);
    ASSERT_EQ(exchanges.size(), 1);
    EXPECT_EQ(exchanges[0].rawQuery, "grant_type=pkce");
    EXPECT_EQ(exchanges[0].json()["auth_code"], "code-secret-9");
    EXPECT_EQ(exchanges[0].json()["code_verifier"].get<std::string>().size(), 64u);
    EXPECT_EQ(backend.requestsTo("GET", "/auth/v1/user").size(), 1);
    EXPECT_TRUE(backend.requestsTo("POST", calendarConnectionPath).isEmpty()) << "no calendar connection was pending";

    EXPECT_TRUE(service.isAuthenticated());
    EXPECT_EQ(service.currentUserIdText(), QString::fromUtf8(lowerId));
    EXPECT_GE(profileLoads, 1);
    EXPECT_EQ(service.lastDebugLog(), QStringLiteral("👤 Updated User. Identities: google,email"));
    const auto reports = analytics.tracked(QStringLiteral("sign_up_completed"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].properties.value(QStringLiteral("method")).toString(), QStringLiteral("apple"));
    EXPECT_FALSE(standard.contains(pendingMethodKey));
    EXPECT_FALSE(service.hasPendingBrowserFlow(SupabaseService::BrowserFlow::signIn));

    // The round trip is over: a replayed callback is ignored.
    backend.clearRequests();
    // Same code, but the flow flag and the method key are gone by now, so neither a request nor a
    // second report may follow; the analytics count stays at 1.
    runTask(oauth.handleOAuthCallback(url("quorvel://auth/callback?code=code-secret-9")));
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_EQ(analytics.tracked(QStringLiteral("sign_up_completed")).size(), 1);
}

TEST_F(OAuthSignInTest, CallbacksWithoutAFlowOfThisProcessAreLoggedAndIgnored)
{
    // Replies for a complete sign-in are in place, so an empty request list at the end means that
    // the callbacks were refused and not that the backend had no answer.
    scriptGoodExchange();
    runTask(oauth.handleOAuthCallback(url("quorvel://login-callback?code=stolen")));
    EXPECT_EQ(service.lastDebugLog(), QStringLiteral("🔗 Callback: quorvel://login-callback?code=<redacted>"));

    standard.setBool(pendingCalendarKey, true);
    // Only the stored key is set, with no flow noted in the service. The callback must then do
    // nothing, not even use up the key.
    runTask(oauth.handleOAuthCallback(url("quorvel://calendar?connected=true")));
    EXPECT_EQ(standard.boolValue(pendingCalendarKey), true) << "a pending key from an earlier run does not count";

    // A flow is under way, but these are not callbacks of ours.
    runTask(oauth.signInWithGoogle());
    // The first has the right host and path under the wrong scheme, the second the right scheme
    // with the wrong host. Neither may end the flow, or the real callback would later be ignored.
    for (const char *foreign : {"https://auth/callback?code=x", "quorvel://elsewhere?code=x"})
        runTask(oauth.handleOAuthCallback(url(foreign)));
    EXPECT_TRUE(service.hasPendingBrowserFlow(SupabaseService::BrowserFlow::signIn));

    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_FALSE(service.isAuthenticated());
    EXPECT_FALSE(calendarStatus());
}

TEST_F(OAuthSignInTest, EachBrowserFlowIsEndedOnlyByACallbackOfItsOwnKind)
{
    // Only a calendar connection is under way: a sign-in callback is not ours to exchange.
    signIn();
    // An answer with an authorizationUrl makes authorizeGoogleCalendar start a browser flow, which
    // the service then notes as calendar.
    backend.on("POST", calendarConnectionPath, ScriptedReply::json(200, {{"authorizationUrl", "https://accounts.google.com/o/oauth2/v2/auth?state=s1"}}));
    runTask(calendar.authorizeGoogleCalendar());
    backend.clearRequests();
    scriptGoodExchange();
    runTask(oauth.handleOAuthCallback(url("quorvel://auth/callback?code=planted")));
    EXPECT_TRUE(backend.requestsTo("POST", tokenPath).isEmpty());
    EXPECT_TRUE(service.hasPendingBrowserFlow(SupabaseService::BrowserFlow::calendar));

    // A sign-in starts too; its callback ends the sign-in and leaves the calendar connection waiting.
    runTask(oauth.signInWithGoogle());
    standard.setBool(pendingCalendarKey, true); // the calendar flow's own flag, cleared by the sign-in start
    runTask(oauth.handleOAuthCallback(url("quorvel://auth/callback?code=c1")));
    EXPECT_FALSE(service.hasPendingBrowserFlow(SupabaseService::BrowserFlow::signIn));
    EXPECT_TRUE(service.hasPendingBrowserFlow(SupabaseService::BrowserFlow::calendar));

    // The calendar's own callback is still honoured, and ends only the calendar flow.
    standard.setBool(pendingCalendarKey, true);
    backend.on("POST", calendarConnectionPath, ScriptedReply::json(200, {{"connected", true}, {"calendarId", "primary"}}));
    runTask(oauth.handleOAuthCallback(url("quorvel://calendar?connected=true")));
    ASSERT_TRUE(calendarStatus());
    EXPECT_TRUE(calendarStatus()->connected);
    EXPECT_FALSE(service.hasPendingBrowserFlow(SupabaseService::BrowserFlow::calendar));
}

TEST_F(OAuthSignInTest, CalendarCallbackTakesTheCalendarRouteWithoutAnExchange)
{
    signIn();
    standard.setBool(pendingCalendarKey, true);
    // Stands for authorizeGoogleCalendar, which is not run here: with the key alone the callback
    // would be ignored.
    service.noteBrowserFlowStarted(SupabaseService::BrowserFlow::calendar);
    backend.on("POST", calendarConnectionPath, ScriptedReply::json(200, {{"connected", true}, {"calendarId", "primary"}}));
    runTask(oauth.handleOAuthCallback(url("quorvel://calendar?connected=true")));

    EXPECT_TRUE(backend.requestsTo("POST", tokenPath).isEmpty());
    // The callback leads to a status question to the backend. value(0) yields an empty record when
    // nothing was sent, so the comparison fails without reading past the end of the list.
    EXPECT_EQ(backend.requestsTo("POST", calendarConnectionPath).value(0).body, R"({"action":"status"})");
    ASSERT_TRUE(calendarStatus());
    EXPECT_TRUE(calendarStatus()->connected);
    EXPECT_FALSE(standard.contains(pendingCalendarKey));
    EXPECT_FALSE(service.hasPendingBrowserFlow(SupabaseService::BrowserFlow::calendar));
}

TEST_F(OAuthSignInTest, CallbackAfterCalendarAuthorisationConnectsWithTheNewSession)
{
    // The state is built by hand, because signInWithGoogle would reset the calendar key. The
    // client call further down prepares the code exchange without opening a browser.
    service.noteBrowserFlowStarted(SupabaseService::BrowserFlow::signIn);
    standard.setBool(pendingCalendarKey, true);
    runTask(client.auth().signInWithOAuthUrl(QStringLiteral("google"), OAuthSignInOptions{}));
    scriptGoodExchange();
    backend.on("POST", calendarConnectionPath, ScriptedReply::json(200, {{"connected", true}}));
    runTask(oauth.handleOAuthCallback(url("quorvel://auth/callback?code=c1")));

    const QList<RecordedRequest> connects = backend.requestsTo("POST", calendarConnectionPath);
    ASSERT_EQ(connects.size(), 1);
    EXPECT_EQ(connects[0].json()["action"], "connect");
    EXPECT_EQ(connects[0].json()["provider_access_token"], "provider-secret-1");
    // The scripted session has no refresh token of the provider, and the field is then left out
    // instead of being sent as null.
    EXPECT_FALSE(connects[0].json().contains("provider_refresh_token"));
    ASSERT_TRUE(calendarStatus());
    EXPECT_TRUE(calendarStatus()->connected);
    EXPECT_FALSE(standard.contains(pendingCalendarKey));
    EXPECT_TRUE(service.isAuthenticated());
}

// Two results are kept apart: the code exchange succeeds, and the 500 comes only from the connect
// request after it. The failure is published as a status with connected false and lastError set,
// while the session stays.
TEST_F(OAuthSignInTest, FailedCalendarConnectionKeepsTheUserSignedIn)
{
    service.noteBrowserFlowStarted(SupabaseService::BrowserFlow::signIn);
    standard.setBool(pendingCalendarKey, true);
    runTask(client.auth().signInWithOAuthUrl(QStringLiteral("google"), OAuthSignInOptions{}));
    scriptGoodExchange();
    backend.on("POST", calendarConnectionPath, ScriptedReply::json(500, {{"message", "no refresh token from Google"}}));
    runTask(oauth.handleOAuthCallback(url("quorvel://auth/callback?code=c1")));

    EXPECT_TRUE(service.isAuthenticated());
    ASSERT_TRUE(calendarStatus());
    EXPECT_FALSE(calendarStatus()->connected);
    EXPECT_TRUE(calendarStatus()->lastError);
    // The key goes on failure as well, so a later callback does not repeat the connect on its own.
    EXPECT_FALSE(standard.contains(pendingCalendarKey));
}

TEST_F(OAuthSignInTest, IdentityAlreadyLinkedSkipsTheExchangeOnlyWhenInTheQuery)
{
    runTask(oauth.signInWithGoogle());
    standard.setBool(pendingCalendarKey, true);
    runTask(oauth.handleOAuthCallback(url("quorvel://auth/callback?error=server_error&error_code=identity_already_exists")));
    EXPECT_TRUE(backend.requestsTo("POST", tokenPath).isEmpty());
    ASSERT_TRUE(calendarStatus());
    EXPECT_FALSE(calendarStatus()->connected);
    EXPECT_TRUE(calendarStatus()->lastError.value_or(QString()).startsWith(QStringLiteral("This Google identity is already linked")));
    EXPECT_FALSE(standard.contains(pendingCalendarKey));
    // No exchange took place, so the method stays recorded. After the failed exchange below it is
    // removed.
    EXPECT_EQ(standard.stringValue(pendingMethodKey), QStringLiteral("google"));

    // In the fragment the code is not recognised: the exchange is attempted and fails.
    runTask(oauth.signInWithGoogle());
    EXPECT_TRUE(errorOf<BackendError>(oauth.handleOAuthCallback(url("quorvel://auth/callback#error_code=identity_already_exists"))));
    EXPECT_FALSE(standard.contains(pendingMethodKey));
    EXPECT_TRUE(service.lastDebugLog().startsWith(QStringLiteral("❌ Error: ")));
}

TEST_F(OAuthSignInTest, ExchangeErrorTextFromTheCallbackIsCleanedAndCapped)
{
    // 300 letters alone exceed the limit of 260 checked below. %0A decodes to a line feed and %1B
    // to the escape character that starts a terminal colour code.
    const QByteArray description = QByteArray(300, 'x') + "%0Ainjected%1B[31m";
    const QUrl callback(QStringLiteral("quorvel://auth/callback?error=access_denied&error_code=other&error_description=")
                        + QString::fromUtf8(description));
    const auto bounded = [](const QString &text) {
        // size counts UTF-16 units. In the debug text the prefix, 9 units long, counts towards the
        // 260 as well.
        EXPECT_LE(text.size(), 260) << text.toStdString();
        EXPECT_FALSE(text.contains(u'\n'));
        EXPECT_FALSE(text.contains(QChar(0x1B)));
    };

    // A plain sign-in: the diagnostic text carries the error.
    runTask(oauth.signInWithGoogle());
    ASSERT_TRUE(errorOf<BackendError>(oauth.handleOAuthCallback(callback)));
    EXPECT_TRUE(service.lastDebugLog().startsWith(QStringLiteral("❌ Error: xxx"))) << service.lastDebugLog().toStdString();
    bounded(service.lastDebugLog());
    EXPECT_FALSE(standard.contains(pendingMethodKey));
    EXPECT_FALSE(service.isAuthenticated());
    EXPECT_FALSE(service.hasPendingBrowserFlow(SupabaseService::BrowserFlow::signIn));

    // With a calendar connection waiting, its published failure carries it.
    runTask(oauth.signInWithGoogle());
    standard.setBool(pendingCalendarKey, true);
    ASSERT_TRUE(errorOf<BackendError>(oauth.handleOAuthCallback(callback)));
    ASSERT_TRUE(calendarStatus());
    EXPECT_TRUE(calendarStatus()->lastError.value_or(QString()).startsWith(QStringLiteral("xxx")));
    bounded(calendarStatus()->lastError.value_or(QString()));
    bounded(service.lastDebugLog());
    EXPECT_FALSE(standard.contains(pendingCalendarKey));
    EXPECT_TRUE(backend.requestsTo("POST", tokenPath).isEmpty());

    // Each control character becomes one space: the tab and U+0007 are replaced in place, so five
    // characters stay five.
    EXPECT_EQ(OAuthSignIn::visibleOutsideText(QStringLiteral("a\tb\u0007c")), QStringLiteral("a b c"));
}

TEST_F(OAuthSignInTest, AppleTokenSignInSendsTheNonceAndAdoptsANameOnlyWhenNoneIsStored)
{
    struct Case
    {
        Json storedName;
        const char *appleName;
        bool written;
    };
    // Spaces and tabs alone count as no name, so the first row is written; a line feed counts as a
    // name, so the third is not. An empty Apple name ends the matter before the stored one is even
    // read.
    const QList<Case> cases{
        {" \t ", " Ada  Lovelace ", true},
        {nullptr, "Ada", true},
        {"\n", "Ada", false},
        {"Grace", "Ada", false},
        {nullptr, "", false},
    };
    const QByteArray profilesPath = "/rest/v1/profiles";
    for (const Case &c : cases) {
        backend.clearRequests();
        backend.on("POST", tokenPath, ScriptedReply::json(200, sessionJson(clock.now().toSecsSinceEpoch() + 3600)));
        backend.on("GET", profilesPath, ScriptedReply::json(200, {{"full_name", c.storedName}}));
        backend.on("PATCH", profilesPath, ScriptedReply{204, {}});
        runTask(oauth.signInWithApple(QStringLiteral("id-token-secret"), QStringLiteral("nonce-1"), QString::fromUtf8(c.appleName)));

        const Json sent = backend.requestsTo("POST", tokenPath).value(0).json();
        EXPECT_EQ(backend.requestsTo("POST", tokenPath).value(0).rawQuery, "grant_type=id_token");
        EXPECT_EQ(sent["provider"], "apple");
        EXPECT_EQ(sent["id_token"], "id-token-secret");
        EXPECT_EQ(sent["nonce"], "nonce-1");
        EXPECT_TRUE(service.isAuthenticated());

        const QList<RecordedRequest> reads = backend.requestsTo("GET", profilesPath);
        EXPECT_EQ(reads.size(), QByteArray(c.appleName).isEmpty() ? 0 : 1) << c.appleName;
        if (!reads.isEmpty()) {
            EXPECT_TRUE(reads[0].rawQuery.contains("select=full_name"));
            EXPECT_TRUE(reads[0].rawQuery.contains("id=eq." + upperId)) << reads[0].rawQuery.toStdString();
        }
        const QList<RecordedRequest> writes = backend.requestsTo("PATCH", profilesPath);
        ASSERT_EQ(writes.size(), c.written ? 1 : 0) << c.appleName;
        if (c.written) {
            // The name goes out exactly as it was passed in: the outer spaces and the double space
            // of the first row are kept.
            EXPECT_EQ(writes[0].json()["full_name"], c.appleName);
            EXPECT_TRUE(writes[0].json().contains("updated_at"));
            EXPECT_TRUE(writes[0].rawQuery.contains("id=eq." + upperId));
        }
    }
}

TEST_F(OAuthSignInTest, FailuresOfTheAppleFlowAreReportedOrSwallowedAsDesigned)
{
    backend.on("POST", tokenPath, ScriptedReply::json(400, {{"error", "invalid_grant"}, {"error_description", "bad token"}}));
    EXPECT_TRUE(errorOf<BackendError>(oauth.signInWithApple(QStringLiteral("t"), std::nullopt, QStringLiteral("Ada"))));
    EXPECT_FALSE(service.isAuthenticated());
    EXPECT_TRUE(backend.requestsTo("GET", "/rest/v1/profiles").isEmpty());

    signIn();
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(500, {{"message", "down"}}));
    // Called directly, for a signed-in user. The read fails, so it is unknown whether a name is
    // stored; the error is swallowed and nothing is written, since a write could replace an
    // existing name.
    runTask(oauth.adoptAppleProvidedName(QStringLiteral("Ada")));
    EXPECT_TRUE(backend.requestsTo("PATCH", "/rest/v1/profiles").isEmpty());
}

TEST_F(OAuthSignInTest, NoTokenCodeOrNonceReachesTheLog)
{
    LogCapture log;
    runTask(oauth.signInWithGoogle());
    scriptGoodExchange();
    // Puts one secret in the query and another in the fragment, as both parts could end up in a
    // logged address.
    runTask(oauth.handleOAuthCallback(url("quorvel://auth/callback?code=code-secret-9#access_token=frag-secret")));
    backend.on("POST", tokenPath, ScriptedReply::json(200, sessionJson(clock.now().toSecsSinceEpoch() + 3600)));
    runTask(oauth.signInWithApple(QStringLiteral("id-token-secret"), QStringLiteral("nonce-secret"), std::nullopt));

    // Without a single line the loop below would pass without checking anything.
    ASSERT_FALSE(log.lines().isEmpty());
    for (const QString &line : log.lines())
        for (const char *secret : {"access-secret", "refresh-secret", "provider-secret", "code-secret", "frag-secret",
                                   "id-token-secret", "nonce-secret", "anon-key"})
            EXPECT_FALSE(line.contains(QString::fromUtf8(secret))) << line.toStdString();
    // The debug text is held by the service apart from the log, so it gets a check of its own.
    EXPECT_FALSE(service.lastDebugLog().contains(QStringLiteral("secret")));
}

} // namespace
} // namespace quorvel::test
