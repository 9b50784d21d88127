/*
 * Runs FeedbackService against a scripted backend, from the sign-in check through the token
 * request to the report itself. A submit gets a token on the auth path, keeps it for the current
 * user and posts the report with it in the x-portal-token header. Replies scripted for one path
 * are used in order and the last goes on answering, so the order of the on calls decides what a
 * submit meets. Request counts on the two paths then show whether a token was reused or renewed.
 */
#include "feedback/FeedbackService.h"

#include "SignedInGatewayFixture.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

class FeedbackServiceTest : public SignedInGatewayTest
{
protected:
    static inline const QByteArray authPath = "/functions/v1/feedback-auth";
    static inline const QByteArray submitPath = "/functions/v1/feedback-submit";

    void tokenIs(const char *token) { backend.on("POST", authPath, ScriptedReply::json(200, {{"token", token}})); }
    QList<RecordedRequest> submissions() const { return backend.requestsTo("POST", submitPath); }

    // Built on the base fixture's service, which exists before this member and outlives it.
    FeedbackService feedback{service};
};

TEST_F(FeedbackServiceTest, SignedOutFailsWithoutAskingTheBackend)
{
    try {
        runTask(feedback.submit(FeedbackService::Kind::idea, u"t"_s, u"b"_s));
        FAIL() << "sent while signed out";
    } catch (const FeedbackError &error) {
        EXPECT_EQ(error.kind(), FeedbackErrorKind::notSignedIn);
        EXPECT_EQ(error.sentence(), u"Sign in to send feedback."_s);
    }
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(FeedbackServiceTest, TheTokenIsAskedOncePerUserAndSentWithEachReport)
{
    signIn();
    tokenIs("portal-1");
    backend.on("POST", submitPath, ScriptedReply::json(200, {{"id", "f1"}}));
    EXPECT_TRUE(runTask(feedback.submit(FeedbackService::Kind::issue, u"Crash"_s, u"On start"_s)));
    // A reply with duplicate set makes submit return false, while the plain reply above gave true.
    // This one answers both submits that follow.
    backend.on("POST", submitPath, ScriptedReply::json(200, {{"id", "f2"}, {"duplicate", true}}));
    EXPECT_FALSE(runTask(feedback.submit(FeedbackService::Kind::idea, u"Dark"_s, u"Mode"_s)));
    EXPECT_FALSE(runTask(feedback.submit(FeedbackService::Kind::idea, u"Light"_s, u"Mode"_s)));

    EXPECT_EQ(backend.requestsTo("POST", authPath).size(), 1);
    EXPECT_EQ(backend.requestsTo("POST", authPath).first().json(), Json::object());
    ASSERT_EQ(submissions().size(), 3);
    EXPECT_EQ(submissions()[0].header("x-portal-token"), "portal-1");
    // The kept token is sent with every later report: handing it out keeps it.
    EXPECT_EQ(submissions()[2].header("x-portal-token"), "portal-1");
    EXPECT_EQ(submissions()[0].json(), (Json{{"kind", "issue"}, {"title", "Crash"}, {"body", "On start"}}));
    EXPECT_EQ(FeedbackService::title(FeedbackService::Kind::issue), u"Problem"_s);

    // Another user: a new token, the first user's never sent.
    service.publishSignedIn(BackendUser{.id = u"9a5a1c9e-0000-4000-8000-0000000000cd"_s});
    tokenIs("portal-2");
    EXPECT_FALSE(runTask(feedback.submit(FeedbackService::Kind::idea, u"x"_s, u"y"_s)));
    EXPECT_EQ(backend.requestsTo("POST", authPath).size(), 2);
    EXPECT_EQ(submissions().last().header("x-portal-token"), "portal-2");
}

TEST_F(FeedbackServiceTest, ARefusedTokenIsRenewedOnceAndAnyOtherFailureIsNotSentAgain)
{
    signIn();
    // The renewal gets the same text, so the count of auth requests, not the token value, proves
    // that a second token was fetched.
    tokenIs("old");
    backend.on("POST", submitPath, ScriptedReply::json(401, {{"error", "expired"}}));
    backend.on("POST", submitPath, ScriptedReply::json(200, Json::object()));
    EXPECT_TRUE(runTask(feedback.submit(FeedbackService::Kind::idea, u"t"_s, u"b"_s)));
    ASSERT_EQ(submissions().size(), 2);
    EXPECT_EQ(backend.requestsTo("POST", authPath).size(), 2);

    // A second refusal reaches the caller.
    backend.clearRequests();
    // The 403 answers the first post and the one after the renewal, so two posts go out before
    // BackendError is thrown.
    backend.on("POST", submitPath, ScriptedReply::json(403, {{"error", "no"}}));
    EXPECT_THROW(runTask(feedback.submit(FeedbackService::Kind::idea, u"t"_s, u"b"_s)), BackendError);
    EXPECT_EQ(submissions().size(), 2);

    // A server error may have stored the report: it is not posted twice.
    backend.clearRequests();
    backend.on("POST", submitPath, ScriptedReply::json(502, {{"error", "gateway"}}));
    EXPECT_THROW(runTask(feedback.submit(FeedbackService::Kind::idea, u"t"_s, u"b"_s)), BackendError);
    EXPECT_EQ(submissions().size(), 1);
}

TEST_F(FeedbackServiceTest, AnEmptyTokenMeansNotSignedIn)
{
    signIn();
    tokenIs("");
    EXPECT_THROW(runTask(feedback.submit(FeedbackService::Kind::idea, u"t"_s, u"b"_s)), FeedbackError);
    EXPECT_TRUE(submissions().isEmpty());
    // An empty token must not be kept, or a later submit could post with it.
    EXPECT_FALSE(feedback.cachedToken());
}

} // namespace
} // namespace quorvel::test
