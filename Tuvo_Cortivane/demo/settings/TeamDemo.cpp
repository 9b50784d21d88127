/*
 * Turns the launch arguments into a ready TeamState: it finds the switch, reads the word after it
 * and fills in a team, its members and, for an owner, one invite. Ids come from the given source
 * and dates are offsets from the given time, so a fixed source and time give the same state again.
 */
#include "TeamDemo.h"

#include "support/UuidSource.h"

namespace quorvel::TeamDemo {

namespace {

struct DemoPerson
{
    QString firstName;
    QString lastName;
    QString email;

    QString displayName() const { return firstName + QLatin1Char(' ') + lastName; }
    QString teamName() const { return firstName + QStringLiteral("'s team"); }
};

const DemoPerson personA{QStringLiteral("Maya"), QStringLiteral("Lindqvist"), QStringLiteral("maya.lindqvist@example.com")};
const DemoPerson personB{QStringLiteral("Tomas"), QStringLiteral("Brandt"), QStringLiteral("tomas.brandt@example.com")};
const QString invitedAddress = QStringLiteral("jordan.reyes@example.com");

} // namespace

std::optional<TeamState> requestedState(const QStringList &arguments, const QDateTime &now, UuidSource &uuids)
{
    // A switch that comes last has no word after it: with two arguments and the switch at 1, at +
    // 1 is 2 and nothing is returned.
    const qsizetype at = arguments.indexOf(QString::fromUtf16(launchSwitch));
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    // Drawn before the mode is read, so the two people and the team get the same draws in every
    // mode; the invite takes a fourth.
    const QUuid idA = uuids.next();
    const QUuid idB = uuids.next();
    const QUuid teamId = uuids.next();
    const QString &mode = arguments.at(at + 1);
    if (mode == u"owner") {
        const Team team{teamId, idA, personA.teamName()};
        const QList<TeamMember> members{
            {idA, TeamRole::owner, now.addSecs(-777600), personA.displayName(), personA.email},
            {idB, TeamRole::member, now.addSecs(-172800), personB.displayName(), personB.email}};
        // Sent one day ago and open for 29 more, which makes a span of 30 days.
        const QList<TeamInvite> invites{{uuids.next(), invitedAddress, now.addSecs(-86400), now.addSecs(2505600)}};
        return TeamState::owner(team, members, invites);
    }
    if (mode == u"member") {
        // The two people swap roles here: the second now owns the team and the first is the
        // member.
        const Team team{teamId, idB, personB.teamName()};
        const QList<TeamMember> members{
            {idB, TeamRole::owner, now.addSecs(-777600), personB.displayName(), personB.email},
            {idA, TeamRole::member, now.addSecs(-172800), personA.displayName(), personA.email}};
        return TeamState::member(team, members);
    }
    return TeamState::noTeam();
}

} // namespace quorvel::TeamDemo
