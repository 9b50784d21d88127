/*
 * Checks how SupabaseTeamDataStore turns team actions into backend requests and replies into
 * values or errors. Invites go through an edge function, the roster and most team actions through
 * database procedures, and pending invites and revoking through the app_invites table. Tests
 * script a reply for a method and path, run the store's task, then look at the result and at the
 * recorded requests. The store shares the fixture's service, so signing in or setting a profile
 * there shows up in the store's properties.
 */
#include "PlanningGatewayFixture.h"

#include "teams/SupabaseTeamDataStore.h"

namespace quorvel::test {
namespace {

using Row = nlohmann::ordered_json;

// Given in upper case because that is how the store is expected to send it, in the invite body and
// in the pending-invites filter, although server rows hold it in lower case.
const QUuid teamId(QStringLiteral("7EAB0C1D-2E3F-4A5B-8C6D-7E8F9A0B1C2D"));
const QByteArray invitePath = "/functions/v1/send-app-invite";

// Builds a complete, valid roster row with a null email. Tests change or erase one key in their
// own copy, so a failure can be traced to that key.
Row rosterRow(const char *userId, const char *role)
{
    return {{"team_id", "7eab0c1d-2e3f-4a5b-8c6d-7e8f9a0b1c2d"},
            {"team_name", "Ada's team"},
            {"owner_id", "2b5a1c9e-0000-4000-8000-0000000000cd"},
            {"user_id", userId},
            {"role", role},
            {"joined_at", "2026-11-02T08:30:00.123456+00:00"},
            {"display_name", "Ada Lovelace"},
            {"email", nullptr}};
}

class TeamDataStoreTest : public PlanningGatewayTest
{
protected:
    SupabaseTeamDataStore store{service};
};

// The order of steps matters: the signed-out checks come before the sign-in, and the name is
// checked once without a profile and once with it. Id and email follow the sign-in, but the name
// comes from the profile alone.
TEST_F(TeamDataStoreTest, PropertiesFollowTheSignedInUserAndProfile)
{
    EXPECT_FALSE(store.currentUserId());
    EXPECT_FALSE(store.currentUserEmail());
    EXPECT_FALSE(store.currentUserName());
    QUORVEL_SIGN_IN_OR_SKIP();
    EXPECT_EQ(store.currentUserId(), QUuid(upperUser));
    EXPECT_EQ(store.currentUserEmail(), QStringLiteral("ada@example.com"));
    EXPECT_FALSE(store.currentUserName()); // no profile loaded yet
    UserProfile profile;
    profile.fullName = QStringLiteral("Ada Lovelace");
    service.setUserProfile(profile);
    EXPECT_EQ(store.currentUserName(), QStringLiteral("Ada Lovelace"));
}

TEST_F(TeamDataStoreTest, InviteBodyNeverCarriesPermissionsAndNamesTheInviterOnlyWhenKnown)
{
    // Scripted once but used by both invites below, so a scripted reply stays in place for
    // repeated requests.
    backend.on("POST", invitePath,
               ScriptedReply::json(200, Row{{"invite_id", "11111111-2222-4333-8444-555555555555"},
                                            {"token", "tok"},
                                            {"already_existed", true}}));
    const SendInviteResponse reply =
        runTask(store.sendInvite(QStringLiteral("bo@example.com"), teamId, QStringLiteral("Ada Lovelace")));
    EXPECT_TRUE(reply.alreadyExisted);
    // The capitals and the trailing space must arrive untouched, which shows that the store
    // doesn't normalise addresses.
    runTask(store.sendInvite(QStringLiteral("Cy@Example.com "), teamId, std::nullopt));

    const QList<RecordedRequest> sent = backend.requestsTo("POST", invitePath);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].json().dump(),
              R"({"email":"bo@example.com","context_type":"team","context_id":"7EAB0C1D-2E3F-4A5B-8C6D-7E8F9A0B1C2D","inviter_name":"Ada Lovelace"})");
    // With no inviter name the key is absent and not null. Comparing the full text also rules out
    // extra keys, such as permissions.
    EXPECT_EQ(sent[1].json().dump(),
              R"({"email":"Cy@Example.com ","context_type":"team","context_id":"7EAB0C1D-2E3F-4A5B-8C6D-7E8F9A0B1C2D"})");
}

// Pairs a raw reply body with the error code and the user-facing sentence it should produce. The
// body is bytes, so it can also hold text that isn't JSON.
struct InviteErrorCase
{
    const char *name;
    QByteArray body;
    const char *code;
    const char *sentence;
};

// Adds the parameter to the existing fixture, so the table-driven test has the same backend and
// store as the others.
class TeamInviteErrorTest : public TeamDataStoreTest, public ::testing::WithParamInterface<InviteErrorCase>
{
};

TEST_P(TeamInviteErrorTest, ErrorRepliesBecomeTeamErrors)
{
    const InviteErrorCase &c = GetParam();
    // Status and content type are the same in every case, so the body alone decides the resulting
    // error.
    backend.on("POST", invitePath, ScriptedReply{403, c.body, {{"Content-Type", "application/json"}}});
    const auto error = errorOf<TeamError>(store.sendInvite(QStringLiteral("bo@example.com"), teamId, std::nullopt));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, TeamError::server(QString::fromUtf8(c.code)));
    EXPECT_EQ(error->sentence(), QString::fromUtf8(c.sentence));
}

// Three groups. Known codes get a written sentence. An unknown string code is kept, and its
// sentence swaps underscores for spaces without changing case: "rate_limited_Now" reads "rate
// limited Now". A body with no string under "error", whether empty, null, a number or HTML, falls
// back to "invite_failed".
INSTANTIATE_TEST_SUITE_P(
    Bodies, TeamInviteErrorTest,
    ::testing::Values(
        InviteErrorCase{"notOwner", R"({"error":"not_team_owner"})", "not_team_owner", "Only the team owner can invite people."},
        InviteErrorCase{"alreadyOnTeam", R"({"error":"already_on_team"})", "already_on_team", "You're already on a team."},
        InviteErrorCase{"selfInvite", R"({"error":"self_invite"})", "self_invite", "That's your own address."},
        InviteErrorCase{"badEmail", R"({"error":"bad_email"})", "bad_email", "That doesn't look like an email address."},
        InviteErrorCase{"otherCode", R"({"error":"rate_limited_Now"})", "rate_limited_Now", "rate limited Now"},
        InviteErrorCase{"emptyObject", "{}", "invite_failed", "invite failed"},
        InviteErrorCase{"nullError", R"({"error":null})", "invite_failed", "invite failed"},
        InviteErrorCase{"jsonNull", "null", "invite_failed", "invite failed"},
        InviteErrorCase{"numberError", R"({"error":42})", "invite_failed", "invite failed"},
        InviteErrorCase{"notJson", "<html>bad gateway</html>", "invite_failed", "invite failed"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TeamDataStoreTest, RelayFailureAndUnreadableSuccessPassThroughUnchanged)
{
    // The body "{}" would become "invite_failed" in the table above. The x-relay-error header
    // marks a failure of the relay itself, which must stay a BackendError.
    backend.on("POST", invitePath, ScriptedReply{502, "{}", {{"Content-Type", "application/json"}, {"x-relay-error", "true"}}});
    const auto relay = errorOf<BackendError>(store.sendInvite(QStringLiteral("bo@example.com"), teamId, std::nullopt));
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->kind(), BackendErrorKind::functionsRelay);

    // Scripting the same route again replaces the earlier reply. This success lacks invite_id and
    // already_existed, so it surfaces as a decoding error and not as a TeamError.
    backend.on("POST", invitePath, ScriptedReply::json(200, Row{{"token", "t"}}));
    EXPECT_TRUE(errorOf<JsonDecodingError>(store.sendInvite(QStringLiteral("bo@example.com"), teamId, std::nullopt)));
}

TEST_F(TeamDataStoreTest, RosterDecodesRowsInOrderAndFailsWholeOnAMissingKey)
{
    // An empty array is a valid answer and gives an empty list, not an error.
    backend.on("POST", "/rest/v1/rpc/team_roster", ScriptedReply::json(200, Row::array()));
    EXPECT_TRUE(runTask(store.fetchRoster()).isEmpty());

    Row member = rosterRow("3c3c3c3c-0000-4000-8000-000000000003", "member");
    member["email"] = "bo@example.com";
    backend.on("POST", "/rest/v1/rpc/team_roster",
               ScriptedReply::json(200, Row::array({rosterRow("2b5a1c9e-0000-4000-8000-0000000000cd", "owner"), member})));
    const QList<TeamRosterRow> rows = runTask(store.fetchRoster());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].role, TeamRole::owner);
    EXPECT_FALSE(rows[0].email);
    // The fraction .123456 is cut to 123 ms.
    EXPECT_EQ(rows[0].joinedAt, QDateTime(QDate(2026, 11, 2), QTime(8, 30, 0, 123), Qt::UTC));
    EXPECT_EQ(rows[1].email, QStringLiteral("bo@example.com"));
    // The procedure takes no arguments, yet an empty JSON object is still sent as the body.
    EXPECT_EQ(backend.requests().last().json(), Row::object());

    Row broken = rosterRow("3c3c3c3c-0000-4000-8000-000000000003", "member");
    // The first row is valid, so this shows that one bad row fails the whole fetch instead of
    // being skipped.
    broken.erase("display_name");
    backend.on("POST", "/rest/v1/rpc/team_roster", ScriptedReply::json(200, Row::array({rosterRow("2b5a1c9e-0000-4000-8000-0000000000cd", "owner"), broken})));
    EXPECT_TRUE(errorOf<JsonDecodingError>(store.fetchRoster()));
    // A role outside the known words is a decoding error too; it isn't mapped to a default role.
    backend.on("POST", "/rest/v1/rpc/team_roster", ScriptedReply::json(200, Row::array({rosterRow("2b5a1c9e-0000-4000-8000-0000000000cd", "admin")})));
    EXPECT_TRUE(errorOf<JsonDecodingError>(store.fetchRoster()));
}

TEST_F(TeamDataStoreTest, PendingInvitesAskForPendingTeamRowsOldestFirst)
{
    backend.on("GET", "/rest/v1/app_invites",
               ScriptedReply::json(200, Row::array({Row{{"id", "44444444-0000-4000-8000-000000000004"},
                                                        {"email", "bo@example.com"},
                                                        {"created_at", "2026-11-01T10:00:00Z"},
                                                        {"expires_at", "2026-11-02T10:00:00Z"}}})));
    const QList<TeamInvite> invites = runTask(store.fetchPendingInvites(teamId));
    ASSERT_EQ(invites.size(), 1);
    EXPECT_EQ(invites[0].expiresAt, QDateTime(QDate(2026, 11, 2), QTime(10, 0), Qt::UTC));
    // Read before the second fetch below adds another request. Filtering by context and status,
    // and sorting oldest first, are left to the server.
    EXPECT_EQ(query(onlyRequest()),
              u"select=id,email,created_at,expires_at&context_type=eq.team&context_id=eq.7EAB0C1D-2E3F-4A5B-8C6D-7E8F9A0B1C2D"
              u"&status=eq.pending&order=created_at.asc.nullslast");

    // The same row without expires_at: the expiry is required, so the fetch fails instead of
    // returning an invite with no end date.
    backend.on("GET", "/rest/v1/app_invites",
               ScriptedReply::json(200, Row::array({Row{{"id", "44444444-0000-4000-8000-000000000004"},
                                                        {"email", "bo@example.com"},
                                                        {"created_at", "2026-11-01T10:00:00Z"}}})));
    EXPECT_TRUE(errorOf<JsonDecodingError>(store.fetchPendingInvites(teamId)));
}

TEST_F(TeamDataStoreTest, TeamActionsSendTheirProcedureCallsAndRevokeUpdatesTheRow)
{
    backend.on("POST", "/rest/v1/rpc/create_team_if_needed",
               ScriptedReply::json(200, Row{{"id", "7eab0c1d-2e3f-4a5b-8c6d-7e8f9a0b1c2d"},
                                            {"owner_id", "2b5a1c9e-0000-4000-8000-0000000000cd"},
                                            {"name", "Ada's team"}}));
    // These four procedures answer with JSON null, which the store must accept because the calls
    // have no result to decode.
    for (const char *name : {"rename_team", "remove_team_member", "leave_team", "delete_team"})
        backend.on("POST", QByteArray("/rest/v1/rpc/") + name, ScriptedReply::json(200, nullptr));
    backend.on("PATCH", "/rest/v1/app_invites", ScriptedReply::json(200, Row::array()));

    const Team team = runTask(store.ensureTeam());
    // The reply holds lower-case ids, but they are compared as QUuid values, so letter case plays
    // no part.
    EXPECT_EQ(team, (Team{teamId, QUuid(upperUser), QStringLiteral("Ada's team")}));
    runTask(store.renameTeam(QStringLiteral("  New name ")));
    runTask(store.removeMember(QUuid(upperUser)));
    runTask(store.leaveTeam());
    runTask(store.deleteTeam());
    runTask(store.revokeInvite(QUuid(QStringLiteral("44444444-0000-4000-8000-000000000004"))));

    // The indexes below follow the order of the six calls above, so adding or moving a call means
    // renumbering the checks.
    const QList<RecordedRequest> &sent = backend.requests();
    ASSERT_EQ(sent.size(), 6);
    EXPECT_EQ(sent[0].json(), Row::object());
    EXPECT_EQ(sent[1].path, "/rest/v1/rpc/rename_team");
    // The surrounding spaces are kept: the store passes the name on without trimming it.
    EXPECT_EQ(sent[1].json(), (Row{{"p_name", "  New name "}}));
    EXPECT_EQ(sent[2].json(), (Row{{"p_user_id", upperUser.toStdString()}}));
    EXPECT_EQ(sent[3].path, "/rest/v1/rpc/leave_team");
    EXPECT_EQ(sent[4].path, "/rest/v1/rpc/delete_team");
    EXPECT_EQ(sent[5].method, "PATCH");
    EXPECT_EQ(query(sent[5]), u"id=eq.44444444-0000-4000-8000-000000000004");
    // Revoking marks the invite's row as revoked and doesn't delete it. The Prefer header asks for
    // the changed rows back, and the empty array scripted above is accepted.
    EXPECT_EQ(sent[5].json(), (Row{{"status", "revoked"}}));
    EXPECT_TRUE(sent[5].header("Prefer").contains("return=representation"));
}

} // namespace
} // namespace quorvel::test
