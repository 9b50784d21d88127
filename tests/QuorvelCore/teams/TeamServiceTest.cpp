/*
 * Exercises the team service against an in-memory store that logs its calls, so a test can check
 * both the state the service ends in and which requests it made, in which order. A test fills the
 * store's roster and invites, runs an action to completion with runTask, then reads the service's
 * state, its error text and the log. The log only grows, so it is cleared before a step whose
 * requests are to be counted. A failure queued with failNext hits the next call of the named
 * operation. The closing test needs neither service nor store and checks the equality and JSON
 * form of the records.
 */
#include "ManualClock.h"
#include "TaskRunner.h"

#include "support/UuidSource.h"
#include "teams/InMemoryTeamDataStore.h"
#include "teams/TeamService.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// The JSON test expects the letters of these ids in upper case, while QUuid prints them in lower
// case by default.
const QUuid me(QStringLiteral("2B5A1C9E-0000-4000-8000-0000000000CD"));
const QUuid other(QStringLiteral("3C3C3C3C-0000-4000-8000-000000000003"));
const QUuid crewTeamId(QStringLiteral("7EAB0C1D-2E3F-4A5B-8C6D-7E8F9A0B1C2D"));

// A roster repeats the team's id, name and owner id in each member's row. The owner id and the
// row's own role are separate arguments so that a test can make them contradict each other.
TeamRosterRow row(QUuid ownerId, QUuid userId, TeamRole role, const char *name)
{
    return {crewTeamId, QStringLiteral("Crew"), ownerId, userId, role,
            QDateTime(QDate(2026, 10, 1), QTime(9, 0), Qt::UTC), QString::fromUtf8(name), std::nullopt};
}

// Builds the exception ahead of time, without throwing it, so that the store can hold it until the
// chosen operation is called.
std::exception_ptr failure(const char *code)
{
    return std::make_exception_ptr(TeamError::server(QString::fromUtf8(code)));
}

class TeamServiceTest : public ::testing::Test
{
protected:
    TeamServiceTest()
    {
        // The address is in mixed case on purpose: the self-invite test below writes it with other
        // capitals and still has to be recognised.
        store.userId = me;
        store.email = QStringLiteral("Ada@Example.com");
        store.name = QStringLiteral("Ada Lovelace");
    }

    QStringList callsOf(const QString &operation) const
    {
        QStringList found;
        for (const QString &call : store.calls) {
            if (call == operation || call.startsWith(operation + QLatin1Char(':')))
                found.append(call);
        }
        return found;
    }

    // The order of these members matters: the store is built from uuids, and the service from the
    // store and uuids, so each must be declared after what it uses. Destruction runs the other way
    // round.
    ManualClock clock;
    SequentialUuidSource uuids;
    InMemoryTeamDataStore store{uuids};
    TeamService service{store, uuids};
};

TEST_F(TeamServiceTest, RefreshDecidesOwnerByTheTeamsOwnerIdAlone)
{
    // My own row says "member", but the team's owner id is mine: owner, with the invites.
    store.roster = {row(me, me, TeamRole::member, "Ada"), row(me, other, TeamRole::owner, "Bo")};
    store.invites = {TeamInvite{uuids.next(), QStringLiteral("cy@example.com"), clock.now(), clock.now().addDays(1)}};
    runTask(service.refresh());
    ASSERT_TRUE(service.state().isOwner());
    EXPECT_EQ(service.state().members().size(), 2);
    // Ownership comes from the team's owner id, but the member list still carries the role as the
    // row gave it.
    EXPECT_EQ(service.state().members()[0].role, TeamRole::member);
    EXPECT_EQ(service.state().invites(), store.invites);
    EXPECT_EQ(service.state().team(), (Team{crewTeamId, me, QStringLiteral("Crew")}));

    // Someone else owns it, whatever my row's role says: member, and no invite query.
    store.calls.clear();
    store.roster = {row(other, other, TeamRole::member, "Bo"), row(other, me, TeamRole::owner, "Ada")};
    runTask(service.refresh());
    EXPECT_TRUE(service.state().isMember());
    EXPECT_TRUE(callsOf(QStringLiteral("fetchPendingInvites")).isEmpty());

    // An empty roster is a successful answer meaning "no team", which is distinct from the unknown
    // state of a signed-out user.
    store.roster.clear();
    runTask(service.refresh());
    EXPECT_TRUE(service.state().isNoTeam());
}

TEST_F(TeamServiceTest, RefreshFailuresKeepTheStateAndSignedOutSendsNothing)
{
    store.roster = {row(me, me, TeamRole::owner, "Ada")};
    runTask(service.refresh());
    const TeamState owned = service.state();

    // The roster loads here and only the second request fails. The state must stay whole, not
    // become a new roster with missing invites. A code without a sentence of its own is shown with
    // its underscores as spaces: "boom_now" becomes "boom now".
    store.failNext(QStringLiteral("fetchPendingInvites"), failure("boom_now"));
    runTask(service.refresh());
    EXPECT_EQ(service.state(), owned);
    EXPECT_EQ(service.errorText(), QStringLiteral("boom now"));

    store.failNext(QStringLiteral("fetchRoster"), failure("offline"));
    runTask(service.refresh());
    EXPECT_EQ(service.state(), owned);
    EXPECT_EQ(service.errorText(), QStringLiteral("offline"));

    // Without a user the state goes back to unknown before any request, so a previous account's
    // team does not stay visible.
    store.userId.reset();
    store.calls.clear();
    runTask(service.refresh());
    EXPECT_TRUE(service.state().isUnknown());
    EXPECT_EQ(service.errorText(), QStringLiteral("offline")); // left as it was
    EXPECT_TRUE(store.calls.isEmpty());
    EXPECT_FALSE(service.isBusy());
}

TEST_F(TeamServiceTest, InvitesAreNormalisedDeduplicatedAndSentOnce)
{
    const QList<InviteResult> results = runTask(service.sendInvite(
        {QStringLiteral("  Bo@Example.COM \n"), QStringLiteral("bo@example.com"), QStringLiteral("   ")}));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0], (InviteResult{QStringLiteral("bo@example.com"), InviteOutcome::sent()}));
    EXPECT_EQ(callsOf(QStringLiteral("ensureTeam")).size(), 1);
    EXPECT_EQ(callsOf(QStringLiteral("sendInvite")), QStringList{QStringLiteral("sendInvite:bo@example.com")});
    EXPECT_EQ(callsOf(QStringLiteral("fetchRoster")).size(), 1); // the closing reload
    EXPECT_FALSE(service.isBusy());

    store.calls.clear();
    // The first address was invited by the call above. Its outcome does not stop the list: the
    // second address is still sent.
    const QList<InviteResult> again = runTask(service.sendInvite({QStringLiteral("bo@example.com"), QStringLiteral("cy@example.com")}));
    EXPECT_EQ(again[0].outcome, InviteOutcome::alreadyInvited());
    EXPECT_EQ(again[1].outcome, InviteOutcome::sent());
    EXPECT_EQ(callsOf(QStringLiteral("ensureTeam")).size(), 1); // one team for the whole list
}

TEST_F(TeamServiceTest, LocalRefusalsNeverReachTheStoreAndDoNotReload)
{
    // One address lacks a dot in its domain, one is the signed-in user's in other capitals, and
    // one has a space inside. Unlike blanks, refused addresses do get a result each, in the order
    // given.
    const QList<InviteResult> results =
        runTask(service.sendInvite({QStringLiteral("bo@example"), QStringLiteral("ADA@example.com"), QStringLiteral("a b@x.io")}));
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].outcome, InviteOutcome::invalidEmail());
    EXPECT_EQ(results[1], (InviteResult{QStringLiteral("ada@example.com"), InviteOutcome::selfInvite()}));
    EXPECT_EQ(results[2].outcome, InviteOutcome::invalidEmail());
    EXPECT_TRUE(store.calls.isEmpty());
    EXPECT_FALSE(service.isBusy());
}

TEST_F(TeamServiceTest, AFailedTeamRequestIsAskedAgainForTheNextAddress)
{
    // Only the first ensureTeam fails. A failed request is not remembered for the rest of the
    // list, so the second address asks again and succeeds, which makes two calls where a success
    // at first would have made one.
    store.failNext(QStringLiteral("ensureTeam"), failure("not_team_owner"));
    const QList<InviteResult> results =
        runTask(service.sendInvite({QStringLiteral("bo@example.com"), QStringLiteral("cy@example.com")}));
    ASSERT_EQ(results.size(), 2);
    // Known server codes are turned into a full sentence for the user.
    EXPECT_EQ(results[0].outcome, InviteOutcome::failed(QStringLiteral("Only the team owner can invite people.")));
    EXPECT_EQ(results[1].outcome, InviteOutcome::sent());
    EXPECT_EQ(callsOf(QStringLiteral("ensureTeam")).size(), 2);

    store.failNext(QStringLiteral("sendInvite"), failure("bad_email"));
    const QList<InviteResult> failed = runTask(service.sendInvite({QStringLiteral("dee@example.com")}));
    EXPECT_EQ(failed[0].outcome, InviteOutcome::failed(QStringLiteral("That doesn't look like an email address.")));
}

TEST_F(TeamServiceTest, ResendOfABlankAddressSaysNothingToSend)
{
    const TeamInvite blank{uuids.next(), QStringLiteral("   "), clock.now(), clock.now()};
    // The refusal returns the address exactly as it was stored, spaces included, whereas a resend
    // that goes through returns the normalised address.
    EXPECT_EQ(runTask(service.resendInvite(blank)),
              (InviteResult{QStringLiteral("   "), InviteOutcome::failed(QStringLiteral("nothing to send"))}));
    const TeamInvite real{uuids.next(), QStringLiteral("Bo@example.com"), clock.now(), clock.now()};
    EXPECT_EQ(runTask(service.resendInvite(real)), (InviteResult{QStringLiteral("bo@example.com"), InviteOutcome::sent()}));
}

TEST_F(TeamServiceTest, ActionsReloadOnSuccessAndReportFailuresWithoutReloading)
{
    // A name that is empty once trimmed ends the action before any request.
    runTask(service.renameTeam(QStringLiteral(" \n ")));
    EXPECT_TRUE(store.calls.isEmpty());
    runTask(service.renameTeam(QStringLiteral("  Night crew ")));
    // The exact list also shows that the reload follows the rename, and that with an empty roster
    // it does not go on to ask for invites.
    EXPECT_EQ(store.calls, (QStringList{QStringLiteral("renameTeam:Night crew"), QStringLiteral("fetchRoster")}));

    store.calls.clear();
    store.failNext(QStringLiteral("leaveTeam"), failure("last_owner"));
    runTask(service.leaveTeam());
    EXPECT_EQ(store.calls, QStringList{QStringLiteral("leaveTeam")});
    EXPECT_EQ(service.errorText(), QStringLiteral("last owner"));
    EXPECT_FALSE(service.isBusy());

    store.calls.clear();
    const TeamMember member{other, TeamRole::member, clock.now(), QStringLiteral("Bo"), std::nullopt};
    runTask(service.removeMember(member));
    // The store logs ids in upper case without braces, so QUuid's lower-case text has to be
    // converted before comparing.
    EXPECT_EQ(store.calls.first(), QStringLiteral("removeMember:") + other.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_FALSE(service.errorText()); // cleared when the action started
}

TEST_F(TeamServiceTest, AnInstalledDemonstrationIsShownAndItsActionsStayInMemory)
{
    const Team team{crewTeamId, me, QStringLiteral("Crew")};
    const QList<TeamMember> members{{me, TeamRole::owner, clock.now(), QStringLiteral("Ada"), std::nullopt},
                                    {other, TeamRole::member, clock.now(), QStringLiteral("Bo"), std::nullopt}};
    const QList<TeamInvite> invites{{uuids.next(), QStringLiteral("cy@example.com"), clock.now(), clock.now().addDays(1)}};
    const TeamState shown = TeamState::owner(team, members, invites);
    service.installDemonstration(shown);
    ASSERT_TRUE(service.demoActive());
    EXPECT_EQ(service.state(), shown);

    // The buttons of the demonstration never reach the signed-in account's store, and a refresh keeps it.
    store.roster = {row(me, me, TeamRole::owner, "Ada")};
    runTask(service.removeMember(members[1]));
    runTask(service.leaveTeam());
    runTask(service.deleteTeam());
    runTask(service.revokeInvite(invites[0]));
    runTask(service.sendInvite({QStringLiteral("new@example.com")}));
    EXPECT_TRUE(store.calls.isEmpty());
    // The store's roster has one member and no invites, so a state still equal to the
    // demonstration shows that nothing was loaded from it.
    runTask(service.refresh());
    EXPECT_EQ(service.state(), shown);
    EXPECT_FALSE(service.errorText());
}

TEST(TeamRecordsTest, EqualityAndTeamJson)
{
    const Team team{crewTeamId, me, QStringLiteral("Crew")};
    EXPECT_EQ(team.toJson().dump(),
              R"({"id":"7EAB0C1D-2E3F-4A5B-8C6D-7E8F9A0B1C2D","ownerId":"2B5A1C9E-0000-4000-8000-0000000000CD","name":"Crew"})");
    EXPECT_EQ(Team::fromJson(team.toJson()), team);
    // The key is spelled "owner_id" instead of "ownerId", and decoding must throw rather than
    // return a team with a part missing.
    EXPECT_THROW(Team::fromJson(Json{{"id", "7EAB0C1D-2E3F-4A5B-8C6D-7E8F9A0B1C2D"}, {"owner_id", "x"}, {"name", "n"}}),
                 JsonDecodingError);
    const TeamInvite a{crewTeamId, QStringLiteral("a@x.io"), {}, {}};
    const TeamInvite b{me, QStringLiteral("b@x.io"), {}, {}};
    // The order of invites counts in the comparison: the same two invites swapped make a different
    // state.
    EXPECT_NE(TeamState::owner(team, {}, {a, b}), TeamState::owner(team, {}, {b, a}));
    EXPECT_FALSE(TeamState::noTeam().team());
    EXPECT_EQ(InviteOutcome::failed(QStringLiteral("x")), InviteOutcome::failed(QStringLiteral("x")));
    EXPECT_NE(InviteOutcome::failed(QStringLiteral("x")), InviteOutcome::failed(QStringLiteral("y")));
    // A failure with no text is still a failure and must not compare equal to a sent invite.
    EXPECT_NE(InviteOutcome::failed(QString()), InviteOutcome::sent());
}

} // namespace
} // namespace quorvel::test
