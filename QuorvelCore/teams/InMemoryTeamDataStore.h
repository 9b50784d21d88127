#pragma once

#include "teams/TeamDataStore.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <exception>

namespace quorvel {

class UuidSource;

// A team store kept in memory: the demonstration team's actions and tests run against it. Records each
// operation in `calls`; `failNext(operation, error)` makes the next call of that operation throw.
class InMemoryTeamDataStore final : public TeamDataStore
{
public:
    explicit InMemoryTeamDataStore(UuidSource &uuids);

    std::optional<QUuid> currentUserId() const override { return userId; }
    std::optional<QString> currentUserEmail() const override { return email; }
    std::optional<QString> currentUserName() const override { return name; }

    QCoro::Task<Team> ensureTeam() override;
    QCoro::Task<QList<TeamRosterRow>> fetchRoster() override;
    QCoro::Task<QList<TeamInvite>> fetchPendingInvites(QUuid teamId) override;
    QCoro::Task<SendInviteResponse> sendInvite(QString email, QUuid teamId, std::optional<QString> inviterName) override;
    QCoro::Task<> revokeInvite(QUuid inviteId) override;
    QCoro::Task<> renameTeam(QString name) override;
    QCoro::Task<> removeMember(QUuid userId) override;
    QCoro::Task<> leaveTeam() override;
    QCoro::Task<> deleteTeam() override;

    // Operation names as recorded in `calls`: "ensureTeam", "fetchRoster", "fetchPendingInvites",
    // "sendInvite", "revokeInvite", "renameTeam", "removeMember", "leaveTeam", "deleteTeam".
    void failNext(const QString &operation, std::exception_ptr error) { m_failures.insert(operation, std::move(error)); }

    std::optional<QUuid> userId;
    std::optional<QString> email;
    std::optional<QString> name;
    std::optional<Team> team;
    QList<TeamRosterRow> roster;
    QList<TeamInvite> invites;
    // Addresses the "backend" already holds an invite for.
    QSet<QString> alreadyInvited;
    QStringList calls;

private:
    void record(const QString &operation, const QString &argument = {});

    UuidSource &m_uuids;
    QHash<QString, std::exception_ptr> m_failures;
};

} // namespace quorvel
