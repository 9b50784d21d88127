/*
 * Covers connector tokens from creation to revocation, plus the text that describes their project
 * scope. Creation makes a random token, sends only its digest with the label and limits, and hands
 * the plain token back to the caller once. Listing filters the returned rows in the client, and
 * revoking updates a row in place. Apart from the digest and scope text tests, each one checks the
 * recorded requests, and those that expect a request sign in first.
 */
#include "SignedInGatewayFixture.h"

#include "account/ConnectorTokenGateway.h"

#include <QtCore/QRegularExpression>

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// The last digit is written in upper case on purpose: the tests expect lower case in the insert
// body and upper case in the revoke query.
const QUuid projectA(QStringLiteral("{aaaaaaaa-0000-4000-8000-00000000000A}"));
const QUuid projectB(QStringLiteral("{bbbbbbbb-0000-4000-8000-00000000000B}"));
const QUuid projectC(QStringLiteral("{cccccccc-0000-4000-8000-00000000000C}"));

// A null revokedAt makes an active token, and any instant text makes a revoked one.
Json tokenRow(const std::string &label, Json revokedAt = nullptr)
{
    return {{"id", "11111111-0000-4000-8000-000000000001"}, {"user_id", "x"}, {"token_hash", "h"}, {"label", label},
            {"scopes", Json::array({"read"})}, {"last_used_at", nullptr}, {"revoked_at", revokedAt},
            {"created_at", "2026-01-05T08:00:00.5+00:00"}, {"project_ids", nullptr}};
}

class ConnectorTokenGatewayTest : public SignedInGatewayTest
{
protected:
    ConnectorTokenGateway tokens{service};
};

TEST_F(ConnectorTokenGatewayTest, CreatedTokenIsPrefixedUrlSafeAndOnlyItsDigestIsSent)
{
    signIn();
    backend.on("POST", "/rest/v1/mcp_tokens", ScriptedReply::json(201, tokenRow("Claude")));
    LogCapture log;
    // projectA is given twice and must reach the server once, in first-seen order.
    const CreatedMCPToken created = runTask(tokens.createMCPToken(QStringLiteral("Claude"), std::nullopt, QList<QUuid>{projectA, projectB, projectA}));

    // 32 random bytes are 256 bits, and at 6 bits a character they need 43 characters without
    // padding.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^qvmcp_[A-Za-z0-9_-]{43}$")).match(created.token).hasMatch()) << created.token.toStdString();
    EXPECT_EQ(created.record.label, QStringLiteral("Claude"));
    const QList<RecordedRequest> inserts = backend.requestsTo("POST", "/rest/v1/mcp_tokens");
    ASSERT_EQ(inserts.size(), 1);
    EXPECT_EQ(inserts[0].rawQuery, "select=*");
    EXPECT_EQ(inserts[0].header("Accept"), "application/vnd.pgrst.object+json");
    const Json body = inserts[0].json();
    // The scopes were nullopt, so the body has no scopes key at all instead of a null.
    EXPECT_EQ(body, Json({{"user_id", lowerId.toStdString()},
                          {"token_hash", ConnectorTokenGateway::tokenHash(created.token).toStdString()},
                          {"label", "Claude"},
                          {"project_ids", {"aaaaaaaa-0000-4000-8000-00000000000a", "bbbbbbbb-0000-4000-8000-00000000000b"}}}));
    // The plain token may exist only in the returned value, so both the request body and every log
    // line are searched for it.
    EXPECT_FALSE(inserts[0].body.contains(created.token.toUtf8()));
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(created.token)) << line.toStdString();

    // Without clearing, value(0) below would still be the first token's request.
    backend.clearRequests();
    runTask(tokens.createMCPToken(QStringLiteral("Script"), QStringList{QStringLiteral("read")}, QList<QUuid>{}));
    // The token is random and its result is not kept here, so the digest is copied from the
    // request itself. The comparison is about the other keys: scopes are now sent, and an empty
    // project list is left out.
    EXPECT_EQ(backend.requestsTo("POST", "/rest/v1/mcp_tokens").value(0).json(),
              Json({{"user_id", lowerId.toStdString()},
                    {"token_hash", backend.requestsTo("POST", "/rest/v1/mcp_tokens").value(0).json()["token_hash"]},
                    {"label", "Script"},
                    {"scopes", {"read"}}}));
}

TEST_F(ConnectorTokenGatewayTest, DigestIsLowerHexSha256OfTheWholeToken)
{
    EXPECT_EQ(ConnectorTokenGateway::tokenHash(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // Three bytes of 0xfb split into the 6-bit values 62, 63, 47 and 59, which ordinary Base64
    // writes as "+/v7". This input therefore fails unless the URL-safe alphabet is used.
    const QString token = ConnectorTokenGateway::tokenText(QByteArray(32, '\xfb'));
    // 6 characters of prefix plus 43 for the 32 bytes. A padding sign would make it 50.
    EXPECT_EQ(token.size(), 49);
    EXPECT_FALSE(token.contains(u'=') || token.contains(u'+') || token.contains(u'/'));
    // mid(6) cuts off the prefix. The digests must differ because the prefix is part of the hashed
    // text.
    EXPECT_NE(ConnectorTokenGateway::tokenHash(token), ConnectorTokenGateway::tokenHash(token.mid(6)));
}

TEST_F(ConnectorTokenGatewayTest, CreationFailuresComeBeforeAnyRequest)
{
    EXPECT_EQ(errorOf<MCPTokenError>(tokens.createMCPToken(QStringLiteral("x")))->sentence(),
              QStringLiteral("You must be signed in to manage MCP tokens."));
    signIn();
    // Replaces the random source with one that fails. Its status has to reach the error sentence
    // unchanged, here as -25.
    ConnectorTokenGateway failing(service, [](QByteArray &) { return qint32(-25); });
    const auto error = errorOf<MCPTokenError>(failing.createMCPToken(QStringLiteral("x")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), MCPTokenErrorKind::randomGenerationFailed);
    EXPECT_EQ(error->sentence(), QStringLiteral("Could not generate a secure random token (status: -25)."));
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(ConnectorTokenGatewayTest, ListingHidesTheShareHelperTokenAndRevokedOnes)
{
    // Signed out, listing gives an empty result and throws nothing, unlike creation.
    EXPECT_TRUE(runTask(tokens.fetchMCPTokens()).isEmpty());
    EXPECT_TRUE(backend.requests().isEmpty());
    signIn();
    // The label match is exact: "Share Extension (iOS)" is hidden, while the lower-case variant is
    // an ordinary token. The fourth row is both hidden and revoked, and must stay out even when
    // revoked tokens are asked for.
    backend.on("GET", "/rest/v1/mcp_tokens",
               ScriptedReply::json(200, Json::array({tokenRow("Share Extension (iOS)"), tokenRow("share extension (ios)"),
                                                     tokenRow("old", "2026-01-05T08:59:59Z"), tokenRow("Share Extension (iOS)", "2026-01-01T00:00:00Z")})));
    const QList<MCPTokenRecord> active = runTask(tokens.fetchMCPTokens(false));
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active[0].label, QStringLiteral("share extension (ios)"));
    EXPECT_FALSE(active[0].lastUsedAt || active[0].revokedAt || active[0].projectIds);
    const QList<MCPTokenRecord> all = runTask(tokens.fetchMCPTokens(true));
    // Only the revoked "old" row is added, after the active one, so the order of the reply is
    // kept.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].label, QStringLiteral("old"));
    // The query limits rows by user and sorts them, but says nothing about labels or revocation,
    // so those filters run after the reply.
    EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/mcp_tokens").value(0).rawQuery, "select=*&user_id=eq." + lowerId + "&order=created_at.desc");
}

TEST_F(ConnectorTokenGatewayTest, RevokeWritesTheInstantTextAndKeepsTheRow)
{
    signIn();
    backend.on("PATCH", "/rest/v1/mcp_tokens", ScriptedReply{204, {}});
    runTask(tokens.revokeMCPToken(projectC));
    const RecordedRequest revoke = backend.requestsTo("PATCH", "/rest/v1/mcp_tokens").value(0);
    EXPECT_EQ(revoke.rawQuery, "id=eq.CCCCCCCC-0000-4000-8000-00000000000C");
    // The instant is written in UTC with whole seconds. The request is a PATCH, so the row stays
    // and can still be listed as revoked.
    EXPECT_EQ(revoke.body, R"({"revoked_at":"2026-01-05T09:00:00Z"})");
}

TEST_F(ConnectorTokenGatewayTest, ProjectScopeSummaryNamesKnownProjectsAndCountsDeletedOnes)
{
    MCPTokenRecord record;
    // A record without a project list is not limited to projects, so there is nothing to
    // summarise.
    EXPECT_FALSE(record.projectScopeSummary({}));
    record.projectIds = QList<QUuid>{projectA, projectB, projectC};
    // Three ids with one known name leave 3 - 1 = 2 counted as deleted.
    EXPECT_EQ(record.projectScopeSummary({{projectA, QStringLiteral("Alpha")}}), QStringLiteral("Only: Alpha (+2 deleted)"));
    // The names are passed as Alpha, Gamma, Beta, so the order of the result does not follow the
    // order of the argument.
    EXPECT_EQ(record.projectScopeSummary({{projectA, QStringLiteral("Alpha")}, {projectC, QStringLiteral("Gamma")}, {projectB, QStringLiteral("Beta")}}),
              QStringLiteral("Only: Alpha, Beta, Gamma"));
    EXPECT_EQ(record.projectScopeSummary({}), QStringLiteral("No access: its projects were deleted"));
    record.projectIds = QList<QUuid>{projectA};
    EXPECT_EQ(record.projectScopeSummary({}), QStringLiteral("No access: its project was deleted"));
    // An empty list is not the same as no list: it still limits the token, and to nothing, so it
    // reads as no access.
    record.projectIds = QList<QUuid>{};
    EXPECT_TRUE(record.isProjectScoped());
    EXPECT_EQ(record.projectScopeSummary({}), QStringLiteral("No access: its projects were deleted"));
}

} // namespace
} // namespace quorvel::test
