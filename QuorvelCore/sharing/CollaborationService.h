#pragma once

#include "people/Collaborator.h"
#include "people/EntryCollaborator.h"
#include "people/ProjectCollaborator.h"
#include "sharing/PendingTaskInvite.h"
#include "sharing/SharedEntry.h"
#include "teams/TeamRecords.h"
#include "support/Json.h"
#include "support/Logger.h"
#include "support/QuorvelError.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;

enum class CollaborationErrorKind { invitationFailed, sharingFailed, assignmentFailed, operationFailed, notAuthenticated };

// The error of every collaboration operation that throws; what() is the sentence the user sees, the
// reason being the underlying failure's own sentence.
class CollaborationError : public KindedError<CollaborationErrorKind>
{
public:
    static CollaborationError invitationFailed(const QString &reason);
    static CollaborationError sharingFailed(const QString &reason);
    static CollaborationError assignmentFailed(const QString &reason);
    static CollaborationError operationFailed(const QString &reason);
    static CollaborationError notAuthenticated();

private:
    using KindedError::KindedError;
};

// Relations with other users: sharing, task assignment, invitations. Lives on the user-interface
// thread and sends every request through the gateway's client with ids as upper-case UUID text.
// It carries task assignment, which the task data store forwards to, the notes shared with the
// signed-in user, the user's connections and the sharing of one note with one of them.
// What differs between sharing a note and sharing a project: the table, the id column, the log words.
struct CollaborationShareKind;

class CollaborationService : public QObject
{
    Q_OBJECT

public:
    explicit CollaborationService(SupabaseService &service, QObject *parent = nullptr);

    // The process-wide service over the shared gateway, built on first use and never released.
    static CollaborationService &shared();

    // Gives the task to `assigneeId`, stamped now and by the signed-in user. Throws notAuthenticated
    // when nobody is signed in, assignmentFailed when the request fails.
    QCoro::Task<> assignTask(QUuid taskId, QUuid assigneeId);
    // Clears the three assignment columns. Throws operationFailed when the request fails.
    QCoro::Task<> unassignTask(QUuid taskId);
    // The task data store's assignment: nobody clears the assignment, anybody else is assigned.
    QCoro::Task<> setTaskAssignee(QUuid taskId, std::optional<QUuid> assignee);

    // The people the note is shared with, in the backend's order ("get_entry_collaborators"). Never
    // throws: a failure is logged and answers an empty list.
    QCoro::Task<QList<EntryCollaborator>> getEntryCollaborators(QUuid entryId);
    // The people the project is shared with, in the backend's order ("get_project_collaborators"). Never
    // throws: a failure is logged and answers an empty list.
    QCoro::Task<QList<ProjectCollaborator>> getProjectCollaborators(QUuid projectId);

    // Notes other users shared with the signed-in user, in the order of the last successful load.
    const QList<SharedEntry> &sharedWithMe() const { return m_sharedWithMe; }
    void setSharedWithMe(QList<SharedEntry> entries);
    // Replaces sharedWithMe from "get_shared_entries_for_user". Signed out: nothing happens. A failure is
    // logged and keeps the list; nothing is thrown.
    QCoro::Task<> loadSharedEntries();
    // The first share of the note in sharedWithMe.
    std::optional<SharedEntry> sharedEntry(const QUuid &entryId) const;

    // The signed-in user's accepted connections as last loaded; empty until then.
    const QList<Collaborator> &collaborators() const { return m_collaborators; }
    void setCollaborators(QList<Collaborator> collaborators);
    // Replaces collaborators from "get_collaborators". Signed out: nothing happens. A failure is logged
    // and keeps the list; nothing is thrown.
    QCoro::Task<> loadCollaborators();
    // Loads collaborators and pending task invites once per signed-in user (the guard survives sign-out
    // and failures); with nobody signed in it does nothing.
    QCoro::Task<> loadCollaboratorsIfNeeded();

    // The newest open e-mail invitation the user sent for each task.
    const QHash<QUuid, PendingTaskInvite> &pendingTaskInvites() const { return m_pendingTaskInvites; }
    std::optional<PendingTaskInvite> pendingTaskInvite(const QUuid &taskId) const;
    void setPendingTaskInvites(QHash<QUuid, PendingTaskInvite> invites);
    // Replaces pendingTaskInvites from app_invites. Signed out: nothing happens. A failure is logged and
    // keeps the map; nothing is thrown.
    QCoro::Task<> loadPendingTaskInvites();
    // "send-app-invite" with the address trimmed and lower-cased and the profile's full name as inviter.
    // Throws notAuthenticated (nothing sent) or invitationFailed.
    QCoro::Task<SendInviteResponse> inviteByEmail(QString email, InviteContextType contextType,
                                                  std::optional<QUuid> contextId,
                                                  std::optional<SharePermission> permissions);
    // An invite tied to the task, then a reload of pendingTaskInvites.
    QCoro::Task<SendInviteResponse> inviteToTask(QUuid taskId, QString email);
    // Marks the invitation revoked (by its id in lower case) and drops it from pendingTaskInvites; the
    // client's error is thrown unchanged and keeps the map.
    QCoro::Task<> revokeTaskInvite(QUuid inviteId);

    // Shares the note with the other user. Throws notAuthenticated (nothing sent) when nobody is signed
    // in, sharingFailed when the insert fails.
    QCoro::Task<> shareEntry(QUuid entryId, QUuid collaboratorId, SharePermission permission);
    // Deletes the note's shares with the other user. Throws operationFailed when the delete fails; the
    // backend decides who may delete.
    QCoro::Task<> unshareEntry(QUuid entryId, QUuid collaboratorId);
    // The same for a project (table shared_projects); a failed share's sentence still reads "Failed to
    // share entry: …", as the note's does.
    QCoro::Task<> shareProject(QUuid projectId, QUuid collaboratorId, SharePermission permission);
    QCoro::Task<> unshareProject(QUuid projectId, QUuid collaboratorId);

Q_SIGNALS:
    void sharedWithMeChanged();
    void collaboratorsChanged();
    void pendingTaskInvitesChanged();

private:
    QCoro::Task<QList<EntryCollaborator>> getCollaborators(const CollaborationShareKind &kind, QUuid id);
    QCoro::Task<> share(const CollaborationShareKind &kind, QUuid id, QUuid collaboratorId, SharePermission permission);
    QCoro::Task<> unshare(const CollaborationShareKind &kind, QUuid id, QUuid collaboratorId);
    // `self` guards the write after the reply.
    QCoro::Task<> fetchSharedEntries(QPointer<CollaborationService> self);
    QCoro::Task<> fetchCollaborators(QPointer<CollaborationService> self);
    QCoro::Task<> fetchPendingTaskInvites(QPointer<CollaborationService> self, QUuid userId);
    QCoro::Task<SendInviteResponse> sendInvite(SendInviteRequest request);
    // Updates the task's row; a failure is logged as `failureLine` + its sentence and thrown as `failed`.
    QCoro::Task<> updateTaskRow(QUuid taskId, Json columns, QString failureLine,
                                CollaborationError (*failed)(const QString &));

    SupabaseService &m_service;
    QList<SharedEntry> m_sharedWithMe;
    QList<Collaborator> m_collaborators;
    QHash<QUuid, PendingTaskInvite> m_pendingTaskInvites;
    std::optional<QUuid> m_collaboratorsLoadedForUserId;
    Logger m_log{QStringLiteral("CollaborationService")};
};

} // namespace quorvel
