/*
 * Checks how server functions are invoked: which body, type and headers go out, and how each
 * outcome comes back. Replies are scripted per path, and the tests compare the recorded request
 * with the reply or the BackendError. An answer from the function, a failure of the relay in front
 * of it and a name refused before sending must each give a different error kind.
 */
#include "BackendTestFixture.h"

#include "LogCapture.h"

#include "backend/FunctionsClient.h"

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

class BackendFunctionsTest : public BackendClientTest
{
};

TEST_F(BackendFunctionsTest, JsonAndRawBodiesGoWithTheirTypesAndExtraHeaders)
{
    backend.on("POST", "/functions/v1/transcribe-audio", ScriptedReply::json(200, {{"text", "hello"}}));
    // The ordered JSON type keeps keys as inserted, which lets the sent body be compared as exact
    // text below.
    FunctionInvocation json{.body = Json{{"audio_path", "u1/a.m4a"}, {"language", "en"}}, .headers = {{"x-request-id", "r-1"}}};
    const BackendResponse reply = runTask(client->functions().invoke(QStringLiteral("transcribe-audio"), json));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json()["text"], "hello");
    // Held by value, since the variable is assigned again after the second call.
    RecordedRequest sent = backend.requests().last();
    EXPECT_EQ(sent.body, R"({"audio_path":"u1/a.m4a","language":"en"})");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("x-request-id"), "r-1");
    EXPECT_EQ(sent.header("apikey"), testAnonKey.toUtf8());

    // Raw bytes keep the caller's type; the function's own status and body come back as they are.
    signIn("access-fn");
    backend.on("PUT", "/functions/v1/ingest_page", ScriptedReply{202, "queued", {{"Content-Type", "text/plain"}}});
    FunctionInvocation raw{.method = "PUT", .body = QByteArray("<p>page</p>"), .headers = {{"Content-Type", "text/html"}}};
    const BackendResponse accepted = runTask(client->functions().invoke(QStringLiteral("ingest_page"), raw));
    EXPECT_EQ(accepted.status, 202);
    EXPECT_EQ(accepted.body, "queued");
    sent = backend.requests().last();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.body, "<p>page</p>");
    EXPECT_EQ(sent.header("Content-Type"), "text/html");
    EXPECT_EQ(sent.header("Authorization"), "Bearer access-fn");

    // No body at all.
    backend.on("POST", "/functions/v1/ping", ScriptedReply{204, {}});
    runTask(client->functions().invoke(QStringLiteral("ping")));
    EXPECT_TRUE(backend.requests().last().body.isEmpty());
}

// Whatever form the body takes, a non-success status must keep the status and the bytes for the
// caller while the sentence stays the same.
TEST_F(BackendFunctionsTest, NonSuccessStatusRaisesFunctionsHttpErrorWithStatusAndBody)
{
    struct Case { const char *name; int status; QByteArray body; };
    const Case cases[] = {
        {"server error with json", 500, R"({"error":"model overloaded"})"},
        {"client error with text", 422, "missing field: audio_path"},
        {"html page", 404, "<html>Not found</html>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("POST", "/functions/v1/summarize", ScriptedReply{c.status, c.body, {{"Content-Type", "text/plain"}}});
        // Made anew for each case, so a message logged by an earlier one cannot satisfy the check.
        LogCapture log;
        const BackendError error = errorOf(client->functions().invoke(QStringLiteral("summarize"), {.body = Json::object()}));
        EXPECT_EQ(error.kind(), BackendErrorKind::functionsHttp);
        EXPECT_EQ(error.status(), c.status);
        EXPECT_EQ(error.body(), c.body);
        EXPECT_EQ(error.bodyText(), QString::fromUtf8(c.body));
        // A person reads the sentence; the status goes to the log.
        EXPECT_EQ(error.sentence(), QStringLiteral("The server couldn't complete the request.")) << error.what();
        EXPECT_TRUE(log.contains(QStringLiteral("server function summarize failed (status %1)").arg(c.status)));
        // An answer did arrive, so this is no transport failure, even for status 500.
        EXPECT_FALSE(error.isTransport());
    }

    // The x-relay-error header is what sets this reply apart: a 502 without it would be the
    // function's own failure, like the cases above.
    backend.on("POST", "/functions/v1/summarize",
               ScriptedReply{502, "relay down", {{"Content-Type", "text/plain"}, {"x-relay-error", "true"}}});
    const BackendError relay = errorOf(client->functions().invoke(QStringLiteral("summarize")));
    EXPECT_EQ(relay.kind(), BackendErrorKind::functionsRelay);
    EXPECT_EQ(relay.sentence(), QStringLiteral("The server couldn't be reached to complete the request."));
}

TEST_F(BackendFunctionsTest, NamesThatAreNotOnePlainSegmentAreRefused)
{
    // These cover an empty name, a path that climbs, a second segment, a space, a query string and
    // ".." in percent-encoded form, which a check for plain dots would miss.
    for (const QString &name : {QString(), QStringLiteral("../rest/v1/notes"), QStringLiteral("a/b"), QStringLiteral("sum marize"),
                                QStringLiteral("x?y=1"), QStringLiteral("%2e%2e")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(FunctionsClient::isValidName(name));
        // The refusal comes through the task like other errors, so callers need one way of
        // handling failures.
        EXPECT_EQ(errorOf(client->functions().invoke(name)).kind(), BackendErrorKind::invalidRequest);
    }
    EXPECT_TRUE(FunctionsClient::isValidName(QStringLiteral("generate-title_v2")));
    // No reply was scripted, and none is needed: each refusal must come before a request is made.
    EXPECT_TRUE(backend.requests().isEmpty());
}

} // namespace
} // namespace quorvel::test
