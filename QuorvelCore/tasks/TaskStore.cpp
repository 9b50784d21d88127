/*
 * Keeps the signed-in account's tasks and their contexts in memory, and puts a change in that list
 * before the backend has answered. Loads fetch rows, merge them with tasks whose writes are still
 * open, and replace the list unless a newer load or another account has overtaken them. Most edits
 * run through mutate(), which applies, announces, sends, and then either re-sorts and queues a
 * note copy or takes its own fields back. Writes are counted per task so that a read crossing them
 * cannot bring back old values. Coroutines hold a QPointer to the store and check it after
 * suspending, before they touch members.
 */
#include "tasks/TaskStore.h"

#include "gateway/LoadFailure.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/OwnChangeUndo.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/NoteWriteQueue.h"
#include "tasks/TaskAnalytics.h"
#include "tasks/TaskDataStore.h"
#include "tasks/TaskJSONBMirror.h"
#include "tasks/TaskListOrder.h"
#include "tasks/TaskPeopleInfo.h"
#include "tasks/TaskReorder.h"

#include <QtCore/QPointer>
#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace quorvel {

namespace {

// A logger outside the object, because the note copies run in functions without a TaskStore and
// cannot reach m_log. It is built on first use and kept from then on.
const Logger &storeLog()
{
    static const Logger log(QStringLiteral("TaskStore"));
    return log;
}

// The returned function holds the bare pointer, so the data store must outlive whatever keeps the
// function.
TaskJSONBMirror::ReadNote readNoteOf(TaskDataStore *store)
{
    return [store](QUuid noteId) { return store->fetchEntry(noteId); };
}

// With an ifUpdatedAt text the write goes through updateEntryIf, which is handed that text as its
// condition; without one the fields go out through the plain updateEntry. The bare pointer must
// stay valid as long as the function is used.
TaskJSONBMirror::WriteNote writeNoteOf(TaskDataStore *store)
{
    return [store](QUuid noteId, std::optional<QString> ifUpdatedAt, Json fields) {
        return ifUpdatedAt ? store->updateEntryIf(noteId, *ifUpdatedAt, std::move(fields))
                           : store->updateEntry(noteId, std::move(fields));
    };
}

// The clock is read when the function is called, not when it is made, so a copy that waited in the
// queue is stamped with the time it runs.
std::function<QString()> nowOf(const Clock *clock)
{
    return [clock] { return DateCoding::formatInternetDateTimeWithFraction(clock->now()); };
}

// A copy whose store went away before its turn on a shared queue.
QCoro::Task<> skippedMirror()
{
    co_return;
}

} // namespace

// Given no queue, the store creates one and remembers that it is its own, which decides in the
// destructor whether waiting copies may be dropped. A queue passed in may hold copies of other
// writers.
TaskStore::TaskStore(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_data(collaborators.dataStore)
    , m_clock(collaborators.clock)
    , m_uuids(collaborators.uuids)
    , m_analytics(collaborators.analytics)
    , m_zone(collaborators.zone)
    , m_mirrors(collaborators.noteWrites ? collaborators.noteWrites : NoteWriteQueue::create())
    , m_ownsMirrors(!collaborators.noteWrites)
{
}

// Note copies that have not started would reach a data store that may go with this store.
QTimeZone TaskStore::zone() const
{
    // With no zone given, the system's is asked for on every call rather than kept from
    // construction.
    return m_zone.value_or(QTimeZone::systemTimeZone());
}

TaskStore::~TaskStore()
{
    // A shared queue runs on for its other writers; this store's waiting copies then find it gone.
    if (m_ownsMirrors)
        m_mirrors->dropWaiting();
}

// ---- published state ------------------------------------------------------------------------------

void TaskStore::replaceTasks(QList<JournalTask> tasks)
{
    // The whole list is exchanged, so no index a listener kept still holds; the reset announcement
    // says so.
    m_tasks.assign(std::move(tasks));
    announce(TaskListChange{TaskListChange::Kind::reset});
}

// Call this after the list has been edited, since listeners may read the list at once. The first
// signal carries which row changed and how, the second only that something did; both go out for
// every announcement.
void TaskStore::announce(TaskListChange change)
{
    Q_EMIT tasksEdited(change);
    Q_EMIT tasksChanged();
}

void TaskStore::removeAll(const QUuid &taskId)
{
    // The position has to be looked up before the removal. A single removed row can be announced
    // by that position; when none or several went, one index would not describe it, so a default
    // change is announced.
    const qsizetype at = m_tasks.indexOf(taskId);
    const qsizetype removed = m_tasks.removeAll(taskId);
    announce(removed == 1 ? TaskListChange{TaskListChange::Kind::removed, at} : TaskListChange{});
}

void TaskStore::setWriteFailure(QString sentence)
{
    // An empty sentence clears the failure. The cause is dropped before the comparison below, so
    // it goes even when the sentence was empty already; the same sentence a second time raises no
    // signal.
    if (sentence.isEmpty())
        m_writeFailureCause = nullptr;
    if (m_writeFailure == sentence)
        return;
    m_writeFailure = std::move(sentence);
    Q_EMIT writeFailureChanged();
}

void TaskStore::sayRefused(const QString &headline, const std::exception_ptr &failure)
{
    const QString sentence = headline + loadFailureReason(failure);
    setErrorMessage(sentence);
    // The cause is stored before setWriteFailure() emits, so a listener of writeFailureChanged
    // finds the cause that belongs to the new sentence. The general error message takes the same
    // text.
    m_writeFailureCause = failure;
    setWriteFailure(sentence);
}

void TaskStore::setContexts(QHash<QUuid, TaskContext> contexts)
{
    m_contexts = std::move(contexts);
    Q_EMIT contextsChanged();
}

void TaskStore::setIsLoading(bool value)
{
    m_isLoading = value;
    Q_EMIT isLoadingChanged();
}

void TaskStore::setErrorMessage(std::optional<QString> message)
{
    // Unlike setWriteFailure(), this emits even when the message is the same as before.
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

qsizetype TaskStore::indexOf(const QUuid &taskId) const
{
    return m_tasks.indexOf(taskId);
}

void TaskStore::logFailure(const QString &what, std::exception_ptr error) const
{
    m_log.warning(u"", what + failureDescription(error));
}

// ---- look-ups --------------------------------------------------------------------------------------

std::optional<JournalTask> TaskStore::taskWithId(const QUuid &taskId) const
{
    const qsizetype index = indexOf(taskId);
    if (index < 0)
        return std::nullopt;
    // A copy of the row: editing it does not change the list, and it may be out of date after the
    // next change.
    return m_tasks[index];
}

std::optional<TaskContext> TaskStore::context(const QUuid &taskId) const
{
    const auto found = m_contexts.constFind(taskId);
    if (found == m_contexts.cend())
        return std::nullopt;
    return *found;
}

QList<JournalTask> TaskStore::tasksInProject(const QUuid &projectId) const
{
    QList<JournalTask> result;
    for (const JournalTask &task : m_tasks) {
        // The project is read from the context, not from the task's own projectId. A task without
        // a context is in no project here, and a change of project shows only once takeProject()
        // has updated the context.
        const auto found = m_contexts.constFind(task.id);
        if (found != m_contexts.cend() && found->projectId == projectId)
            result.append(task);
    }
    return result;
}

QList<JournalTask> TaskStore::todoListTasks() const
{
    QList<JournalTask> result;
    for (const JournalTask &task : m_tasks) {
        if (task.addedToTodoList)
            result.append(task);
    }
    return result;
}

int TaskStore::openTodoListCount() const
{
    return int(std::count_if(m_tasks.cbegin(), m_tasks.cend(),
                             [](const JournalTask &task) { return task.addedToTodoList && !task.isCompleted; }));
}

QList<ActionListSection> TaskStore::sections(const QDateTime &now) const
{
    return TaskDateBuckets::sections(m_tasks.toList(), now, zone());
}

// ---- loading ---------------------------------------------------------------------------------------

QCoro::Task<> TaskStore::load(bool force)
{
    // The store can be destroyed while a read is out, so this pointer is tested after each
    // suspension before any member is used.
    const QPointer<TaskStore> self(this);
    const std::optional<QUuid> account = m_data.currentUserId();
    // Another account, or none, has taken over since the last load: its predecessor's tasks go at
    // once, before the new read, so they are not on show while it runs. Clearing m_hasLoaded also
    // makes the unforced load below go ahead.
    if (m_hasLoaded && account != m_loadedAccountId) {
        replaceTasks({});
        setContexts({});
        m_hasLoaded = false;
        m_lastLoadedAt.reset();
        m_loadFailure = nullptr;
        setErrorMessage(std::nullopt);
    }
    if (m_hasLoaded && !force)
        co_return;
    // A read of this account is out: this load is that read, and ends when it has.
    if (!force && m_loadsInFlight > 0 && m_readAccount == account) {
        // A loop, because the signal may wake several waiters and one of them may have started
        // another read before this one runs. A joined load returns whatever the result was; a
        // failure is left in the store's state by the read itself.
        while (m_loadsInFlight > 0) {
            co_await qCoro(this, &TaskStore::readsEnded);
            if (!self)
                co_return;
        }
        co_return;
    }

    setIsLoading(true);
    // From here each way out must go through finishLoad() exactly once, or the list would stay
    // loading and waiters would not wake. The exception is a destroyed store, which has no count
    // left to correct.
    ++m_loadsInFlight;
    m_readAccount = account;
    // The ticket marks this read as the newest. If a forced load begins while it is out, this
    // one's answer is thrown away, whichever of the two ends first.
    const LatestLoad::Ticket ticket = m_loads.begin();

    TaskList fetched;
    std::exception_ptr failure;
    try {
        QCoro::Task<TaskList> fetching = m_data.fetchTasks();
        fetched = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Tested before the failure, so that an overtaken read neither replaces the list nor puts its
    // error over the newer read's state.
    if (!m_loads.isLatest(ticket)) {
        finishLoad();
        co_return;
    }
    if (failure) {
        // The tasks already listed stay, and m_hasLoaded keeps its value: a failed refresh leaves
        // the old list in view, and after a failed first load the next unforced call tries again.
        m_loadFailure = failure;
        setErrorMessage(failureDescription(failure));
        logFailure(QStringLiteral("load failed: "), failure);
        finishLoad();
        co_return;
    }
    // The user changed while the rows were on their way; they belong to the earlier account and
    // must not be listed under the new one.
    if (m_data.currentUserId() != account) {
        finishLoad();
        co_return;
    }

    // The second request is made only when some fetched task names a person whose details are
    // needed. It suspends again, so account and ticket have to be checked a second time
    // afterwards.
    const QSet<QUuid> people = TaskPeopleInfo::userIdsNeedingInfo(fetched.tasks, account);
    if (!people.isEmpty()) {
        QHash<QUuid, SharedUserInfo> infos;
        try {
            QCoro::Task<QHash<QUuid, SharedUserInfo>> lookingUp = m_data.fetchUserInfos(people);
            infos = co_await std::move(lookingUp);
        } catch (...) {
            // Without names the tasks still show; nothing to tell the user.
        }
        if (!self)
            co_return;
        TaskPeopleInfo::attach(infos, fetched.tasks);
        if (m_data.currentUserId() != account || !m_loads.isLatest(ticket)) {
            finishLoad();
            co_return;
        }
    }

    // Merged after the last suspension, so the writes it looks at are those open now. Nothing from
    // here to finishLoad() waits, which keeps another coroutine from resuming between the merge
    // and the new list.
    TaskList merged = mergeWithPendingWrites(std::move(fetched));
    replaceTasks(std::move(merged.tasks));
    setContexts(std::move(merged.contexts));
    m_loadedAccountId = account;
    m_hasLoaded = true;
    // Age counts from the moment the answer was taken over, not from when the read was sent.
    m_lastLoadedAt = m_clock.now();
    m_loadFailure = nullptr;
    setErrorMessage(std::nullopt);
    finishLoad();
}

void TaskStore::finishLoad()
{
    // An older read that ends before a newer one leaves the list loading.
    --m_loadsInFlight;
    // With two reads out, the first to end takes the count from 2 to 1 and loading stays true; the
    // second takes it to 0.
    setIsLoading(m_loadsInFlight > 0);
    if (m_loadsInFlight == 0) {
        // Settled writes are kept until no read is out, since any read still running may have been
        // answered before they landed. Clearing earlier would let such a read bring back the old
        // row.
        m_writesSettledDuringLoad.clear();
        Q_EMIT readsEnded();
    }
}

TaskList TaskStore::mergeWithPendingWrites(TaskList fetched) const
{
    // Two groups of tasks are held against the fetched rows: those with a write still open, and
    // those whose write ended while a read was out. For both, the answer may show the task as it
    // was before the write.
    QSet<QUuid> protectedIds = m_writesSettledDuringLoad;
    for (auto it = m_writesInFlight.cbegin(); it != m_writesInFlight.cend(); ++it)
        protectedIds.insert(it.key());
    if (protectedIds.isEmpty())
        return fetched;

    TaskList result;
    result.contexts = std::move(fetched.contexts);
    // Fetched rows of protected tasks are left out here, and the local rows are put in below.
    // Taking both would list a task twice.
    for (JournalTask &task : fetched.tasks) {
        if (!protectedIds.contains(task.id))
            result.tasks.append(std::move(task));
    }
    for (const QUuid &id : std::as_const(protectedIds)) {
        // A protected task missing from the local list was deleted here, so its fetched row stays
        // out and its context goes too. One that is present keeps its local row even if the server
        // did not send it, as with a task just added.
        const qsizetype index = indexOf(id);
        if (index < 0) {
            result.contexts.remove(id);
            continue;
        }
        result.tasks.append(m_tasks[index]);
        const auto local = m_contexts.constFind(id);
        if (local != m_contexts.cend())
            result.contexts.insert(id, *local);
    }
    return result;
}

QCoro::Task<> TaskStore::reloadIfStale()
{
    // Refreshing is for a list that has been loaded once; the first load has to be asked for
    // through load().
    if (!m_hasLoaded)
        co_return;
    // Without a load time the age is the largest number, so the list counts as stale. An age of
    // exactly staleAfterMs is still fresh.
    const qint64 ageMs = m_lastLoadedAt ? m_lastLoadedAt->msecsTo(m_clock.now()) : std::numeric_limits<qint64>::max();
    if (ageMs <= staleAfterMs)
        co_return;
    QCoro::Task<> loading = load(true);
    co_await std::move(loading);
}

// ---- writes in flight ------------------------------------------------------------------------------

void TaskStore::beginWrite(const QUuid &taskId)
{
    // A count rather than a flag, because one task can have several writes open, such as a title
    // edit during a rank change. Each call needs one endWrite() after the backend's answer.
    m_writesInFlight[taskId] += 1;
}

void TaskStore::endWrite(const QUuid &taskId)
{
    const auto found = m_writesInFlight.find(taskId);
    // With two writes open the first end leaves 1 and the task stays protected; the last one
    // removes the entry. An id with no entry is tolerated.
    if (found != m_writesInFlight.end() && *found > 1)
        --*found;
    else
        m_writesInFlight.remove(taskId);
    // The write has ended, but a read now out may have been answered before it, so the task stays
    // protected until the reads are done.
    if (m_loadsInFlight >= 1)
        m_writesSettledDuringLoad.insert(taskId);
}

void TaskStore::resortIfNeeded()
{
    // Only a changed sequence of ids is a new order; the tasks changed since the last one move.
    if (const std::optional<TaskListChange> change = m_tasks.place())
        announce(*change);
}

// ---- changing a task -------------------------------------------------------------------------------

namespace {

// What a failed local change gives back: each field it set that still holds what it set.
void undoOwnChange(JournalTask &current, const JournalTask &before, const JournalTask &changedTo)
{
    // The list decides what a failed change can give back: a JournalTask field that a LocalChange
    // sets but that is not named here would keep its new value after a refusal. Add new editable
    // fields to it.
    revertOwnFields(current, before, changedTo, &JournalTask::entryId, &JournalTask::projectId, &JournalTask::title,
                    &JournalTask::description, &JournalTask::isCompleted, &JournalTask::addedToTodoList,
                    &JournalTask::completedAt, &JournalTask::priority, &JournalTask::order, &JournalTask::scheduledDate,
                    &JournalTask::createdAt, &JournalTask::wasAutoAdded, &JournalTask::eisenhowerQuadrant,
                    &JournalTask::listRank, &JournalTask::remindAt, &JournalTask::remindedAt, &JournalTask::isRecurring,
                    &JournalTask::recurrenceFrequency, &JournalTask::parentTaskId, &JournalTask::recurrenceEndDate,
                    &JournalTask::assignedToUserId, &JournalTask::assignedAt, &JournalTask::assignedByUserId,
                    &JournalTask::assigneeInfo, &JournalTask::ownerUserId, &JournalTask::ownerInfo);
}

} // namespace

// The common path of single-task edits. The change is applied and announced first, then the remote
// call is made; success queues the note copy, failure takes the change back and tells the user.
// Arguments come by value because the coroutine still needs them after the caller's own are gone.
QCoro::Task<CallFailure> TaskStore::mutate(QUuid taskId, LocalChange change, RemoteCall remote)
{
    const QPointer<TaskStore> self(this);
    const qsizetype index = indexOf(taskId);
    // For a task not in the list nothing is changed or sent, and the empty result looks the same
    // as success. Callers that need to know look at the list afterwards, as setAssignee() does.
    if (index < 0)
        co_return CallFailure{};
    // Two copies are kept, before and after the change. Together they tell which fields this
    // change set and what it set them to, which the undo compares with the row as it stands later.
    const JournalTask snapshot = m_tasks[index];
    change(m_tasks.edit(index));
    const JournalTask changedTo = m_tasks[index];
    announce(TaskListChange{TaskListChange::Kind::updated, index});
    beginWrite(taskId);

    QCoro::Task<CallFailure> writing = failureOf(remote());
    const CallFailure outcome = co_await std::move(writing);
    const std::exception_ptr failure = outcome.error;
    if (!self)
        co_return outcome;
    if (!failure) {
        // The row moves to its new place only once the backend has accepted the change, so a
        // refused edit does not make it jump away and back.
        resortIfNeeded();
        scheduleMirror(taskId);
        endWrite(taskId);
        setWriteFailure(QString());
        co_return CallFailure{};
    }
    // Looked up again, since the row may have moved or gone while the call was out. If it has gone
    // there is nothing to revert, but the failure is still reported.
    const qsizetype now = indexOf(taskId);
    if (now >= 0) {
        // Only this change goes back, field by field where it still stands: a load, a live row or
        // another write of the task that landed meanwhile keeps what it brought.
        JournalTask reverted = m_tasks[now];
        undoOwnChange(reverted, snapshot, changedTo);
        m_tasks.edit(now) = std::move(reverted);
        announce(TaskListChange{TaskListChange::Kind::updated, now});
    }
    sayRefused(QStringLiteral("Couldn't update task: "), failure);
    logFailure(QStringLiteral("mutate(") + upperText(taskId) + QStringLiteral(") failed: "), failure);
    endWrite(taskId);
    co_return outcome;
}

// The outcome is not returned: mutate() reports a refusal through the store's failure state. Only
// the id of the passed task is used, so an older copy of it does no harm to other fields.
QCoro::Task<> TaskStore::setCompleted(JournalTask task, bool completed)
{
    const QPointer<TaskStore> self(this);
    const QDateTime now = m_clock.now();
    TaskDataStore *store = &m_data;
    const QUuid id = task.id;
    LocalChange change = [completed, now](JournalTask &t) {
        t.isCompleted = completed;
        t.completedAt = completed ? std::optional<QDateTime>(now) : std::nullopt;
    };
    RemoteCall remote = [store, id, completed] { return store->setTaskCompleted(id, completed); };
    QCoro::Task<CallFailure> writing = mutate(id, std::move(change), std::move(remote));
    co_await std::move(writing);
    if (!self || !m_reportsAnalytics)
        co_return;
    const qsizetype index = indexOf(id);
    // The event is sent only if the list now shows the wanted state, which a refused change
    // normally does not after its undo. Its details come from the current row, not from the copy
    // passed in.
    if (index >= 0 && m_tasks[index].isCompleted == completed)
        MacAnalytics::taskCompleted(m_analytics, completed, m_tasks[index].wasAutoAdded,
                                    m_tasks[index].entryId.has_value());
}

QCoro::Task<CallFailure> TaskStore::setQuadrant(JournalTask task, EisenhowerQuadrant quadrant)
{
    // Compared by the effective quadrant of the task passed in. When it matches, nothing is
    // written, so a quadrant the task merely works out to is not stored as an explicit one.
    if (task.effectiveQuadrant() == quadrant)
        co_return CallFailure{};
    TaskDataStore *store = &m_data;
    const QUuid id = task.id;
    LocalChange change = [quadrant](JournalTask &t) { t.eisenhowerQuadrant = quadrant; };
    RemoteCall remote = [store, id, quadrant] { return store->setTaskQuadrant(id, quadrant); };
    QCoro::Task<CallFailure> writing = mutate(id, std::move(change), std::move(remote));
    co_return co_await std::move(writing);
}

QCoro::Task<> TaskStore::setOnTodoList(JournalTask task, bool onList)
{
    TaskDataStore *store = &m_data;
    const QUuid id = task.id;
    LocalChange change = [onList](JournalTask &t) { t.addedToTodoList = onList; };
    RemoteCall remote = [store, id, onList] { return store->setTaskOnTodoList(id, onList); };
    QCoro::Task<CallFailure> writing = mutate(id, std::move(change), std::move(remote));
    co_await std::move(writing);
}

QCoro::Task<bool> TaskStore::setAssignee(JournalTask task, std::optional<QUuid> assignee,
                                         std::optional<SharedUserInfo> assigneeInfo)
{
    const QPointer<TaskStore> self(this);
    const QUuid id = task.id;
    bool added = false;
    // A task not yet listed is put in first, with a context, because mutate() does nothing for an
    // id it cannot find. The flag records that this call added it, so that only then is it taken
    // out again.
    if (indexOf(id) < 0) {
        m_tasks.append(task);
        announce(TaskListChange{TaskListChange::Kind::inserted, m_tasks.size() - 1});
        m_contexts.insert(id, TaskContext{task.projectId, task.entryId, std::nullopt});
        Q_EMIT contextsChanged();
        resortIfNeeded();
        added = true;
    }
    const std::optional<QUuid> me = m_data.currentUserId();
    const QDateTime now = m_clock.now();
    TaskDataStore *store = &m_data;
    // Clearing the assignee also clears time, assigner and person details, so the four fields stay
    // in step and no old name is left on an unassigned task.
    LocalChange change = [assignee, assigneeInfo, me, now](JournalTask &t) {
        t.assignedToUserId = assignee;
        t.assignedAt = assignee ? std::optional<QDateTime>(now) : std::nullopt;
        t.assignedByUserId = assignee ? me : std::nullopt;
        t.assigneeInfo = assignee ? assigneeInfo : std::nullopt;
    };
    RemoteCall remote = [store, id, assignee] { return store->setTaskAssignee(id, assignee); };
    QCoro::Task<CallFailure> writing = mutate(id, std::move(change), std::move(remote));
    co_await std::move(writing);
    if (!self)
        co_return false;

    const qsizetype index = indexOf(id);
    // Success is read from the list, not from the call's outcome: the task must still be there and
    // carry the wanted assignee.
    const bool result = index >= 0 && m_tasks[index].assignedToUserId == assignee;
    if (!result && added) {
        removeAll(id);
        m_contexts.remove(id);
        Q_EMIT contextsChanged();
    }
    co_return result;
}

QCoro::Task<CallFailure> TaskStore::updateDetails(JournalTask task, std::optional<QString> title,
                                                         FieldChange<QString> description,
                                                         std::optional<QDateTime> scheduledDate,
                                                         std::optional<TaskPriority> priority,
                                                         FieldChange<QUuid> projectId)
{
    const QPointer<TaskStore> self(this);
    TaskDataStore *store = &m_data;
    const QUuid id = task.id;
    RemoteCall remote = [store, id, title, description, scheduledDate, priority, projectId] {
        return store->updateTask(id, title, description, scheduledDate, priority, projectId);
    };
    QCoro::Task<CallFailure> writing =
        mutate(id, detailsChange(title, description, scheduledDate, priority, projectId), std::move(remote));
    const CallFailure outcome = co_await std::move(writing);
    if (!self || !projectId)
        co_return outcome;
    takeProject(id, *projectId);
    co_return outcome;
}

// Builds the local half of an edit for both updateDetails() and resendDetails(). An argument that
// is not set leaves its field alone. Values are captured by copy because the function runs after
// this one has returned.
TaskStore::LocalChange TaskStore::detailsChange(std::optional<QString> title, FieldChange<QString> description,
                                                std::optional<QDateTime> scheduledDate,
                                                std::optional<TaskPriority> priority, FieldChange<QUuid> projectId)
{
    return [title, description, scheduledDate, priority, projectId](JournalTask &t) {
        if (title)
            t.title = *title;
        if (description)
            t.description = *description;
        if (scheduledDate)
            t.scheduledDate = *scheduledDate;
        if (priority)
            t.priority = *priority;
        if (projectId)
            t.projectId = *projectId;
    };
}

void TaskStore::takeProject(QUuid id, std::optional<QUuid> projectId)
{
    const auto found = m_contexts.constFind(id);
    if (found == m_contexts.cend())
        return;
    // Note id and title are carried over and only the project changes. The new value is built
    // before the insert because `found` points into the same hash. A task without a context gets
    // none here.
    const TaskContext updated{projectId, found->entryId, found->entryTitle};
    m_contexts.insert(id, updated);
    Q_EMIT contextsChanged();
}

QCoro::Task<> TaskStore::resendDetails(QUuid taskId, std::optional<QString> title, FieldChange<QString> description,
                                       std::optional<QDateTime> scheduledDate, std::optional<TaskPriority> priority,
                                       FieldChange<QUuid> projectId, std::optional<EisenhowerQuadrant> quadrant)
{
    const QPointer<TaskStore> self(this);
    TaskDataStore *store = &m_data;
    // The backend comes first here, unlike in mutate(): a failed call throws to the caller before
    // the list has been touched, with no undo and no failure sentence. Details and quadrant are
    // separate calls, and each is skipped when it has nothing to send.
    if (title || description || scheduledDate || priority || projectId) {
        QCoro::Task<> writing = store->updateTask(taskId, title, description, scheduledDate, priority, projectId);
        co_await std::move(writing);
    }
    if (quadrant) {
        QCoro::Task<> writing = store->setTaskQuadrant(taskId, *quadrant);
        co_await std::move(writing);
    }
    if (!self)
        co_return;
    const qsizetype index = indexOf(taskId);
    if (index < 0)
        co_return;
    detailsChange(title, description, scheduledDate, priority, projectId)(m_tasks.edit(index));
    if (quadrant)
        m_tasks.edit(index).eisenhowerQuadrant = *quadrant;
    announce(TaskListChange{TaskListChange::Kind::updated, index});
    resortIfNeeded();
    scheduleMirror(taskId);
    if (projectId)
        takeProject(taskId, *projectId);
}

void TaskStore::takeServerDetails(const JournalTask &server)
{
    const qsizetype index = indexOf(server.id);
    if (index < 0)
        return;
    JournalTask &task = m_tasks.edit(index);
    // Only the fields the detail edits cover are taken from the server's row; completion, list
    // rank and assignment stay as they are here. Nothing is sent back and no note copy is queued.
    task.title = server.title;
    task.description = server.description;
    task.scheduledDate = server.scheduledDate;
    task.priority = server.priority;
    task.projectId = server.projectId;
    task.eisenhowerQuadrant = server.eisenhowerQuadrant;
    announce(TaskListChange{TaskListChange::Kind::updated, index});
    resortIfNeeded();
    // The project a task is shown in is its context's.
    takeProject(server.id, server.projectId);
}

// ---- adding and deleting ---------------------------------------------------------------------------

QCoro::Task<std::optional<JournalTask>> TaskStore::addTask(QString title, std::optional<QUuid> projectId,
                                                           std::optional<QUuid> entryId, QDateTime scheduledDate,
                                                           TaskPriority priority)
{
    const QPointer<TaskStore> self(this);
    const QString trimmed = title.trimmed();
    // A title of blanks alone, or no signed-in user, ends without a task and without an error
    // message. Otherwise the trimmed text is kept: "  Buy milk " becomes "Buy milk".
    if (trimmed.isEmpty())
        co_return std::nullopt;
    const std::optional<QUuid> account = m_data.currentUserId();
    if (!account)
        co_return std::nullopt;

    JournalTask task;
    task.id = m_uuids.next();
    task.entryId = entryId;
    task.projectId = projectId;
    task.title = trimmed;
    task.isCompleted = false;
    task.addedToTodoList = true;
    task.priority = priority;
    // Taken before the append, so with 4 tasks listed the new one gets order 4.
    task.order = m_tasks.size();
    task.scheduledDate = scheduledDate;
    task.createdAt = m_clock.now();
    const QUuid id = task.id;

    m_tasks.append(task);
    announce(TaskListChange{TaskListChange::Kind::inserted, m_tasks.size() - 1});
    // Sorted once more as a whole, so this announcement comes whether or not anything moved.
    const std::optional<TaskListChange> placed = m_tasks.place();
    announce(placed.value_or(TaskListChange{TaskListChange::Kind::updated, m_tasks.indexOf(id)}));
    m_contexts.insert(id, TaskContext{projectId, entryId, std::nullopt});
    Q_EMIT contextsChanged();
    // Open from before the insert is sent, so a load that does not know the row yet keeps it in
    // the list.
    beginWrite(id);

    QCoro::Task<CallFailure> inserting = failureOf(m_data.insertTask(task, *account));
    const CallFailure outcome = co_await std::move(inserting);
    const std::exception_ptr failure = outcome.error;
    if (!self)
        co_return std::nullopt;
    if (!failure) {
        scheduleMirror(id);
        setWriteFailure(QString());
        if (m_reportsAnalytics)
            MacAnalytics::taskCreated(m_analytics, entryId ? QStringLiteral("entry") : QStringLiteral("manual"),
                                      priority, projectId.has_value());
        endWrite(id);
        co_return task;
    }
    // Removed by id, since the position may have changed while the insert was out. Row and context
    // both go, leaving the list without a trace of the refused task.
    removeAll(id);
    m_contexts.remove(id);
    Q_EMIT contextsChanged();
    sayRefused(QStringLiteral("Couldn't add task: "), failure);
    logFailure(QStringLiteral("add failed: "), failure);
    endWrite(id);
    co_return std::nullopt;
}

// Lists tasks the backend already holds, so nothing is written and no note copy is queued. Ids
// already in the list are skipped, which makes a repeated call harmless.
void TaskStore::listCreated(const QList<JournalTask> &tasks)
{
    const std::optional<QUuid> account = m_data.currentUserId();
    // A list of another account is emptied by the next load; these rows must not join it.
    if (!account || (m_hasLoaded && m_loadedAccountId != account))
        return;
    bool added = false;
    for (const JournalTask &task : tasks) {
        if (indexOf(task.id) >= 0)
            continue;
        // What the backend fills in on insert, as a read would bring it.
        JournalTask listed = task;
        if (!listed.ownerUserId)
            listed.ownerUserId = account;
        if (!listed.createdAt)
            listed.createdAt = m_clock.now();
        m_tasks.append(listed);
        announce(TaskListChange{TaskListChange::Kind::inserted, m_tasks.size() - 1});
        m_contexts.insert(task.id, TaskContext{task.projectId, task.entryId, std::nullopt});
        // A read that left before the backend held the row answers without it.
        if (m_loadsInFlight > 0)
            m_writesSettledDuringLoad.insert(task.id);
        added = true;
    }
    if (!added)
        return;
    // Sorting and the context signal come once for the whole batch, while each inserted row has
    // been announced on its own.
    resortIfNeeded();
    Q_EMIT contextsChanged();
}

QCoro::Task<> TaskStore::deleteTask(QUuid taskId)
{
    const QPointer<TaskStore> self(this);
    const qsizetype position = indexOf(taskId);
    if (position < 0)
        co_return;
    const JournalTask removed = m_tasks.takeAt(position);
    announce(TaskListChange{TaskListChange::Kind::removed, position});
    // Taken before the context is removed, because a refused delete has to put it back along with
    // the row.
    const std::optional<TaskContext> removedContext = context(taskId);
    m_contexts.remove(taskId);
    Q_EMIT contextsChanged();
    beginWrite(taskId);

    QCoro::Task<CallFailure> deleting = failureOf(m_data.deleteTask(taskId));
    const CallFailure outcome = co_await std::move(deleting);
    const std::exception_ptr failure = outcome.error;
    if (!self)
        co_return;
    if (!failure) {
        // The removed copy is passed on because the list no longer holds the row, and the note id
        // is needed to find the note.
        scheduleDeleteMirror(removed);
        endWrite(taskId);
        setWriteFailure(QString());
        co_return;
    }
    // The list may have become shorter in the meantime: a task from position 7 goes to 5 if only 5
    // are left. It cannot meet a second copy from a load, because the open write kept the fetched
    // row out of the merge.
    const qsizetype back = std::min(position, m_tasks.size());
    m_tasks.insert(back, removed);
    announce(TaskListChange{TaskListChange::Kind::inserted, back});
    if (removedContext) {
        m_contexts.insert(taskId, *removedContext);
        Q_EMIT contextsChanged();
    }
    sayRefused(QStringLiteral("Couldn't delete task: "), failure);
    logFailure(QStringLiteral("delete failed: "), failure);
    endWrite(taskId);
}

// ---- due groups and list ranks ---------------------------------------------------------------------

QCoro::Task<bool> TaskStore::moveTask(JournalTask task, int index, TaskDateBucket bucket,
                                      QList<JournalTask> sectionTasks, QDateTime today)
{
    const QPointer<TaskStore> self(this);
    const QTimeZone userZone = zone();
    // A task that is not overdue cannot be dropped into the overdue group; one that already is may
    // still be moved within it.
    if (bucket == TaskDateBucket::overdue && TaskDateBuckets::bucket(task, today, userZone) != TaskDateBucket::overdue)
        co_return false;
    if (task.belongsToUser(m_data.currentUserId()))
        co_return false;

    // The index counts gaps in the section with the moved task still in it, so taking the task out
    // shifts the later gaps by one. In [A, B, C], A dropped at 3 becomes position 2 of [B, C].
    // Dropped at 1 it becomes 0, where it already was, and the call ends as done without a write.
    qsizetype position = std::clamp<qsizetype>(index, 0, sectionTasks.size());
    for (qsizetype current = 0; current < sectionTasks.size(); ++current) {
        if (sectionTasks[current].id != task.id)
            continue;
        sectionTasks.removeAt(current);
        if (current < position)
            --position;
        if (current == position)
            co_return true;
        break;
    }

    const QUuid movedId = task.id;
    const TaskReorder::DayTasks dayTasks = [this, movedId](const QDateTime &day) {
        return m_tasks.openTodoTasksOfDay(day, movedId);
    };
    const TaskReorder::Placement placement = TaskReorder::placement(task, bucket, sectionTasks, int(position),
                                                                    dayTasks, today, userZone);

    // Opened for every neighbour before any rank changes, and for ids missing from the list as
    // well, so both endings below can close them all. Old ranks are kept only for rows actually
    // changed.
    QHash<QUuid, std::optional<double>> previousRanks;
    for (const TaskReorder::RankAssignment &assignment : placement.backfill)
        beginWrite(assignment.id);
    for (const TaskReorder::RankAssignment &assignment : placement.backfill) {
        const qsizetype at = indexOf(assignment.id);
        if (at < 0)
            continue;
        previousRanks.insert(assignment.id, m_tasks[at].listRank);
        m_tasks.edit(at).listRank = assignment.rank;
        announce(TaskListChange{TaskListChange::Kind::updated, at});
    }

    TaskDataStore *store = &m_data;
    const QUuid id = task.id;
    const double rank = placement.rank;
    const std::optional<QDateTime> newDay = placement.scheduledDate;
    // Rank and day travel in one change, so a refusal gives both back together. No new day means
    // the task keeps the one it has.
    LocalChange change = [rank, newDay](JournalTask &t) {
        t.listRank = rank;
        if (newDay)
            t.scheduledDate = *newDay;
    };
    RemoteCall remote = [store, id, newDay, rank] { return store->setTaskSchedule(id, newDay, rank); };
    QCoro::Task<CallFailure> writing = mutate(id, std::move(change), std::move(remote));
    co_await std::move(writing);
    if (!self)
        co_return false;

    const qsizetype moved = indexOf(id);
    // After a refusal mutate() has put the old rank back, so the row no longer carries the new
    // one. The exact comparison of doubles works because the value was copied, not computed again.
    const bool applied = moved >= 0 && m_tasks[moved].listRank == rank;
    if (!applied) {
        // The moved task was not accepted, and its neighbours' new ranks have not been sent yet.
        // They go back to their old values locally and their writes are closed.
        for (const TaskReorder::RankAssignment &assignment : placement.backfill) {
            const qsizetype at = indexOf(assignment.id);
            const auto previous = previousRanks.constFind(assignment.id);
            if (at >= 0 && previous != previousRanks.cend()) {
                m_tasks.edit(at).listRank = *previous;
                announce(TaskListChange{TaskListChange::Kind::updated, at});
            }
            endWrite(assignment.id);
        }
        co_return false;
    }
    const QDateTime landedOn = m_tasks[moved].scheduledDate;

    // Sent one after another, after the move itself has been accepted. A failed one is only
    // logged: its local rank stays and the move still counts as done, which is also why a
    // destroyed store returns true here.
    for (const TaskReorder::RankAssignment &assignment : placement.backfill) {
        QCoro::Task<CallFailure> backfilling =
            failureOf(m_data.setTaskSchedule(assignment.id, std::nullopt, assignment.rank));
        const CallFailure outcome = co_await std::move(backfilling);
        const std::exception_ptr failure = outcome.error;
        if (!self)
            co_return true;
        if (failure)
            logFailure(QStringLiteral("rank backfill for ") + upperText(assignment.id)
                           + QStringLiteral(" failed (non-fatal): "),
                       failure);
        endWrite(assignment.id);
    }
    // A load or another change may have put the task on another day while the backfill was written;
    // a task that has gone meanwhile keeps the day it landed on.
    const qsizetype settled = indexOf(id);
    const QDateTime day = settled >= 0 ? m_tasks[settled].scheduledDate : landedOn;
    QCoro::Task<> renumbering = renumberDayIfNeeded(day);
    co_await std::move(renumbering);
    co_return true;
}

QCoro::Task<> TaskStore::renumberDayIfNeeded(QDateTime date)
{
    const QPointer<TaskStore> self(this);
    // The day is cut in UTC, while the due groups in moveTask() are worked out in the user's zone.
    const QDateTime day = TaskDateBuckets::startOfUtcDay(date);
    const QList<JournalTask> dayTasks = m_tasks.openTodoTasksOfDay(day, std::nullopt);
    QList<double> ranks;
    for (const JournalTask &task : dayTasks) {
        if (task.listRank)
            ranks.append(*task.listRank);
    }
    if (!TaskReorder::needsRenumbering(ranks))
        co_return;

    // Ranks are made for all tasks of the day, also those that had none. With 5 tasks of which 3
    // are ranked, 3 numbers are tested above and 5 fresh ones are given out.
    const QList<double> fresh = TaskReorder::evenRanks(int(dayTasks.size()));
    // All are opened before the first wait, so a load arriving halfway through the writes keeps
    // the new ranks of the tasks still waiting for theirs.
    for (const JournalTask &task : dayTasks)
        beginWrite(task.id);
    for (qsizetype k = 0; k < dayTasks.size(); ++k) {
        const qsizetype at = indexOf(dayTasks[k].id);
        if (at < 0)
            continue;
        m_tasks.edit(at).listRank = fresh[k];
        announce(TaskListChange{TaskListChange::Kind::updated, at});
    }
    // dayTasks is a copy, so k still pairs each id with its rank even if the list changes between
    // writes. Failures are logged and the loop goes on, with the local rank left in place.
    for (qsizetype k = 0; k < dayTasks.size(); ++k) {
        const QUuid id = dayTasks[k].id;
        QCoro::Task<CallFailure> writing = failureOf(m_data.setTaskSchedule(id, std::nullopt, fresh[k]));
        const CallFailure outcome = co_await std::move(writing);
        const std::exception_ptr failure = outcome.error;
        if (!self)
            co_return;
        if (failure)
            logFailure(QStringLiteral("renumber of ") + upperText(id) + QStringLiteral(" failed (non-fatal): "), failure);
        endWrite(id);
    }
}

// ---- the note's copy of its tasks ------------------------------------------------------------------

void TaskStore::scheduleMirror(const QUuid &taskId)
{
    const qsizetype index = indexOf(taskId);
    // A task that belongs to no note has no copy to update.
    if (index < 0 || !m_tasks[index].entryId)
        return;
    const JournalTask task = m_tasks[index];
    const QUuid entryId = *task.entryId;
    TaskDataStore *store = &m_data;
    const QPointer<TaskStore> guard(this);
    const Clock *clock = &m_clock;
    // Queued under the note's id with the row as it is now; a later change queues a copy of its
    // own. The guard is tested when the turn comes, not here, because this store may be gone by
    // then.
    m_mirrors->enqueue(entryId, [guard, task, entryId, store, clock, taskId] {
        return guard ? mirrorIntoEntry(task, entryId, store, clock, taskId) : skippedMirror();
    });
}

void TaskStore::scheduleDeleteMirror(const JournalTask &removed)
{
    if (!removed.entryId)
        return;
    // The note id comes from the removed copy, and the job goes into the same queue as the updates
    // of that note.
    const QUuid entryId = *removed.entryId;
    TaskDataStore *store = &m_data;
    const QPointer<TaskStore> guard(this);
    const Clock *clock = &m_clock;
    m_mirrors->enqueue(entryId, [guard, removed, entryId, store, clock] {
        return guard ? mirrorDeleteIntoEntry(removed, entryId, store, clock) : skippedMirror();
    });
}

QCoro::Task<> TaskStore::mirrorIntoEntry(JournalTask task, QUuid entryId, TaskDataStore *store, const Clock *clock,
                                         QUuid taskId)
{
    // Uses only its arguments, so a copy already under way does not need the TaskStore; the data
    // store and the clock must still be there. The row has been saved by now, so a failure is
    // logged and not shown to the user.
    QCoro::Task<CallFailure> mirroring = failureOf(
        TaskJSONBMirror::mirror(std::move(task), entryId, readNoteOf(store), writeNoteOf(store), nowOf(clock)));
    const CallFailure outcome = co_await std::move(mirroring);
    const std::exception_ptr failure = outcome.error;
    if (failure)
        storeLog().warning(u"", QStringLiteral("JSONB mirror for ") + upperText(taskId)
                                    + QStringLiteral(" failed (non-fatal): ") + failureDescription(failure));
}

QCoro::Task<> TaskStore::mirrorDeleteIntoEntry(JournalTask removed, QUuid entryId, TaskDataStore *store,
                                               const Clock *clock)
{
    // Only the id is needed to take the task out of the note. A failure is logged and does not
    // bring the deleted row back.
    QCoro::Task<CallFailure> mirroring = failureOf(
        TaskJSONBMirror::mirrorDelete(removed.id, entryId, readNoteOf(store), writeNoteOf(store), nowOf(clock)));
    const CallFailure outcome = co_await std::move(mirroring);
    const std::exception_ptr failure = outcome.error;
    if (failure)
        storeLog().warning(u"", QStringLiteral("JSONB delete-mirror for ") + upperText(removed.id)
                                    + QStringLiteral(" failed (non-fatal): ") + failureDescription(failure));
}

} // namespace quorvel
