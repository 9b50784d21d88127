#pragma once

#include "teams/TeamDataStore.h"

#include "backend/BackendRequest.h"

namespace quorvel {

class SupabaseService;

// The team store over the backend: each operation is one procedure call, table request or server
// function; no cache, no checks of its own (the backend acts on the signed-in caller's team).
class SupabaseTeamDataStore final : public TeamDataStore
{
public:
    explicit SupabaseTeamDataStore(SupabaseService &supabase);

    std::optional<QUuid> currentUserId() const override;
    std::optional<QString> currentUserEmail() const override;
    std::optional<QString> currentUserName() const override;

    QCoro::Task<Team> ensureTeam() override;
    QCoro::Task<QList<TeamRosterRow>> fetchRoster() override;
    QCoro::Task<QList<TeamInvite>> fetchPendingInvites(QUuid teamId) override;
    QCoro::Task<SendInviteResponse> sendInvite(QString email, QUuid teamId, std::optional<QString> inviterName) override;
    QCoro::Task<> revokeInvite(QUuid inviteId) override;
    QCoro::Task<> renameTeam(QString name) override;
    QCoro::Task<> removeMember(QUuid userId) override;
    QCoro::Task<> leaveTeam() override;
    QCoro::Task<> deleteTeam() override;

    // The TeamError for an error reply body of the invite function ("invite_failed" when it names none).
    static TeamError inviteErrorFromBody(const QByteArray &body);

private:
    QCoro::Task<BackendResponse> callProcedure(QString name, Json params);

    SupabaseService &m_supabase;
};

} // namespace quorvel
