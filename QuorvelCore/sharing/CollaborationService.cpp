/*
 * Keeps the signed-in user's collaborators, invitations, shares and task invites in memory, and
 * carries task assignment and e-mail invitations to the backend. List loads share one path:
 * loadList calls fetchList, which reads the rows and hands them to a lambda that decodes them and
 * calls the list's setter, which emits its signal. The user id current when a load starts is
 * compared again after the reply, so rows that arrive after a change of account are dropped. The
 * lists are emptied on such a change only once followSignedInUser has been called. Loads log their
 * failures, while assignments and invitations throw.
 */
#include "sharing/CollaborationService.h"

#include "gateway/SupabaseService.h"
#include "people/UserProfile.h"
#include "sharing/CreateSharedEntry.h"
#include "sharing/ShareAccess.h"
#include "sharing/TaskAssignment.h"
#include "support/BackendDates.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

#include <algorithm>

namespace quorvel {

namespace {

const QString tasksTable = QStringLiteral("journal_tasks");
const QString invitesTable = QStringLiteral("app_invites");

QCoro::Task<> discardChangedRows(PostgrestQuery query)
{
    co_await query.executeChangingRows();
}

} // namespace

// The four factories that take a reason put a fixed sentence before it, so
// invitationFailed("timeout") reads "Failed to send invitation: timeout"; callers pass only the
// underlying sentence, without a prefix of their own.
CollaborationError CollaborationError::invitationFailed(const QString &reason)
{
    return CollaborationError(CollaborationErrorKind::invitationFailed, QStringLiteral("Failed to send invitation: ") + reason);
}

CollaborationError CollaborationError::sharingFailed(const QString &reason)
{
    return CollaborationError(CollaborationErrorKind::sharingFailed, QStringLiteral("Failed to share entry: ") + reason);
}

CollaborationError CollaborationError::assignmentFailed(const QString &reason)
{
    return CollaborationError(CollaborationErrorKind::assignmentFailed, QStringLiteral("Failed to assign task: ") + reason);
}

CollaborationError CollaborationError::operationFailed(const QString &reason)
{
    return CollaborationError(CollaborationErrorKind::operationFailed, QStringLiteral("Operation failed: ") + reason);
}

// Shares its kind with operationFailed, so code that switches on the kind cannot tell the two
// apart; only the sentence differs.
CollaborationError CollaborationError::requestGone()
{
    return CollaborationError(CollaborationErrorKind::operationFailed, QStringLiteral("This request is no longer there."));
}

CollaborationError CollaborationError::notAuthenticated()
{
    return CollaborationError(CollaborationErrorKind::notAuthenticated,
                              QStringLiteral("You must be logged in to perform this action."));
}

CollaborationService::CollaborationService(SupabaseService &service, QObject *parent)
    : CollaborationService(service, NotificationCenter::shared(), parent)
{
}

// Both references are kept for the object's whole life, so the gateway and the notification centre
// must outlive it. Nothing is loaded or followed yet: that starts with followSignedInUser and the
// load calls.
CollaborationService::CollaborationService(SupabaseService &service, NotificationCenter &notifications, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_notifications(notifications)
{
    m_log.info(u"🤝", u"Initializing...");
}

void CollaborationService::followSignedInUser()
{
    // A second call would subscribe twice and handle each change of user two times.
    if (m_following)
        return;
    m_following = true;
    // The present user is recorded before subscribing, so a callback that repeats the same id is
    // ignored by signedInUserChanged. Someone already signed in therefore causes no change, and
    // their invitations are started explicitly below.
    m_followedUserId = m_service.currentUserId();
    m_service.subscribeCurrentUserId(this, [this](std::optional<QUuid> userId) { signedInUserChanged(userId); });
    if (m_followedUserId)
        startResolving(*m_followedUserId);
}

void CollaborationService::signedInUserChanged(std::optional<QUuid> userId)
{
    if (userId == m_followedUserId)
        return;
    m_followedUserId = userId;
    clearLists();
    // Failures belong to the previous account's loads; dropping them makes peopleLoadFailure
    // answer null until a load for the new user fails.
    if (!m_listFailures.isEmpty()) {
        m_listFailures.clear();
        Q_EMIT listFailuresChanged();
    }
    if (userId)
        startResolving(*userId);
}

void CollaborationService::startResolving(QUuid userId)
{
    // On the next turn of the event loop: the gateway publishes the user before its signed-in flag.
    QMetaObject::invokeMethod(
        this, [this, userId] { fireAndForget(resolveFor(this, userId), QStringLiteral("CollaborationService.resolve")); },
        Qt::QueuedConnection);
}

QCoro::Task<> CollaborationService::resolveFor(QPointer<CollaborationService> self, QUuid userId)
{
    // A user who has already gone again is settled at their next sign-in.
    if (!self || m_followedUserId != userId || m_lastResolvedForUserId == userId)
        co_return;
    // Set before the wait, so a second queued call for the same id stops at the check above, and a
    // failed attempt is not repeated. Signing out keeps the value: user 1, nobody, user 1 settles
    // once, while user 1, user 2, user 1 settles three times.
    m_lastResolvedForUserId = userId;
    co_await resolvePendingInvites();
}

void CollaborationService::clearLists()
{
    // Without this reset, loadCollaboratorsIfNeeded would skip loading for a user who signs out
    // and back in, although the lists below were emptied.
    m_collaboratorsLoadedForUserId.reset();
    // Each setter emits, so lists that are already empty are left alone and listeners are not told
    // of a change that did not happen.
    if (!m_collaborators.isEmpty())
        setCollaborators({});
    if (!m_pendingInvitations.isEmpty())
        setPendingInvitations({});
    if (!m_sentInvitations.isEmpty())
        setSentInvitations({});
    if (!m_sharedWithMe.isEmpty())
        setSharedWithMe({});
    if (!m_sharedProjectsWithMe.isEmpty())
        setSharedProjectsWithMe({});
    if (!m_pendingTaskInvites.isEmpty())
        setPendingTaskInvites({});
}

bool CollaborationService::stillSignedIn(const std::optional<QUuid> &startedFor) const
{
    // A call started with nobody signed in matches only while nobody is. Just the ids at the start
    // and now are compared, so leaving and returning to the same account in between passes.
    return m_service.currentUserId() == startedFor;
}

QCoro::Task<> CollaborationService::assignTask(QUuid taskId, QUuid assigneeId)
{
    const std::optional<QUuid> me = m_service.currentUserId();
    if (!me)
        throw CollaborationError::notAuthenticated();
    m_log.info(u"📌", QStringLiteral("Assigning task ") + upperText(taskId) + QStringLiteral(" to ") + upperText(assigneeId));
    Json columns = Json::object();
    columns["assigned_to_user_id"] = upperText(assigneeId).toStdString();
    columns["assigned_at"] = DateCoding::formatInternetDateTime(m_service.clock().now()).toStdString();
    columns["assigned_by_user_id"] = upperText(*me).toStdString();
    QCoro::Task<> updating = updateTaskRow(taskId, std::move(columns), QStringLiteral("Failed to assign task: "),
                                           &CollaborationError::assignmentFailed);
    co_await std::move(updating);
    m_log.info(u"✅", QStringLiteral("Task assigned successfully"));
}

QCoro::Task<> CollaborationService::unassignTask(QUuid taskId)
{
    m_log.info(u"📌", QStringLiteral("Unassigning task: ") + upperText(taskId));
    QCoro::Task<> updating = updateTaskRow(taskId, ClearTaskAssignment{}.toJson(), QStringLiteral("Failed to unassign task: "),
                                           &CollaborationError::operationFailed);
    co_await std::move(updating);
    m_log.info(u"✅", QStringLiteral("Task unassigned"));
}

// Sends the request for both assigning and unassigning. The logged and thrown texts are separate:
// a failed unassign with the reason "timeout" logs "Failed to unassign task: timeout" but throws
// "Operation failed: timeout".
QCoro::Task<> CollaborationService::updateTaskRow(QUuid taskId, Json columns, QString failureLine,
                                                  CollaborationError (*failed)(const QString &))
{
    PostgrestQuery query = m_service.client().from(tasksTable);
    // The id filter confines the update to one task, and selecting id alone keeps the returned
    // rows small.
    query.update(std::move(columns)).eq(QStringLiteral("id"), upperText(taskId)).select(QStringLiteral("id"));
    QCoro::Task<CallFailure> sending = failureOf(discardChangedRows(std::move(query)));
    const CallFailure outcome = co_await std::move(sending);
    const std::exception_ptr failure = outcome.error;
    if (!failure)
        co_return;
    const QString reason = failureDescription(failure);
    m_log.error(u"❌", failureLine + reason);
    throw failed(reason);
}

QCoro::Task<> CollaborationService::setTaskAssignee(QUuid taskId, std::optional<QUuid> assignee)
{
    // No assignee means the assignment is cleared, which checks for no signed-in user here,
    // whereas assignTask throws without one.
    if (!assignee) {
        QCoro::Task<> clearing = unassignTask(taskId);
        co_await std::move(clearing);
        co_return;
    }
    QCoro::Task<> assigning = assignTask(taskId, *assignee);
    co_await std::move(assigning);
}

void CollaborationService::setSharedWithMe(QList<SharedEntry> entries)
{
    m_sharedWithMe = std::move(entries);
    Q_EMIT sharedWithMeChanged();
}

QCoro::Task<> CollaborationService::loadSharedEntries()
{
    // The lambda can capture a plain this because fetchList runs it only after finding the service
    // alive. Decoding comes before the setter, so rows that do not decode throw and leave the old
    // list in place. The other list loads are built the same way.
    return loadList(QStringLiteral("get_shared_entries_for_user"), QStringLiteral("shared entries"),
                    {QStringLiteral("shared_at"), QStringLiteral("id")}, [this](const Json &rows) {
        QList<SharedEntry> entries = decodeJsonValue<QList<SharedEntry>>(rows, JsonOptions::withDates(BackendDates::strategy()));
        const qsizetype count = entries.size();
        setSharedWithMe(std::move(entries));
        return count;
    });
}

// The procedure name doubles as the key in m_listFailures, so it has to match the names
// peopleLoadFailure looks up.
QCoro::Task<> CollaborationService::loadList(QString procedure, QString what, ListOrder order,
                                             std::function<qsizetype(const Json &)> apply)
{
    if (!m_service.isAuthenticated())
        co_return;
    m_log.info(u"📥", QStringLiteral("Loading %1...").arg(what));
    QPointer<CollaborationService> self(this);
    const std::optional<QUuid> startedFor = m_service.currentUserId();
    QCoro::Task<CallFailure> loading = failureOf(fetchList(this, procedure, what, std::move(order), std::move(apply)));
    const CallFailure outcome = co_await std::move(loading);
    if (!self)
        co_return;
    if (outcome.error)
        m_log.error(u"❌", QStringLiteral("Failed to load %1: ").arg(what) + failureDescription(outcome.error));
    // Another account's failures are not this one's to show.
    if (!stillSignedIn(startedFor))
        co_return;
    if (outcome.error) {
        m_listFailures.insert(procedure, outcome.error);
        Q_EMIT listFailuresChanged();
    } else if (m_listFailures.remove(procedure) > 0) {
        // remove answers how many entries it dropped, so the signal goes out only when an earlier
        // failure was cleared, not after each good load.
        Q_EMIT listFailuresChanged();
    }
}

std::exception_ptr CollaborationService::peopleLoadFailure() const
{
    // The order decides which failure is answered when several lists failed: collaborators first,
    // then received invitations, then sent ones. value() gives a null pointer for a list without a
    // failure. Failures of shared entries and projects are recorded as well but not looked at
    // here.
    for (const QString &procedure : {QStringLiteral("get_collaborators"), QStringLiteral("get_pending_invitations"),
                                     QStringLiteral("get_sent_invitations")}) {
        if (const std::exception_ptr failure = m_listFailures.value(procedure))
            return failure;
    }
    return nullptr;
}

QCoro::Task<> CollaborationService::fetchList(QPointer<CollaborationService> self, QString procedure, QString what,
                                              ListOrder order, std::function<qsizetype(const Json &)> apply)
{
    const std::optional<QUuid> startedFor = m_service.currentUserId();
    PostgrestQuery call = m_service.client().rpc(procedure);
    // Newest first with undated rows last; the key column settles equal times, so that such rows
    // keep a fixed order from page to page.
    call.order(order.timeColumn, OrderOptions{.ascending = false, .nullsFirst = false}).order(order.keyColumn);
    const BackendResponse response = co_await call.executeAllPages(order.keyColumn);
    const Json rows = parseJson(response.body);
    // Another account's rows never land in this one's lists.
    if (!self || !stillSignedIn(startedFor))
        co_return;
    const qsizetype count = apply(rows);
    m_log.info(u"✅", QStringLiteral("Loaded %1 ").arg(count) + what);
}

void CollaborationService::setCollaborators(QList<Collaborator> collaborators)
{
    // The list is moved in before the signal, so a slot that reads collaborators() sees the new
    // one. The signal goes out even if nothing differs.
    m_collaborators = std::move(collaborators);
    Q_EMIT collaboratorsChanged();
}

QCoro::Task<> CollaborationService::loadCollaborators()
{
    // The order columns differ by procedure and have to exist in its rows: here a row is a
    // connection, so connection_id breaks ties and serves as the page key.
    return loadList(QStringLiteral("get_collaborators"), QStringLiteral("collaborators"),
                    {QStringLiteral("connected_at"), QStringLiteral("connection_id")}, [this](const Json &rows) {
        QList<Collaborator> people = decodeJsonValue<QList<Collaborator>>(rows, JsonOptions::withDates(BackendDates::strategy()));
        const qsizetype count = people.size();
        setCollaborators(std::move(people));
        return count;
    });
}

void CollaborationService::setPendingInvitations(QList<CollaboratorInvitation> invitations)
{
    m_pendingInvitations = std::move(invitations);
    Q_EMIT pendingInvitationsChanged();
}

QCoro::Task<> CollaborationService::loadPendingInvitations()
{
    return loadList(QStringLiteral("get_pending_invitations"), QStringLiteral("pending invitations"),
                    {QStringLiteral("requested_at"), QStringLiteral("invitation_id")}, [this](const Json &rows) {
        QList<CollaboratorInvitation> invitations =
            decodeJsonValue<QList<CollaboratorInvitation>>(rows, JsonOptions::withDates(BackendDates::strategy()));
        const qsizetype count = invitations.size();
        setPendingInvitations(std::move(invitations));
        return count;
    });
}

void CollaborationService::setSentInvitations(QList<SentInvitation> invitations)
{
    m_sentInvitations = std::move(invitations);
    Q_EMIT sentInvitationsChanged();
}

QCoro::Task<> CollaborationService::loadSentInvitations()
{
    return loadList(QStringLiteral("get_sent_invitations"), QStringLiteral("sent invitations"),
                    {QStringLiteral("sent_at"), QStringLiteral("invitation_id")}, [this](const Json &rows) {
        QList<SentInvitation> invitations =
            decodeJsonValue<QList<SentInvitation>>(rows, JsonOptions::withDates(BackendDates::strategy()));
        const qsizetype count = invitations.size();
        setSentInvitations(std::move(invitations));
        return count;
    });
}

void CollaborationService::setSharedProjectsWithMe(QList<SharedProject> projects)
{
    m_sharedProjectsWithMe = std::move(projects);
    Q_EMIT sharedProjectsWithMeChanged();
}

QCoro::Task<> CollaborationService::loadSharedProjects()
{
    return loadList(QStringLiteral("get_shared_projects_for_user"), QStringLiteral("shared projects"),
                    {QStringLiteral("shared_at"), QStringLiteral("project_id")}, [this](const Json &rows) {
        QList<SharedProject> projects =
            decodeJsonValue<QList<SharedProject>>(rows, JsonOptions::withDates(BackendDates::strategy()));
        const qsizetype count = projects.size();
        setSharedProjectsWithMe(std::move(projects));
        return count;
    });
}

QCoro::Task<> CollaborationService::loadAll()
{
    QPointer<CollaborationService> self(this);
    // Raised before the first load starts, since a load already runs up to its first wait when its
    // task is created.
    m_isLoading = true;
    Q_EMIT isLoadingChanged();
    // Tasks start at once: the five calls are in flight together, each list replaced as its reply comes.
    QCoro::Task<> collaborators = loadCollaborators();
    QCoro::Task<> pending = loadPendingInvitations();
    QCoro::Task<> sent = loadSentInvitations();
    QCoro::Task<> entries = loadSharedEntries();
    QCoro::Task<> projects = loadSharedProjects();
    // The order of these waits does not matter: a finished task is passed at once, so the whole
    // takes about as long as the slowest load. Each load keeps its own failure, so one failing
    // does not stop the others.
    co_await std::move(collaborators);
    co_await std::move(pending);
    co_await std::move(sent);
    co_await std::move(entries);
    co_await std::move(projects);
    if (!self)
        co_return;
    m_isLoading = false;
    Q_EMIT isLoadingChanged();
}

bool CollaborationService::isCollaborator(const QUuid &userId) const
{
    return collaborator(userId).has_value();
}

// A linear scan of the last loaded list that answers the first match as a copy. Before a load, or
// after a followed change of user, it finds nobody, so isCollaborator then answers false for
// everyone.
std::optional<Collaborator> CollaborationService::collaborator(const QUuid &userId) const
{
    for (const Collaborator &person : m_collaborators) {
        if (person.collaboratorId == userId)
            return person;
    }
    return std::nullopt;
}

bool CollaborationService::hasSentInvitation(const QUuid &userId) const
{
    return std::any_of(m_sentInvitations.cbegin(), m_sentInvitations.cend(),
                       [&](const SentInvitation &sent) { return sent.recipientId == userId; });
}

std::optional<SharePermission> CollaborationService::permission(const QUuid &entryId) const
{
    // ShareAccess is built over the present list at each call, so the answer follows every
    // setSharedWithMe; before a load it has no shares to work from.
    return ShareAccess{m_sharedWithMe}.permission(entryId);
}

bool CollaborationService::canEdit(const QUuid &entryId, const std::optional<QString> &ownerId,
                                   const std::optional<QUuid> &currentUserId) const
{
    return ShareAccess{m_sharedWithMe}.canEdit(entryId, ownerId, currentUserId);
}

std::optional<SharedEntry> CollaborationService::sharedEntry(const QUuid &entryId) const
{
    return ShareAccess{m_sharedWithMe}.share(entryId);
}

} // namespace quorvel

namespace quorvel {

QCoro::Task<> CollaborationService::loadCollaboratorsIfNeeded()
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId || userId == m_collaboratorsLoadedForUserId)
        co_return;
    // Set before the wait, so a second caller during the load returns at once instead of starting
    // another.
    m_collaboratorsLoadedForUserId = userId;
    QPointer<CollaborationService> self(this);
    co_await loadCollaborators();
    if (!self)
        co_return;
    co_await loadPendingTaskInvites();
}

std::optional<PendingTaskInvite> CollaborationService::pendingTaskInvite(const QUuid &taskId) const
{
    const auto found = m_pendingTaskInvites.constFind(taskId);
    if (found == m_pendingTaskInvites.constEnd())
        return std::nullopt;
    return *found;
}

void CollaborationService::setPendingTaskInvites(QHash<QUuid, PendingTaskInvite> invites)
{
    m_pendingTaskInvites = std::move(invites);
    Q_EMIT pendingTaskInvitesChanged();
}

QCoro::Task<> CollaborationService::loadPendingTaskInvites()
{
    if (!m_service.isAuthenticated())
        co_return;
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        co_return;
    QCoro::Task<CallFailure> loading = failureOf(fetchPendingTaskInvites(this, *userId));
    const CallFailure outcome = co_await std::move(loading);
    if (outcome.error)
        m_log.warning(u"⚠️", QStringLiteral("loadPendingTaskInvites failed: ") + failureDescription(outcome.error));
}

QCoro::Task<> CollaborationService::fetchPendingTaskInvites(QPointer<CollaborationService> self, QUuid userId)
{
    PostgrestQuery query = m_service.client().from(invitesTable);
    // This table is given ids in lower case, unlike the upper-case ids sent for tasks and
    // connections. The expiry filter uses the gateway's clock, so an invitation that has expired
    // but is still marked pending is left out.
    query.select(QStringLiteral("id, context_id, email, created_at"))
        .eq(QStringLiteral("inviter_id"), lowerText(userId))
        .eq(QStringLiteral("context_type"), QStringLiteral("task"))
        .eq(QStringLiteral("status"), QStringLiteral("pending"))
        .gt(QStringLiteral("expires_at"), DateCoding::formatInternetDateTime(m_service.clock().now()));
    const BackendResponse response = co_await query.execute();
    const QList<PendingTaskInvite> rows = decodeJsonValue<QList<PendingTaskInvite>>(
        parseJson(response.body), JsonOptions::withDates(BackendDates::strategy()));
    if (!self || !stillSignedIn(userId))
        co_return;
    QHash<QUuid, PendingTaskInvite> invites;
    for (const PendingTaskInvite &row : rows) {
        // One invitation is kept for each task, the newest. For one task with rows created at
        // 10:00, 12:00 and 11:00, the first is inserted, the second replaces it and the third is
        // skipped; on equal times the later row wins.
        const auto held = invites.constFind(row.taskId);
        if (held == invites.constEnd() || row.createdAt >= held->createdAt)
            invites.insert(row.taskId, row);
    }
    setPendingTaskInvites(std::move(invites));
}

QCoro::Task<SendInviteResponse> CollaborationService::inviteByEmail(QString email, InviteContextType contextType,
                                                                    std::optional<QUuid> contextId,
                                                                    std::optional<SharePermission> permissions)
{
    if (!m_service.isAuthenticated())
        throw CollaborationError::notAuthenticated();
    // Stays empty while no profile is loaded; the request is then built without a name.
    std::optional<QString> inviterName;
    if (const std::optional<UserProfile> &profile = m_service.userProfile())
        inviterName = profile->fullName;
    const SendInviteRequest request{email.trimmed().toLower(), contextType, contextId, permissions, inviterName};
    SendInviteResponse reply;
    std::exception_ptr failure;
    try {
        reply = co_await sendInvite(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Only the sentence of the original error survives: callers get invitationFailed whether
        // the request failed or the reading of its reply did.
        const QString reason = failureDescription(failure);
        m_log.error(u"❌", QStringLiteral("inviteByEmail failed: ") + reason);
        throw CollaborationError::invitationFailed(reason);
    }
    m_log.info(u"✅", QStringLiteral("invite sent (alreadyExisted=%1)")
                          .arg(reply.alreadyExisted ? QStringLiteral("true") : QStringLiteral("false")));
    co_return reply;
}

QCoro::Task<SendInviteResponse> CollaborationService::sendInvite(SendInviteRequest request)
{
    FunctionInvocation invocation;
    invocation.body = request.toJson();
    const FunctionsClient functions = m_service.client().functions();
    const BackendResponse response = co_await functions.invoke(QStringLiteral("send-app-invite"), std::move(invocation));
    co_return SendInviteResponse::fromJson(response.json());
}

QCoro::Task<> CollaborationService::resolvePendingInvites()
{
    if (!m_service.isAuthenticated())
        co_return;
    QPointer<CollaborationService> self(this);
    PostgrestQuery call = m_service.client().rpc(QStringLiteral("resolve_pending_invites"));
    QCoro::Task<CallFailure> resolving = failureOf(sendIgnoringReply(std::move(call)));
    const CallFailure outcome = co_await std::move(resolving);
    if (!self)
        co_return;
    if (outcome.error) {
        m_log.warning(u"⚠️", QStringLiteral("resolve_pending_invites failed: ") + failureDescription(outcome.error));
        co_return;
    }
    // Posted only after success. The lists are not reloaded here, so whoever shows them has to
    // listen for this and load again.
    m_notifications.post(invitesResolvedNotification);
}

QCoro::Task<SendInviteResponse> CollaborationService::inviteToTask(QUuid taskId, QString email)
{
    QPointer<CollaborationService> self(this);
    // A failed invitation throws out of this line, so the reload is skipped. The reply is held in
    // the coroutine's frame and is returned even if the service is gone by then.
    const SendInviteResponse reply = co_await inviteByEmail(email, InviteContextType::task, taskId, std::nullopt);
    if (self)
        co_await loadPendingTaskInvites();
    co_return reply;
}

QCoro::Task<> CollaborationService::revokeTaskInvite(QUuid inviteId)
{
    QPointer<CollaborationService> self(this);
    PostgrestQuery query = m_service.client().from(invitesTable);
    query.update(Json{{"status", "revoked"}}).eq(QStringLiteral("id"), lowerText(inviteId));
    // Sent without sendChange or failureOf, so an error passes straight to the caller and the
    // lines below do not run.
    co_await sendIgnoringReply(std::move(query));
    if (!self)
        co_return;
    // The map is keyed by task, so the invitation has to be looked for among the values. The
    // removal is done on a copy: if the sizes match, the revoked invitation was not held, for
    // example because a newer one for the same task had taken its place, and no signal is emitted.
    QHash<QUuid, PendingTaskInvite> invites = m_pendingTaskInvites;
    invites.removeIf([&](const auto &entry) { return entry.value().id == inviteId; });
    if (invites.size() != m_pendingTaskInvites.size())
        setPendingTaskInvites(std::move(invites));
}

} // namespace quorvel
