/*
 * Checks which team state the demo switch and its mode word produce, passing in a fixed time and a
 * sequential id source so that the results are repeatable.
 */
#include "TeamDemo.h"

#include "support/UuidSource.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

TEST(TeamDemoTest, NothingWithoutTheSwitchAndItsModeWord)
{
    SequentialUuidSource uuids;
    // A missing word, different capitals and a longer switch name each give no state at all.
    for (const QStringList &arguments : {QStringList{u"app"_s}, QStringList{u"app"_s, u"--demo-team"_s},
                                         QStringList{u"app"_s, u"--Demo-team"_s, u"owner"_s},
                                         QStringList{u"app"_s, u"--demo-teams"_s, u"owner"_s}}) {
        EXPECT_FALSE(TeamDemo::requestedState(arguments, now, uuids)) << arguments.join(u' ').toStdString();
    }
    const QUuid first = uuids.next();
    // A new source starts the same sequence, so equal first ids prove that the refused requests
    // took none.
    EXPECT_EQ(first, SequentialUuidSource().next()) << "no id drawn";
}

TEST(TeamDemoTest, OwnerMemberAndAnyOtherWord)
{
    SequentialUuidSource uuids;
    const std::optional<TeamState> owner = TeamDemo::requestedState({u"app"_s, u"--demo-team"_s, u"owner"_s}, now, uuids);
    ASSERT_TRUE(owner && owner->isOwner());
    const QList<TeamMember> members = owner->members();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].role, TeamRole::owner);
    // Dates are offsets from the time passed in: the owner joined 9 days before it, the member 2
    // days before, and the invite below runs out 29 days after.
    EXPECT_EQ(members[0].joinedAt, now.addSecs(-777600));
    EXPECT_EQ(members[1].joinedAt, now.addSecs(-172800));
    EXPECT_EQ(owner->team()->ownerId, members[0].userId);
    EXPECT_TRUE(owner->team()->name.endsWith(u"'s team"_s));
    ASSERT_EQ(owner->invites().size(), 1);
    EXPECT_EQ(owner->invites()[0].expiresAt, now.addSecs(2505600));

    const std::optional<TeamState> member = TeamDemo::requestedState({u"--demo-team"_s, u"member"_s}, now, uuids);
    ASSERT_TRUE(member && member->isMember());
    ASSERT_EQ(member->members().size(), 2);
    EXPECT_EQ(member->members()[0].role, TeamRole::owner);
    EXPECT_EQ(member->team()->ownerId, member->members()[0].userId);
    EXPECT_TRUE(member->invites().isEmpty());

    // An unknown word still yields a state, one without a team, which differs from the empty
    // answer given when the word is missing.
    const std::optional<TeamState> other = TeamDemo::requestedState({u"--demo-team"_s, u"Owner"_s}, now, uuids);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->isNoTeam());
}

} // namespace
} // namespace quorvel::test
