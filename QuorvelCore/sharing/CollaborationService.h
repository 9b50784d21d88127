#pragma once

#include "people/Collaborator.h"
#include "people/ConnectionInvitation.h"
#include "people/EntryCollaborator.h"
#include "people/ProjectCollaborator.h"
#include "people/UserSearchResult.h"
#include "sharing/PendingTaskInvite.h"
#include "sharing/SharedEntry.h"
#include "sharing/SharedProject.h"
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

#include <exception>
#include <functional>
#include <optional>

namespace quorvel {

class NotificationCenter;
class PostgrestQuery;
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
    // An operationFailed whose request changed no row: the request was withdrawn or answered meanwhile.
    static CollaborationError requestGone();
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
    // Posted after the signed-in user's waiting e-mail invitations were settled.
    static inline const QString invitesResolvedNotification = QStringLiteral("QuorvelCore.collaborationInvitesResolved");

    // Posts on the process's notification centre.
    explicit CollaborationService(SupabaseService &service, QObject *parent = nullptr);
    CollaborationService(SupabaseService &service, NotificationCenter &notifications, QObject *parent = nullptr);

    // The process-wide service over the shared gateway, built on first use and never released; it
    // follows the signed-in user.
    static CollaborationService &shared();

    // From now on, for the gateway's current user and each new one: a change of user id empties every
    // list (nobody sees the previous account's people and shares), and each distinct signed-in id in a
    // row settles its waiting e-mail invitations once.
    void followSignedInUser();
    std::optional<QUuid> lastResolvedForUserId() const { return m_lastResolvedForUserId; }

    // People search ("search_users"), the query sent as typed. Never throws: signed out, empty or failed
    // answers an empty list.
    QCoro::Task<QList<UserSearchResult>> searchUsers(QString query);
    // A connection request to the user, then a reload of sentInvitations. Throws notAuthenticated
    // (nothing sent) or invitationFailed.
    QCoro::Task<> sendInvitation(QUuid recipientId);
    // Answers a received request; accepting reloads collaborators, then pendingInvitations, declining
    // only pendingInvitations. Throws operationFailed; nothing is reloaded after a failure.
    QCoro::Task<> acceptInvitation(QUuid invitationId);
    QCoro::Task<> declineInvitation(QUuid invitationId);
    // Deletes the connection (either side), then reloads collaborators. Throws operationFailed.
    QCoro::Task<> removeCollaborator(QUuid connectionId);
    // Withdraws a sent request, then reloads sentInvitations. Throws operationFailed.
    QCoro::Task<> cancelInvitation(QUuid invitationId);

    // Open connection requests received and sent, as last loaded.
    const QList<CollaboratorInvitation> &pendingInvitations() const { return m_pendingInvitations; }
    void setPendingInvitations(QList<CollaboratorInvitation> invitations);
    const QList<SentInvitation> &sentInvitations() const { return m_sentInvitations; }
    void setSentInvitations(QList<SentInvitation> invitations);
    qsizetype pendingInvitationCount() const { return m_pendingInvitations.size(); }
    QCoro::Task<> loadPendingInvitations();
    QCoro::Task<> loadSentInvitations();
    // Projects other users shared with the signed-in user ("get_shared_projects_for_user").
    const QList<SharedProject> &sharedProjectsWithMe() const { return m_sharedProjectsWithMe; }
    void setSharedProjectsWithMe(QList<SharedProject> projects);
    QCoro::Task<> loadSharedProjects();
    // The five list loads at once; isLoading is true while they run.
    QCoro::Task<> loadAll();
    bool isLoading() const { return m_isLoading; }
    // What the latest load of the people lists (collaborators, invitations received and sent) threw,
    // until each loads again; none while they all loaded. Announced with listFailuresChanged.
    std::exception_ptr peopleLoadFailure() const;
    // A failure text for screens; nothing in the service writes it.
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }

    // Sets the signed-in user's user name (none or empty: no name), then reloads the profile. Throws
    // notAuthenticated or operationFailed.
    QCoro::Task<> updateUsername(std::optional<QString> username);
    // Whether no profile holds the name (exact match). Empty or a failure answers false.
    QCoro::Task<bool> checkUsername(QString username);

    bool isCollaborator(const QUuid &userId) const;
    bool hasSentInvitation(const QUuid &userId) const;
    std::optional<Collaborator> collaborator(const QUuid &userId) const;
    std::optional<SharePermission> permission(const QUuid &entryId) const;
    // ShareAccess's rule over sharedWithMe.
    bool canEdit(const QUuid &entryId, const std::optional<QString> &ownerId,
                 const std::optional<QUuid> &currentUserId) const;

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
    // Loads collaborators and pending task invites once per signed-in user (the guard survives failures;
    // a change of user clears it); with nobody signed in it does nothing.
    QCoro::Task<> loadCollaboratorsIfNeeded();
    std::optional<QUuid> collaboratorsLoadedForUserId() const { return m_collaboratorsLoadedForUserId; }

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
    // Settles the invitations that waited for the signed-in user ("resolve_pending_invites"). Never throws.
    QCoro::Task<> resolvePendingInvites();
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
    void pendingInvitationsChanged();
    void sentInvitationsChanged();
    void sharedProjectsWithMeChanged();
    void isLoadingChanged();
    void listFailuresChanged();

private:
    QCoro::Task<QList<EntryCollaborator>> getCollaborators(const CollaborationShareKind &kind, QUuid id);
    QCoro::Task<> share(const CollaborationShareKind &kind, QUuid id, QUuid collaboratorId, SharePermission permission);
    QCoro::Task<> unshare(const CollaborationShareKind &kind, QUuid id, QUuid collaboratorId);
    // One list load: the procedure's rows go to `apply` (which decodes, replaces the list and answers
    // the count) unless the service is gone or the user changed while the call ran.
    // A procedure's rows, newest first by `timeColumn` and then by `keyColumn`, read page by page.
    struct ListOrder
    {
        QString timeColumn;
        QString keyColumn;
    };
    QCoro::Task<> loadList(QString procedure, QString what, ListOrder order, std::function<qsizetype(const Json &rows)> apply);
    QCoro::Task<> fetchList(QPointer<CollaborationService> self, QString procedure, QString what, ListOrder order,
                            std::function<qsizetype(const Json &rows)> apply);
    // Whether the user the call started for is still the signed-in one.
    bool stillSignedIn(const std::optional<QUuid> &startedFor) const;
    void signedInUserChanged(std::optional<QUuid> userId);
    void startResolving(QUuid userId);
    QCoro::Task<> resolveFor(QPointer<CollaborationService> self, QUuid userId);
    void clearLists();
    // A change to a connection row: a failure is logged as `failureLine` + its sentence and thrown as
    // `failed`.
    QCoro::Task<> sendChange(PostgrestQuery query, QString failureLine, CollaborationError (*failed)(const QString &));
    // Sends the request; the changed rows come back by default and nobody reads them, so a change that
    // matched no row succeeds (except an accept: nothing accepted is a failure).
    static QCoro::Task<> sendIgnoringReply(PostgrestQuery query);
    QCoro::Task<QList<UserSearchResult>> fetchSearch(QString query);
    QCoro::Task<bool> fetchUsernameFree(QString username);
    // `self` guards the write after the reply.
    QCoro::Task<> fetchPendingTaskInvites(QPointer<CollaborationService> self, QUuid userId);
    QCoro::Task<SendInviteResponse> sendInvite(SendInviteRequest request);
    // Updates the task's row; a failure is logged as `failureLine` + its sentence and thrown as `failed`.
    QCoro::Task<> updateTaskRow(QUuid taskId, Json columns, QString failureLine,
                                CollaborationError (*failed)(const QString &));

    SupabaseService &m_service;
    NotificationCenter &m_notifications;
    QList<Collaborator> m_collaborators;
    QList<CollaboratorInvitation> m_pendingInvitations;
    QList<SentInvitation> m_sentInvitations;
    QList<SharedEntry> m_sharedWithMe;
    QList<SharedProject> m_sharedProjectsWithMe;
    QHash<QUuid, PendingTaskInvite> m_pendingTaskInvites;
    std::optional<QUuid> m_collaboratorsLoadedForUserId;
    bool m_isLoading = false;
    // By procedure: the lists whose latest load failed.
    QHash<QString, std::exception_ptr> m_listFailures;
    std::optional<QString> m_errorMessage;
    bool m_following = false;
    std::optional<QUuid> m_followedUserId;
    std::optional<QUuid> m_lastResolvedForUserId;
    Logger m_log{QStringLiteral("CollaborationService")};
};

} // namespace quorvel
