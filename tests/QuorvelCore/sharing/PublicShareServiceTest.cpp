/*
 * Checks how PublicShareService finds, creates and revokes a public link for a note. Looking up a
 * link is a GET on the shares table, while creating and revoking are POSTs to one function that
 * tells them apart by an action field. Tests script the reply first, run the call, then check the
 * link or error and, where it matters, the request. Expiry is judged against the fixture's clock,
 * so the rows are written as offsets from it.
 */
#include "PlanningGatewayFixture.h"

#include "sharing/PublicShareService.h"
#include "support/DateCoding.h"

namespace quorvel::test {
namespace {

using Row = nlohmann::ordered_json;

// Given in upper case, while the requests are expected to carry it in lower case, the opposite of
// what CollaborationService sends.
const QUuid note(QStringLiteral("ABCDEF12-3456-4789-8ABC-DEF012345678"));
const QByteArray sharesPath = "/rest/v1/public_entry_shares";
const QByteArray functionPath = "/functions/v1/create-entry-share";

class PublicShareServiceTest : public PlanningGatewayTest
{
protected:
    // Formats a moment relative to the fixture's clock. It has to match the format the service
    // writes into its query, because at(0) is compared with that text directly.
    std::string at(qint64 secondsFromNow) const
    {
        return DateCoding::formatInternetDateTimeWithFraction(clock.now().addSecs(secondsFromNow)).toStdString();
    }

    void answerRows(Row rows) { backend.on("GET", sharesPath, ScriptedReply::json(200, std::move(rows))); }

    // The prefix ends in a slash and the token is put straight after it, so tok_123 gives a path
    // of /share/tok_123.
    PublicShareService shares{service, QStringLiteral("https://read.example.org/share/")};
};

TEST_F(PublicShareServiceTest, SignedOutEveryCallFailsWithoutARequest)
{
    // Look-up, creation and revocation run through the same checks, so a signed-out user gets one
    // error kind and sentence whichever is called, and no request goes out.
    for (int call = 0; call < 3; ++call) {
        std::optional<ShareError> error;
        if (call == 0)
            error = errorOf<ShareError>(shares.currentShare(note));
        else if (call == 1)
            error = errorOf<ShareError>(shares.createShare(note));
        else
            error = errorOf<ShareError>(shares.revokeShare(note));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), ShareErrorKind::notAuthenticated);
        EXPECT_EQ(error->sentence(), u"Please sign in to share this entry.");
    }
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(PublicShareServiceTest, CurrentShareAsksForTheNewestLiveLinkByLowerCaseNoteId)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    answerRows(Row::array({Row{{"token", "tok_123"}, {"expires_at", at(3600)}, {"revoked_at", nullptr}}}));
    const auto link = runTask(shares.currentShare(note));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->url, QUrl(QStringLiteral("https://read.example.org/share/tok_123")));
    EXPECT_EQ(link->url.path(), u"/share/tok_123");
    EXPECT_EQ(link->expiresAt, clock.now().addSecs(3600));
    // Rows are sorted by expiry, latest first, and cut to one, so the link that lasts longest is
    // chosen. Revoked and expired rows are already filtered out by the query.
    EXPECT_EQ(query(onlyRequest()),
              QStringLiteral("select=token,expires_at,revoked_at&entry_id=eq.abcdef12-3456-4789-8abc-def012345678"
                             "&revoked_at=is.null&expires_at=gt.")
                  + QString::fromStdString(at(0)) + QStringLiteral("&order=expires_at.desc&limit=1"));
}

TEST_F(PublicShareServiceTest, WithoutAConfiguredPrefixALiveRowIsNoLink)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    // Uses the same gateway as the fixture's service and differs just in its prefix. The row is
    // live, but no address can be built from it, so the answer is no link rather than an error.
    PublicShareService unconfigured{service, QString()};
    answerRows(Row::array({Row{{"token", "tok_123"}, {"expires_at", at(3600)}, {"revoked_at", nullptr}}}));
    EXPECT_FALSE(runTask(unconfigured.currentShare(note)));
}

TEST_F(PublicShareServiceTest, ACreatedLinkThatIsNotAnAbsoluteAddressIsMalformed)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    // The reply has status 200 and a token, but "share/abc" has no scheme or host. The service
    // must reject it and not complete it with its own prefix.
    backend.on("POST", functionPath, ScriptedReply::json(200, Row{{"url", "share/abc"}, {"token", "abc"}}));
    const auto error = errorOf<ShareError>(shares.createShare(note));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->sentence(), PublicShareService::malformedLinkMessage);
}

struct StatusCase
{
    // Becomes part of the generated test name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    // Seconds from the fixture's clock; zero means the link expires at this very moment.
    qint64 expiresIn;
    bool revoked;
    bool linked;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base, as the fixture already derives from it.
class ShareStatusBoundaryTest : public PublicShareServiceTest, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(ShareStatusBoundaryTest, OnlyALinkExpiringAfterNowIsLive)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    const StatusCase &c = GetParam();
    // For a link that is not revoked the revoked_at key is left out altogether, so decoding must
    // treat a missing key like a null.
    Row row{{"token", "t"}, {"expires_at", at(c.expiresIn)}};
    if (c.revoked)
        row["revoked_at"] = at(-10);
    // The scripted backend returns this row whatever the query filters say. An expired or revoked
    // row therefore reaches the service, which has to check it again itself.
    answerRows(Row::array({row}));
    EXPECT_EQ(runTask(shares.currentShare(note)).has_value(), c.linked);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShareStatusBoundaryTest,
                         ::testing::Values(StatusCase{"expiresNow", 0, false, false},
                                           StatusCase{"oneSecondLater", 1, false, true},
                                           StatusCase{"expiredLongAgo", -86400, false, false},
                                           StatusCase{"revoked", 3600, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PublicShareServiceTest, StatusRuleAtTheBoundary)
{
    const QDateTime now = clock.now();
    using S = PublicShareService::ShareStatus;
    // The rule takes the current time as an argument, so the boundary can be tested exactly:
    // expiry equal to now is expired, and one second later is active. The third link still has a
    // second to run, yet its revocation decides.
    EXPECT_EQ(PublicShareService::shareStatus({QStringLiteral("t"), now, std::nullopt}, now), S::expired);
    EXPECT_EQ(PublicShareService::shareStatus({QStringLiteral("t"), now.addSecs(1), std::nullopt}, now), S::active);
    EXPECT_EQ(PublicShareService::shareStatus({QStringLiteral("t"), now.addSecs(1), now}, now), S::revoked);
}

TEST_F(PublicShareServiceTest, NoRowsBadTokensAndBadRows)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    answerRows(Row::array());
    EXPECT_FALSE(runTask(shares.currentShare(note)));
    // Placed after the prefix, most of these would alter the path, query or fragment of the
    // address. The service answers with no link instead of an error.
    for (const char *token : {"has space", "a/../../admin", "t?next=evil", "t#x", ".."}) {
        answerRows(Row::array({Row{{"token", token}, {"expires_at", at(60)}}}));
        EXPECT_FALSE(runTask(shares.currentShare(note))) << token;
    }
    // An unusable token means no link, but a row without an expiry is an error: whether the link
    // is live cannot be decided.
    answerRows(Row::array({Row{{"token", "t"}, {"expires_at", nullptr}}}));
    const auto error = errorOf<ShareError>(shares.currentShare(note));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ShareErrorKind::failed);
    backend.on("GET", sharesPath, ScriptedReply::json(500, Row{{"message", "database down"}}));
    EXPECT_TRUE(errorOf<ShareError>(shares.currentShare(note)));
}

TEST_F(PublicShareServiceTest, CreateSendsTheActionAndReadsUrlAndExpiry)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("POST", functionPath,
               ScriptedReply::json(200, Row{{"url", "https://read.example.org/share/abc"},
                                            {"token", "abc"},
                                            {"expires_at", "2025-03-01T10:15:30.250Z"}}));
    const auto link = runTask(shares.createShare(note));
    EXPECT_EQ(link.url, QUrl(QStringLiteral("https://read.example.org/share/abc")));
    EXPECT_EQ(link.expiresAt, QDateTime(QDate(2025, 3, 1), QTime(10, 15, 30, 250), Qt::UTC));
    // Read before the loop below, while one request is all that has been recorded.
    EXPECT_EQ(onlyRequest().json().dump(), R"({"action":"create","entry_id":"abcdef12-3456-4789-8abc-def012345678"})");

    struct ExpiryCase
    {
        // Held as JSON and not as text, so that a case can also pass null.
        Row expires;
        std::optional<QDateTime> expected;
    };
    // Creation is lenient about the expiry: a time without a fraction is read, and unreadable text
    // or null gives a link with no expiry. A look-up fails on a null expiry instead.
    for (const ExpiryCase &c : {ExpiryCase{"2025-03-01T10:15:30Z", QDateTime(QDate(2025, 3, 1), QTime(10, 15, 30), Qt::UTC)},
                                ExpiryCase{"next tuesday", std::nullopt}, ExpiryCase{nullptr, std::nullopt}}) {
        backend.on("POST", functionPath,
                   ScriptedReply::json(200, Row{{"url", "https://read.example.org/share/abc"}, {"token", "abc"},
                                                {"expires_at", c.expires}}));
        EXPECT_EQ(runTask(shares.createShare(note)).expiresAt, c.expected);
    }

    // An empty url is malformed even though the status is 200 and a token came along.
    backend.on("POST", functionPath, ScriptedReply::json(200, Row{{"url", ""}, {"token", "abc"}}));
    const auto malformed = errorOf<ShareError>(shares.createShare(note));
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->sentence(), u"The share link came back malformed.");

    backend.on("POST", functionPath, ScriptedReply::json(500, Row{{"error", "nope"}}));
    EXPECT_EQ(errorOf<ShareError>(shares.createShare(note))->kind(), ShareErrorKind::failed);
}

TEST_F(PublicShareServiceTest, RevokeNeedsTheBackendToSayRevoked)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("POST", functionPath, ScriptedReply::json(200, Row{{"revoked", true}}));
    runTask(shares.revokeShare(note));
    EXPECT_EQ(onlyRequest().json().dump(), R"({"action":"revoke","entry_id":"abcdef12-3456-4789-8abc-def012345678"})");

    // A 200 status alone does not prove the link is gone. With revoked set to false the call must
    // fail, or the user would believe a live link was withdrawn.
    backend.on("POST", functionPath, ScriptedReply::json(200, Row{{"revoked", false}}));
    const auto refused = errorOf<ShareError>(shares.revokeShare(note));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->sentence(), PublicShareService::revokeRefusedMessage);

    // With the revoked key missing the reply cannot be decoded, which ends as a general failure.
    // Its sentence must still not be empty, so there is something to show.
    backend.on("POST", functionPath, ScriptedReply::json(200, Row::object()));
    const auto undecodable = errorOf<ShareError>(shares.revokeShare(note));
    ASSERT_TRUE(undecodable);
    EXPECT_EQ(undecodable->kind(), ShareErrorKind::failed);
    EXPECT_FALSE(undecodable->sentence().isEmpty());
}

} // namespace
} // namespace quorvel::test
