#pragma once

#include "support/QuorvelError.h"
#include "teams/TeamRecords.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

enum class TeamErrorKind { server, notAuthenticated };

// Team failures; `server` carries the backend's machine code (or "invite_failed").
class TeamError : public KindedError<TeamErrorKind>
{
public:
    static TeamError server(QString code) { return TeamError(TeamErrorKind::server, std::move(code)); }
    static TeamError notAuthenticated() { return TeamError(TeamErrorKind::notAuthenticated, {}); }

    const QString &code() const noexcept { return m_code; }
    static QString describe(TeamErrorKind kind, const QString &code);

    friend bool operator==(const TeamError &a, const TeamError &b) { return a.kind() == b.kind() && a.m_code == b.m_code; }

private:
    TeamError(TeamErrorKind kind, QString code)
        : KindedError(kind, describe(kind, code))
        , m_code(std::move(code))
    {
    }

    QString m_code;
};

// Everything the team page knows of the user's team passes through this seam. Operations fail with
// the backend client's errors (sendInvite maps the invite function's error replies to TeamError).
class TeamDataStore
{
public:
    virtual ~TeamDataStore() = default;

    virtual std::optional<QUuid> currentUserId() const = 0;
    virtual std::optional<QString> currentUserEmail() const = 0;
    virtual std::optional<QString> currentUserName() const = 0;

    // The caller's team, made (owned by the caller) when there is none.
    virtual QCoro::Task<Team> ensureTeam() = 0;
    // One row per member in the backend's order; empty when the caller is on no team.
    virtual QCoro::Task<QList<TeamRosterRow>> fetchRoster() = 0;
    // Pending invites of the team, oldest first (expired ones included).
    virtual QCoro::Task<QList<TeamInvite>> fetchPendingInvites(QUuid teamId) = 0;
    virtual QCoro::Task<SendInviteResponse> sendInvite(QString email, QUuid teamId, std::optional<QString> inviterName) = 0;
    virtual QCoro::Task<> revokeInvite(QUuid inviteId) = 0;
    virtual QCoro::Task<> renameTeam(QString name) = 0;
    virtual QCoro::Task<> removeMember(QUuid userId) = 0;
    virtual QCoro::Task<> leaveTeam() = 0;
    virtual QCoro::Task<> deleteTeam() = 0;
};

} // namespace quorvel
