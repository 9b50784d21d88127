/*
 * Runs GoogleAccessTokens against a local HTTP double and a manual clock, so expiry and renewal
 * follow set numbers and not real time. The rig sends each Google address to the double, with the
 * host kept as the first part of the path. A test scripts the replies and seeds the cache first,
 * then asks for a token or makes an authorized GET, and last counts the requests the double
 * recorded. Cached tokens live in the rig's token object, so cases that change them build their
 * own rig.
 */
#include "integrations/GoogleAccessTokens.h"

#include "ManualClock.h"
#include "TaskRunner.h"
#include "backend/BackendDouble.h"

#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace quorvel::test {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Google's addresses sent to the double as "/<host><path>".
struct GoogleTokensRig
{
    // The order of these members matters: tokens holds pointers to network and clock and is
    // declared after them, so it is destroyed before them.
    BackendDouble google;
    ManualClock clock;
    QNetworkAccessManager network;
    std::shared_ptr<GoogleAccessTokens> tokens;
    GoogleClient client{u"id.apps.googleusercontent.com"_s, u"secret"_s};

    GoogleTokensRig()
    {
        const QUrl base = google.url();
        tokens = std::make_shared<GoogleAccessTokens>(GoogleHTTP{&network, &clock, [base](const QUrl &url) {
                                                                     QUrl routed = base;
                                                                     routed.setPath(u"/"_s + url.host() + url.path());
                                                                     routed.setQuery(url.query());
                                                                     return routed;
                                                                 }});
    }

    std::optional<QString> token(bool force = false)
    {
        return runTask(tokens->accessToken(u"ann@example.com"_s, u"refresh-1"_s, client, force));
    }
    // Counts requests that reached the double, so a renewal that was refused counts too.
    qsizetype renewals() const { return google.requestsTo("POST", "/oauth2.googleapis.com/token").size(); }
};

const QByteArray googleTokenPath = "/oauth2.googleapis.com/token";

TEST(GoogleAccessTokensTest, KeepsATokenUntilItsLastMinute)
{
    // The first two rows sit on either side of the sixty-second margin: 61 seconds left still
    // serves "old", 59 seconds renews. The third has plenty of time left and renews only because
    // it is forced.
    const struct
    {
        std::chrono::seconds left;
        bool force;
        bool renews;
    } cases[] = {{61s, false, false}, {59s, false, true}, {3000s, true, true}};
    for (const auto &c : cases) {
        GoogleTokensRig rig;
        rig.google.on("POST", googleTokenPath, ScriptedReply::json(200, {{"access_token", "new"}, {"expires_in", 120}}));
        rig.tokens->remember(u"ann@example.com"_s, u"old"_s, rig.clock.now().addSecs(c.left.count()));
        EXPECT_EQ(rig.token(c.force), c.renews ? u"new"_s : u"old"_s) << c.left.count();
        EXPECT_EQ(rig.renewals(), c.renews ? 1 : 0);
    }
}

TEST(GoogleAccessTokensTest, RenewsWithTheRefreshTokenAndDefaultsToAnHour)
{
    GoogleTokensRig rig;
    // The reply has no expires_in, which is what makes the 3600 seconds below the default. Its own
    // refresh_token is there to show that it doesn't disturb the result.
    rig.google.on("POST", googleTokenPath, ScriptedReply::json(200, {{"access_token", "fresh"}, {"refresh_token", "other"}}));
    EXPECT_EQ(rig.token(), u"fresh"_s);
    const RecordedRequest request = rig.google.requestsTo("POST", googleTokenPath).value(0);
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    const QUrlQuery form(QString::fromUtf8(request.body));
    EXPECT_EQ(form.queryItemValue(u"grant_type"_s), u"refresh_token"_s);
    EXPECT_EQ(form.queryItemValue(u"refresh_token"_s), u"refresh-1"_s);
    EXPECT_EQ(form.queryItemValue(u"client_id"_s), rig.client.clientId);
    EXPECT_TRUE(request.header("Cookie").isEmpty());
    const auto cached = rig.tokens->cached(u"ann@example.com"_s);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->first, u"fresh"_s);
    // An exact comparison works because the clock moves only when a test advances it.
    EXPECT_EQ(rig.clock.now().secsTo(cached->second), 3600);
    // The cached token now serves without a request.
    EXPECT_EQ(rig.token(), u"fresh"_s);
    EXPECT_EQ(rig.renewals(), 1);
}

TEST(GoogleAccessTokensTest, AFailedRenewalLeavesTheCacheAlone)
{
    GoogleTokensRig rig;
    // Ten seconds ahead is not past yet, but it is within the last minute, so both calls below try
    // to renew while the entry is still in the cache.
    const QDateTime expired = rig.clock.now().addSecs(10);
    rig.tokens->remember(u"ann@example.com"_s, u"stale"_s, expired);
    rig.google.on("POST", googleTokenPath, ScriptedReply::json(400, {{"error", "invalid_grant"}}));
    EXPECT_EQ(rig.token(), std::nullopt);
    // A 200 without an access_token has to count as a failure, just like the 400 above.
    rig.google.on("POST", googleTokenPath, ScriptedReply::json(200, {{"no_token", true}}));
    EXPECT_EQ(rig.token(), std::nullopt);
    EXPECT_EQ(rig.renewals(), 2);
    // Both token and expiry are compared, so a failed renewal may not touch either one.
    EXPECT_EQ(rig.tokens->cached(u"ann@example.com"_s), qMakePair(u"stale"_s, expired));

    // Nothing listens on the port a stopped server had.
    GoogleTokensRig unreachable;
    const QUrl closed = [] {
        BackendDouble gone;
        return gone.url();
    }();
    // The route ignores the address it is given, so any request goes to the closed port. The
    // second rig only lends its network and clock.
    GoogleAccessTokens offline(GoogleHTTP{&unreachable.network, &unreachable.clock, [closed](const QUrl &) { return closed; }});
    EXPECT_EQ(runTask(offline.accessToken(u"ann@example.com"_s, u"r"_s, unreachable.client, false)), std::nullopt);
    EXPECT_EQ(offline.cached(u"ann@example.com"_s), std::nullopt);
}

TEST(GoogleAccessTokensTest, AuthorizedGetReadsOnlyAllowedAddressesOfConnectedAccounts)
{
    // One rig serves all rows: the token has 3000 seconds left, so no row needs a renewal and an
    // allowed row makes exactly one request, the GET.
    GoogleTokensRig rig;
    rig.tokens->remember(u"ann@example.com"_s, u"tok"_s, rig.clock.now().addSecs(3000));
    rig.google.on("GET", "/gmail.googleapis.com/gmail/v1/users/me/messages", ScriptedReply::json(200, {{"ok", true}}));
    rig.google.on("GET", "/www.googleapis.com/calendar/v3/users/me/calendarList", ScriptedReply::json(200, {{"ok", 1}}));
    const auto get = GoogleAccessTokens::authorizedGet({{u"ann@example.com"_s, u"refresh-1"_s}}, rig.client, rig.tokens);
    // The refused rows cover, in order, plain http, a foreign host, another user in the path, an
    // API outside the allowed ones, an e-mail that differs only in letter case, and an account
    // that isn't connected.
    const struct
    {
        const char *url;
        const char *email;
        int status;
    } cases[] = {
        {"https://gmail.googleapis.com/gmail/v1/users/me/messages", "ann@example.com", 200},
        {"https://www.googleapis.com/calendar/v3/users/me/calendarList", "ann@example.com", 200},
        {"http://gmail.googleapis.com/gmail/v1/users/me/messages", "ann@example.com", 403},
        {"https://evil.example.com/gmail/v1/users/me/messages", "ann@example.com", 403},
        {"https://gmail.googleapis.com/gmail/v1/users/other/messages", "ann@example.com", 403},
        {"https://www.googleapis.com/drive/v3/files", "ann@example.com", 403},
        {"https://gmail.googleapis.com/gmail/v1/users/me/messages", "Ann@example.com", 403},
        {"https://gmail.googleapis.com/gmail/v1/users/me/messages", "bob@example.com", 403},
    };
    for (const auto &c : cases) {
        rig.google.clearRequests();
        const GoogleReadTools::Answer answer = runTask(get(QUrl(QString::fromLatin1(c.url)), QString::fromLatin1(c.email)));
        EXPECT_EQ(answer.status, c.status) << c.url << " " << c.email;
        // Zero requests shows that the 403 was made locally and that the token never left for a
        // refused address.
        EXPECT_EQ(rig.google.requests().size(), c.status == 200 ? 1 : 0) << c.url;
        if (c.status == 200)
            EXPECT_EQ(rig.google.requests().value(0).header("Authorization"), "Bearer tok");
        else
            EXPECT_TRUE(answer.body.isEmpty());
    }
}

TEST(GoogleAccessTokensTest, A401GetsOneForcedRenewal)
{
    const QByteArray messages = "/gmail.googleapis.com/gmail/v1/users/me/messages";
    const QUrl address(u"https://gmail.googleapis.com/gmail/v1/users/me/messages"_s);
    {
        GoogleTokensRig rig;
        // By the clock this token is good for 3000 seconds, so only the server's 401 can reveal
        // that it no longer works.
        rig.tokens->remember(u"ann@example.com"_s, u"revoked"_s, rig.clock.now().addSecs(3000));
        rig.google.on("POST", googleTokenPath, ScriptedReply::json(200, {{"access_token", "renewed"}}));
        // The answer depends on the token sent, so a 200 can only come from a second GET that
        // carries the renewed one.
        rig.google.on("GET", messages, [](const RecordedRequest &request) {
            return request.header("Authorization") == "Bearer renewed" ? ScriptedReply::json(200, {{"ok", true}})
                                                                        : ScriptedReply::json(401, {{"e", 1}});
        });
        const auto get = GoogleAccessTokens::authorizedGet({{u"ann@example.com"_s, u"r"_s}}, rig.client, rig.tokens);
        EXPECT_EQ(runTask(get(address, u"ann@example.com"_s)).status, 200);
        EXPECT_EQ(rig.renewals(), 1);
    }
    {
        GoogleTokensRig rig;
        rig.tokens->remember(u"ann@example.com"_s, u"revoked"_s, rig.clock.now().addSecs(3000));
        // The renewal succeeds but its token is refused as well. The second 401 is handed on with
        // its body, and the two GETs show there is no third try.
        rig.google.on("POST", googleTokenPath, ScriptedReply::json(200, {{"access_token", "still-bad"}}));
        rig.google.on("GET", messages, ScriptedReply::json(401, {{"error", "second"}}));
        const auto get = GoogleAccessTokens::authorizedGet({{u"ann@example.com"_s, u"r"_s}}, rig.client, rig.tokens);
        const GoogleReadTools::Answer answer = runTask(get(address, u"ann@example.com"_s));
        EXPECT_EQ(answer.status, 401);
        EXPECT_EQ(answer.body, R"({"error":"second"})");
        EXPECT_EQ(rig.google.requestsTo("GET", messages).size(), 2);
    }
    {
        // Nothing is cached, so a token must be fetched before the first GET. That fails, and the
        // caller gets a 401 with an empty body while no GET is sent.
        GoogleTokensRig rig;
        rig.google.on("POST", googleTokenPath, ScriptedReply::json(400, {{"error", "invalid_grant"}}));
        const auto get = GoogleAccessTokens::authorizedGet({{u"ann@example.com"_s, u"r"_s}}, rig.client, rig.tokens);
        const GoogleReadTools::Answer answer = runTask(get(address, u"ann@example.com"_s));
        EXPECT_EQ(answer.status, 401);
        EXPECT_TRUE(answer.body.isEmpty());
        EXPECT_EQ(rig.google.requestsTo("GET", messages).size(), 0);
    }
}

} // namespace
} // namespace quorvel::test
