/*
 * Answers team operations from public fields that a caller fills in beforehand, and changes those
 * fields as a backend would change its rows. Each operation first goes through record, which logs
 * the call and may throw a planned failure, and touches the data only afterwards. A failed
 * operation therefore appears in the log but leaves the data as it was.
 */
#include "teams/InMemoryTeamDataStore.h"

#include "support/UuidSource.h"
#include "support/UuidText.h"

namespace quorvel {

InMemoryTeamDataStore::InMemoryTeamDataStore(UuidSource &uuids)
    : m_uuids(uuids)
{
}

void InMemoryTeamDataStore::record(const QString &operation, const QString &argument)
{
    // Logged before the failure check, so failing calls are listed too. Renaming to "Blue" gives
    // "renameTeam:Blue", while an operation without an argument gives just its name.
    calls.append(argument.isEmpty() ? operation : operation + QLatin1Char(':') + argument);
    const auto failure = m_failures.constFind(operation);
    if (failure == m_failures.cend())
        return;
    // The pointer is copied out first because erase invalidates the iterator. Erasing before the
    // throw makes the failure happen once, and the next call succeeds.
    const std::exception_ptr error = *failure;
    m_failures.erase(failure);
    std::rethrow_exception(error);
}

QCoro::Task<Team> InMemoryTeamDataStore::ensureTeam()
{
    record(QStringLiteral("ensureTeam"));
    // Built on the first call and kept, so later calls return the same id. With the name "Ana" the
    // team is called "Ana's team".
    if (!team)
        team = Team{m_uuids.next(), userId.value_or(QUuid()), name.value_or(QStringLiteral("My")) + QStringLiteral("'s team")};
    const Team current = *team; // a copy: QCoro 0.8 moves from a non-const lvalue given to co_return
    co_return current;
}

QCoro::Task<QList<TeamRosterRow>> InMemoryTeamDataStore::fetchRoster()
{
    record(QStringLiteral("fetchRoster"));
    const QList<TeamRosterRow> rows = roster;
    co_return rows;
}

QCoro::Task<QList<TeamInvite>> InMemoryTeamDataStore::fetchPendingInvites(QUuid teamId)
{
    record(QStringLiteral("fetchPendingInvites"), upperText(teamId));
    // The team id only reaches the log; the whole list is returned without filtering.
    const QList<TeamInvite> pending = invites;
    co_return pending;
}

QCoro::Task<SendInviteResponse> InMemoryTeamDataStore::sendInvite(QString address, QUuid teamId,
                                                                  std::optional<QString> inviterName)
{
    Q_UNUSED(teamId)
    Q_UNUSED(inviterName)
    record(QStringLiteral("sendInvite"), address);
    // Read before the insert, so the first invite to an address reports false and a second reports
    // true.
    const bool existed = alreadyInvited.contains(address);
    alreadyInvited.insert(address);
    co_return SendInviteResponse{m_uuids.next(), QStringLiteral("in-memory"), existed};
}

QCoro::Task<> InMemoryTeamDataStore::revokeInvite(QUuid inviteId)
{
    record(QStringLiteral("revokeInvite"), upperText(inviteId));
    invites.removeIf([&](const TeamInvite &invite) { return invite.id == inviteId; });
    co_return;
}

QCoro::Task<> InMemoryTeamDataStore::renameTeam(QString newName)
{
    record(QStringLiteral("renameTeam"), newName);
    if (team)
        team->name = newName;
    // Roster rows carry their own copy of the team name, and TeamService::refresh takes the name
    // from a row, so both places must change together.
    for (TeamRosterRow &row : roster)
        row.teamName = newName;
    co_return;
}

QCoro::Task<> InMemoryTeamDataStore::removeMember(QUuid memberId)
{
    record(QStringLiteral("removeMember"), upperText(memberId));
    roster.removeIf([&](const TeamRosterRow &row) { return row.userId == memberId; });
    co_return;
}

QCoro::Task<> InMemoryTeamDataStore::leaveTeam()
{
    record(QStringLiteral("leaveTeam"));
    // Without a userId no row matches and the roster stays as it is.
    roster.removeIf([&](const TeamRosterRow &row) { return userId && row.userId == *userId; });
    co_return;
}

QCoro::Task<> InMemoryTeamDataStore::deleteTeam()
{
    record(QStringLiteral("deleteTeam"));
    team.reset();
    roster.clear();
    invites.clear();
    co_return;
}

} // namespace quorvel
