/*
 * Drives the team settings page state through TeamService over an in-memory store, then reads back
 * what the page would show and which calls reached the store. TeamStore sits between the service
 * and that store and can hold an invitation or a rename at a gate, so a test can look at the page
 * while the action is still out. The helpers fill the store and then refresh the service, because
 * the page shows a change only after the service has read it. Page actions return before their
 * work ends, so the tests poll with waitUntil. The last fixture shows the same page state in a QML
 * window.
 */
#include "EventWait.h"
#include "Gate.h"
#include "ManualClock.h"
#include "InlineWindow.h"
#include "QmlHarness.h"
#include "TaskRunner.h"
#include "gateway/BackendServiceFixture.h"

#include "settings/team/TeamSettingsPageState.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "teams/InMemoryTeamDataStore.h"
#include "teams/TeamService.h"

#include <QtQml/QQmlContext>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The signed-in user of these tests. Whether a team's ownerId is this id or the other one decides
// if the page shows the owner's or the member's sections.
const QUuid me(u"2B5A1C9E-0000-4000-8000-0000000000CD"_s);
const QUuid bo(u"3C3C3C3C-0000-4000-8000-000000000003"_s);

// Each row repeats the team's id, name and owner beside the user's own data. A missing email is
// passed as nullopt, which the page turns into an empty string.
TeamRosterRow rosterRow(const Team &team, QUuid user, TeamRole role, QString name, std::optional<QString> email)
{
    return {team.id, team.name, team.ownerId, user, role, QDateTime(QDate(2026, 10, 1), QTime(9, 0), Qt::UTC),
            std::move(name), std::move(email)};
}

// The in-memory team store, whose new team lists its owner, and whose invitations and renames can be held
// at a gate.
class TeamStore final : public TeamDataStore
{
public:
    explicit TeamStore(InMemoryTeamDataStore &memory)
        : m_memory(memory)
    {
    }

    // The flag is read when a call arrives, so clearing it later does not let a waiting call go;
    // releasing the gate does.
    bool holdInvites = false;
    Gate inviteGate;
    bool holdRename = false;
    Gate renameGate;

    std::optional<QUuid> currentUserId() const override { return m_memory.currentUserId(); }
    std::optional<QString> currentUserEmail() const override { return m_memory.currentUserEmail(); }
    std::optional<QString> currentUserName() const override { return m_memory.currentUserName(); }

    QCoro::Task<Team> ensureTeam() override
    {
        // The owner's row is added only when the roster is empty, so a roster laid out by a test
        // stays. Without the row, a roster read after the team is made would not list its owner.
        const Team made = co_await m_memory.ensureTeam();
        if (m_memory.roster.isEmpty())
            m_memory.roster = {rosterRow(made, me, TeamRole::owner, u"Ada Lovelace"_s, u"ada@example.com"_s)};
        co_return made;
    }
    QCoro::Task<QList<TeamRosterRow>> fetchRoster() override { return m_memory.fetchRoster(); }
    QCoro::Task<QList<TeamInvite>> fetchPendingInvites(QUuid teamId) override { return m_memory.fetchPendingInvites(teamId); }
    QCoro::Task<SendInviteResponse> sendInvite(QString email, QUuid teamId, std::optional<QString> inviterName) override
    {
        // The gate comes before the in-memory call, so a held invitation has not reached the store
        // and is not yet among its recorded calls.
        if (holdInvites)
            co_await inviteGate;
        const SendInviteResponse reply = co_await m_memory.sendInvite(std::move(email), teamId, std::move(inviterName));
        co_return reply;
    }
    QCoro::Task<> revokeInvite(QUuid inviteId) override { return m_memory.revokeInvite(inviteId); }
    QCoro::Task<> renameTeam(QString name) override
    {
        if (holdRename)
            co_await renameGate;
        co_await m_memory.renameTeam(std::move(name));
    }
    QCoro::Task<> removeMember(QUuid userId) override { return m_memory.removeMember(userId); }
    QCoro::Task<> leaveTeam() override { return m_memory.leaveTeam(); }
    QCoro::Task<> deleteTeam() override { return m_memory.deleteTeam(); }

private:
    // Not owned: the store must outlive this wrapper, which the fixture ensures by declaring
    // memory before gated.
    InMemoryTeamDataStore &m_memory;
};

class TeamSettingsPageTest : public ::testing::Test
{
protected:
    TeamSettingsPageTest()
    {
        memory.userId = me;
        memory.email = u"Ada@Example.com"_s;
        memory.name = u"Ada Lovelace"_s;
    }

    // Lays out a team owned by the signed-in user and refreshes. The owner comes first and Bo
    // second, an order that index-based checks such as removeMember(1) and the row removeMember_1
    // depend on.
    void ownTeam(QList<TeamInvite> invites = {})
    {
        const Team crew{uuids.next(), me, u"Crew"_s};
        memory.team = crew;
        memory.roster = {rosterRow(crew, me, TeamRole::owner, u"Ada Lovelace"_s, u"ada@example.com"_s),
                        rosterRow(crew, bo, TeamRole::member, u"Bo Chen"_s, std::nullopt)};
        memory.invites = std::move(invites);
        runTask(service.refresh());
    }

    // Replaces the team and roster but leaves memory.invites as it was. The first test uses this:
    // an invitation is still in the store, yet the page must list none for a member.
    void memberOfTeam()
    {
        const Team crew{uuids.next(), bo, u"Bo's crew"_s};
        memory.team = crew;
        memory.roster = {rosterRow(crew, bo, TeamRole::owner, u"Bo Chen"_s, std::nullopt),
                        rosterRow(crew, me, TeamRole::member, u"Ada Lovelace"_s, u"ada@example.com"_s)};
        runTask(service.refresh());
    }

    QStringList callsOf(const QString &operation) const
    {
        QStringList found;
        for (const QString &call : memory.calls)
            if (call == operation || call.startsWith(operation + u':'))
                found.append(call);
        return found;
    }

    // Turns each result into one line of address, reason and mark, so a single list comparison
    // checks the addresses, their outcomes, their order and whether each counts as a success.
    QStringList resultLines() const
    {
        QStringList lines;
        for (const InviteResult &result : page.resultList())
            lines << result.email + u" — "_s + TeamSettingsPageState::reasonText(result.outcome)
                         + (TeamSettingsPageState::isSuccess(result.outcome) ? u" ✓"_s : u" !"_s);
        return lines;
    }

    // The order of these members matters: each one below takes a reference to one above it, and
    // destruction runs in reverse, so the page goes before the service and the service before the
    // stores.
    ManualClock clock;
    SequentialUuidSource uuids;
    InMemoryTeamDataStore memory{uuids};
    TeamStore gated{memory};
    TeamService service{gated, uuids};
    TeamSettingsPageState page{service};
};

TEST_F(TeamSettingsPageTest, EachTeamStateHasItsSections)
{
    // Before the first refresh the page cannot tell whether there is a team. The refresh of an
    // empty store settles it as noTeam, with three blank address fields.
    EXPECT_EQ(page.stateKind(), u"unknown"_s);
    runTask(service.refresh());
    EXPECT_EQ(page.stateKind(), u"noTeam"_s);
    EXPECT_EQ(page.drafts(), (QStringList{QString(), QString(), QString()}));

    ownTeam({TeamInvite{uuids.next(), u"cy@example.com"_s, clock.now(), clock.now().addDays(30)}});
    EXPECT_EQ(page.stateKind(), u"owner"_s);
    EXPECT_EQ(page.nameDraft(), u"Crew"_s);
    // Save stays hidden because the draft still equals the team's name.
    EXPECT_FALSE(page.showSave());
    const QVariantList members = page.members();
    ASSERT_EQ(members.size(), 2);
    EXPECT_TRUE(members[0].toMap()[u"isOwner"_s].toBool());
    EXPECT_EQ(members[1].toMap()[u"initials"_s], u"BC"_s);
    EXPECT_EQ(members[1].toMap()[u"email"_s], QString());
    ASSERT_EQ(page.invites().size(), 1);
    EXPECT_TRUE(page.invites()[0].toMap()[u"invited"_s].toString().startsWith(u"Invited "_s));

    memberOfTeam();
    EXPECT_EQ(page.stateKind(), u"member"_s);
    EXPECT_EQ(page.leaveTitle(), u"Leave Bo's crew?"_s);
    EXPECT_TRUE(page.invites().isEmpty());
}

// The page follows the account while it stays open: signed out it says so, signed in again (the same user
// or another) it shows that user's team, with no other page chosen in between.
TEST_F(TeamSettingsPageTest, TheOpenPageFollowsTheAccount)
{
    // This page state is given the account service as well, unlike the fixture's own. Nothing in
    // the test calls service.refresh(), so each new state must come from appear() or from an
    // account event.
    BackendServiceRig account{u"anon-team-page"_s};
    TeamSettingsPageState followed{service, &account.service};
    followed.appear();
    ASSERT_TRUE(waitUntil([&] { return followed.stateKind() == u"noTeam"_s; }));

    // The store is changed before the event is published, here and at the sign-in below. The other
    // way round, the page could react by reading the previous user's data.
    memory.userId.reset();
    account.service.publishSignedOut();
    ASSERT_TRUE(waitUntil([&] { return followed.stateKind() == u"unknown"_s; })) << "signed out";

    memory.userId = me;
    const Team crew{uuids.next(), me, u"Crew"_s};
    memory.team = crew;
    memory.roster = {rosterRow(crew, me, TeamRole::owner, u"Ada Lovelace"_s, u"ada@example.com"_s)};
    account.service.publishSignedIn(BackendUser::fromJson(
        {{"id", lowerText(me).toStdString()}, {"email", "ada@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}}));
    EXPECT_TRUE(waitUntil([&] { return followed.stateKind() == u"owner"_s; })) << "no \"Sign in to create a team.\" once signed in";
    EXPECT_EQ(followed.teamName(), u"Crew"_s);
}

TEST_F(TeamSettingsPageTest, TheCreateFormGrowsToTenAndContinueNeedsAnAddress)
{
    runTask(service.refresh());
    for (int added = 0; added < 6; ++added)
        page.addDraft();
    EXPECT_EQ(page.drafts().size(), 9);
    EXPECT_TRUE(page.canAddMore());
    // Three fields at the start and six added make nine. The first of these two calls adds the
    // tenth, and the second changes nothing.
    page.addDraft();
    page.addDraft();
    EXPECT_EQ(page.drafts().size(), 10);
    EXPECT_FALSE(page.canAddMore());

    // Blanks count as no address, while one filled field among the ten is enough to continue.
    page.setDraft(0, u"   "_s);
    EXPECT_FALSE(page.canContinue());
    page.setDraft(1, u"bo@example.com"_s);
    EXPECT_TRUE(page.canContinue());
}

TEST_F(TeamSettingsPageTest, ARoundWithNoTeamKeepsOnlyTheFailedAddressesNormalised)
{
    runTask(service.refresh());
    // Three drafts give two results. The first is trimmed and lowercased, then recognised as the
    // user's own address; the other two differ only in case and become one.
    page.setDraft(0, u"  ADA@example.com "_s);
    page.setDraft(1, u"not-an-address"_s);
    page.setDraft(2, u"Not-An-Address"_s);
    page.submitDrafts();
    ASSERT_TRUE(waitUntil([&] { return !page.resultList().isEmpty(); }));
    EXPECT_EQ(resultLines(), (QStringList{u"ada@example.com — that's you !"_s, u"not-an-address — not a valid email !"_s}));
    EXPECT_EQ(page.stateKind(), u"noTeam"_s);
    // The failed addresses replace the drafts in their normalised form, and the spare fields go.
    // With no address worth sending, neither a team nor an invitation is made.
    EXPECT_EQ(page.drafts(), (QStringList{u"ada@example.com"_s, u"not-an-address"_s}));
    EXPECT_TRUE(callsOf(u"sendInvite"_s).isEmpty());
}

TEST_F(TeamSettingsPageTest, TheFirstGoodRoundMakesTheTeamAndShowsTheOwnersSections)
{
    runTask(service.refresh());
    page.setDraft(0, u"bo@example.com"_s);
    page.setDraft(1, u"oops"_s);
    // Makes the store answer that this address was invited before. The page counts that as a
    // success, unlike "oops", which fails without being sent; hence three results but two
    // sendInvite calls.
    memory.alreadyInvited.insert(u"cy@example.com"_s);
    page.setDraft(2, u"cy@example.com"_s);
    page.submitDrafts();
    // The owner's sections and the results are waited for separately, since seeing one does not
    // show that the other has arrived.
    ASSERT_TRUE(waitUntil([&] { return page.stateKind() == u"owner"; }));
    ASSERT_TRUE(waitUntil([&] { return !page.resultList().isEmpty(); }));
    EXPECT_EQ(resultLines(), (QStringList{u"bo@example.com — invite sent ✓"_s, u"oops — not a valid email !"_s,
                                          u"cy@example.com — already invited (re-sent) ✓"_s}));
    EXPECT_EQ(callsOf(u"ensureTeam"_s).size(), 1);
    EXPECT_EQ(callsOf(u"sendInvite"_s).size(), 2);
}

TEST_F(TeamSettingsPageTest, InviteMoreClearsOnSuccessKeepsAFailureAndADoubleReturnSendsOnce)
{
    ownTeam();
    memory.calls.clear();
    page.setMoreEmail(u"bad"_s);
    page.sendMore();
    ASSERT_TRUE(waitUntil([&] { return !page.resultList().isEmpty(); }));
    // A rejected address stays in the field so that it can be corrected.
    EXPECT_EQ(page.moreEmail(), u"bad"_s);

    // An empty field sends nothing.
    page.setMoreEmail(u"  "_s);
    EXPECT_FALSE(page.canSend());
    page.sendMore();

    gated.holdInvites = true;
    page.setMoreEmail(u"dee@example.com"_s);
    page.sendMore();
    // Once the call waits at the gate, the page is known to be in the middle of sending. The
    // second sendMore() then falls in that span and must be dropped.
    ASSERT_TRUE(waitUntil([&] { return gated.inviteGate.isWaiting(); }));
    EXPECT_TRUE(page.isBusy());
    EXPECT_FALSE(page.canSend());
    page.sendMore();
    gated.inviteGate.release();
    ASSERT_TRUE(waitUntil([&] { return !page.isBusy(); }));
    EXPECT_EQ(callsOf(u"sendInvite"_s), QStringList{u"sendInvite:dee@example.com"_s});
    EXPECT_EQ(page.moreEmail(), QString());
    // The results are those of the latest round: the line for "bad" is gone.
    EXPECT_EQ(resultLines(), QStringList{u"dee@example.com — invite sent ✓"_s});
}

TEST_F(TeamSettingsPageTest, OwnerAndMemberActionsReachTheStore)
{
    ownTeam({TeamInvite{uuids.next(), u"cy@example.com"_s, clock.now(), clock.now().addDays(30)}});
    memory.calls.clear();

    // Save appears as soon as the draft differs from the saved name, even when the draft is blank.
    page.setNameDraft(u"  "_s);
    EXPECT_TRUE(page.showSave());
    page.setNameDraft(u"Crew Two"_s);
    gated.holdRename = true;
    page.saveName();
    page.saveName(); // a second Return while the rename runs renames nothing
    gated.renameGate.release();
    ASSERT_TRUE(waitUntil([&] { return !callsOf(u"renameTeam"_s).isEmpty(); }));
    // The store records the rename before the page has finished with it, so the test also waits
    // for the page to be idle before starting the next actions.
    ASSERT_TRUE(waitUntil([&] { return !page.isBusy(); }));
    gated.holdRename = false;
    page.removeMember(1);
    page.resendInvite(0);
    page.revokeInvite(0);
    ASSERT_TRUE(waitUntil([&] { return !callsOf(u"revokeInvite"_s).isEmpty(); }));
    EXPECT_EQ(callsOf(u"renameTeam"_s).size(), 1);
    EXPECT_EQ(callsOf(u"removeMember"_s).size(), 1);
    // Sending an invitation again goes through the same store operation as a first one.
    EXPECT_EQ(callsOf(u"sendInvite"_s), QStringList{u"sendInvite:cy@example.com"_s});

    // Delete asks first; cancelling does nothing.
    page.askToDelete();
    EXPECT_TRUE(page.confirmDelete());
    page.dismissConfirmations();
    EXPECT_TRUE(callsOf(u"deleteTeam"_s).isEmpty());
    page.askToDelete();
    page.deleteTeam();
    // The question closes at once, before the store has been seen to receive the deletion.
    EXPECT_FALSE(page.confirmDelete());
    ASSERT_TRUE(waitUntil([&] { return !callsOf(u"deleteTeam"_s).isEmpty(); }));

    memberOfTeam();
    page.askToLeave();
    EXPECT_TRUE(page.confirmLeave());
    page.leaveTeam();
    ASSERT_TRUE(waitUntil([&] { return !callsOf(u"leaveTeam"_s).isEmpty(); }));
}

TEST_F(TeamSettingsPageTest, AFailedActionShowsTheServicesLine)
{
    ownTeam();
    // Makes the rename throw a server error. The page must then show an error text and keep "Crew"
    // as the team's name, although the draft says "Crew Two".
    memory.failNext(u"renameTeam"_s, std::make_exception_ptr(TeamError::server(u"rename_refused"_s)));
    page.setNameDraft(u"Crew Two"_s);
    page.saveName();
    ASSERT_TRUE(waitUntil([&] { return !page.errorText().isEmpty(); }));
    EXPECT_EQ(page.stateKind(), u"owner"_s);
    EXPECT_EQ(page.teamName(), u"Crew"_s);
}

class TeamSettingsPicturesTest : public TeamSettingsPageTest
{
protected:
    // As a member of the derived fixture it is destroyed before the base's page, so the QML goes
    // before the object it is bound to.
    QmlHarness harness;

    // Repeater rows have no object parent: they are found through the item tree.
    static QQuickItem *itemNamed(QQuickItem *root, const QString &name)
    {
        // Depth first, and the first match wins. A null root gives null, so a missing row can be
        // tested for; rows are told apart by the index in their name.
        if (!root || root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = itemNamed(child, name))
                return found;
        return nullptr;
    }
    QQuickItem *row(const QString &name) const { return itemNamed(harness.window()->contentItem(), name); }

    QQuickWindow *show()
    {
        // Set before the window is loaded, because the QML reads testPage while it is being
        // created. The engine does not take ownership of the page.
        harness.engine().rootContext()->setContextProperty(u"testPage"_s, &page);
        QQuickWindow *window = loadInlineWindow(harness, R"(
            import QtQuick
            import TuvoCortivane
            import TuvoCortivane.Settings
            Window {
                width: 620; height: 560; visible: true
                TeamSettingsPage { anchors.fill: parent; pageState: testPage }
            })");
        return window;
    }
};

TEST_F(TeamSettingsPicturesTest, OwnerMemberAndNoTeam)
{
    ownTeam({TeamInvite{uuids.next(), u"cy@example.com"_s, clock.now(), clock.now().addDays(30)}});
    QQuickWindow *window = show();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(harness.findItem(u"teamOwnerSections"_s)->isVisible());
    ASSERT_NE(row(u"removeMember_1"_s), nullptr);
    EXPECT_TRUE(row(u"removeMember_1"_s)->isVisible());
    // The owner's own row exists but hides its remove button.
    EXPECT_FALSE(row(u"removeMember_0"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"team-page-owner"_s).isEmpty());

    // The window stays open through both changes, so the sections must switch through the page's
    // bindings and not through a new load.
    memberOfTeam();
    EXPECT_TRUE(harness.findItem(u"teamMemberSections"_s)->isVisible());
    EXPECT_FALSE(harness.findItem(u"teamOwnerSections"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"team-page-member"_s).isEmpty());

    memory.team.reset();
    memory.roster.clear();
    runTask(service.refresh());
    EXPECT_TRUE(harness.findItem(u"teamCreateForm"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"team-page-no-team"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
