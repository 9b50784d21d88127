#pragma once

#include "notes/JournalTask.h"
#include "people/SharedUserInfo.h"
#include "support/LatestLoad.h"
#include "support/ErrorDescription.h"
#include "support/Logger.h"
#include "tasks/FieldChange.h"
#include "tasks/SortedTaskList.h"
#include "tasks/TaskContext.h"
#include "tasks/TaskDateBucket.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AnalyticsService;
class Clock;
class NoteWriteQueue;
class TaskDataStore;
class UuidSource;

// The one shared, observable list of the signed-in user's tasks and where each comes from. Lives on the
// user-interface thread. Every change is optimistic: the list changes at once, the data store is
// written afterwards and a failed write is put back with a message in `errorMessage`. Accepted changes
// are copied into the generated-tasks column of the task's note, one write after another per note.
//
// A load and the writes that overlap it are kept apart by per-task write counters and the set of writes
// that settled while a load ran: for those tasks the local value (or absence) wins over the fetched one.
// Follow-up writes (the note copy, rank backfill, renumbering) only log their failures. A task's day is
// the UTC day of its `scheduledDate`; "today" is the user's local day in the store's zone (none: the
// system's at each use), rebuilt as UTC midnight. Every
// assignment of tasks, contexts, isLoading and errorMessage is announced by its signal, also when the
// value did not change. The asynchronous operations never throw.
class TaskStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    // The last change the backend refused, in words picked by its cause, until a later change goes through
    // or the user closes it; a load neither sets nor clears it.
    Q_PROPERTY(QString writeFailure READ writeFailure NOTIFY writeFailureChanged)
    Q_PROPERTY(int openTodoListCount READ openTodoListCount NOTIFY tasksChanged)

public:
    struct Collaborators
    {
        TaskDataStore &dataStore;
        Clock &clock;
        UuidSource &uuids;
        AnalyticsService &analytics;
        // The user's calendar for today, tomorrow and due groups; none follows the system's zone as it
        // is at each use.
        std::optional<QTimeZone> zone = std::nullopt;
        // The queue the note copies share with every other writer of a note's task list; none gives
        // the store a queue of its own.
        std::shared_ptr<NoteWriteQueue> noteWrites = nullptr;
    };

    // A loaded list older than this is reloaded when the app becomes active again.
    static constexpr qint64 staleAfterMs = 10'000;

    explicit TaskStore(Collaborators collaborators, QObject *parent = nullptr);
    ~TaskStore() override;

    // The store every screen observes: built on first use over the shared gateway, whose assignments go
    // through CollaborationService::shared(); never released.
    static TaskStore &shared();

    // Published state. `tasks` reads like a list in list order; tasksEdited tells what each change did.
    const SortedTaskList &tasks() const { return m_tasks; }
    const QHash<QUuid, TaskContext> &contexts() const { return m_contexts; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    const QString &writeFailure() const { return m_writeFailure; }
    // What the refused change threw, while writeFailure says it.
    const std::exception_ptr &writeFailureCause() const { return m_writeFailureCause; }
    void dismissWriteFailure() { setWriteFailure(QString()); }

    TaskDataStore &dataStore() const { return m_data; }
    // Demonstrations switch analytics off right after construction.
    bool reportsAnalytics() const { return m_reportsAnalytics; }
    void setReportsAnalytics(bool value) { m_reportsAnalytics = value; }

    // Load bookkeeping (read-only outside the store).
    bool hasLoaded() const { return m_hasLoaded; }
    // What the latest load threw, until a load succeeds; the tasks stay as they were. Announced with
    // errorMessageChanged.
    const std::exception_ptr &loadFailure() const { return m_loadFailure; }
    const std::optional<QDateTime> &lastLoadedAt() const { return m_lastLoadedAt; }
    const std::optional<QUuid> &loadedAccountId() const { return m_loadedAccountId; }
    qint64 loadsInFlight() const { return m_loadsInFlight; }
    const QHash<QUuid, qint64> &writesInFlight() const { return m_writesInFlight; }
    const QSet<QUuid> &writesSettledDuringLoad() const { return m_writesSettledDuringLoad; }

    // Loading: for the signed-in account; a loaded list is kept unless `force`. A changed account
    // empties the list first. Without `force`, a load asked while a read of the account is out joins
    // it (no second read) and ends with it; isLoading stays true until the last read out has ended.
    QCoro::Task<> load(bool force);
    // A forced load when a loaded list is more than ten seconds old.
    QCoro::Task<> reloadIfStale();

    // Look-ups.
    std::optional<JournalTask> taskWithId(const QUuid &taskId) const;
    std::optional<TaskContext> context(const QUuid &taskId) const;
    // Tasks whose context names exactly this project (the task's own projectId is not consulted).
    QList<JournalTask> tasksInProject(const QUuid &projectId) const;
    QList<JournalTask> todoListTasks() const;
    int openTodoListCount() const;

    // Optimistic changes of a listed task (failures: "Couldn't update task: …").
    QCoro::Task<> setCompleted(JournalTask task, bool completed);
    // The matrix and the details give back why the backend did not take the write (none once it did).
    QCoro::Task<CallFailure> setQuadrant(JournalTask task, EisenhowerQuadrant quadrant);
    QCoro::Task<> setOnTodoList(JournalTask task, bool onList);
    // True when the listed task ends with exactly that assignee. A task not listed yet is added for the
    // write and taken out again when the write fails.
    QCoro::Task<bool> setAssignee(JournalTask task, std::optional<QUuid> assignee,
                                  std::optional<SharedUserInfo> assigneeInfo);
    QCoro::Task<CallFailure> updateDetails(JournalTask task, std::optional<QString> title,
                                                  FieldChange<QString> description,
                                                  std::optional<QDateTime> scheduledDate,
                                                  std::optional<TaskPriority> priority, FieldChange<QUuid> projectId);
    // An edit written again after its first write failed, also for a task not listed (yet): throws what
    // the backend answered, sets no error message; a listed task takes the values once the backend did.
    QCoro::Task<> resendDetails(QUuid taskId, std::optional<QString> title, FieldChange<QString> description,
                                std::optional<QDateTime> scheduledDate, std::optional<TaskPriority> priority,
                                FieldChange<QUuid> projectId, std::optional<EisenhowerQuadrant> quadrant);

    // A listed task, and the project its context names, show the details the server holds (an owed edit
    // refused as changed elsewhere).
    void takeServerDetails(const JournalTask &server);

    // Adding and deleting (failures: "Couldn't add task: …", "Couldn't delete task: …").
    QCoro::Task<std::optional<JournalTask>> addTask(QString title, std::optional<QUuid> projectId,
                                                    std::optional<QUuid> entryId, QDateTime scheduledDate,
                                                    TaskPriority priority);
    QCoro::Task<> deleteTask(QUuid taskId);
    // Tasks of the signed-in account this app wrote by another path (the welcome tasks, a typed task):
    // listed at once, also before the first load, and kept over a read that was out before they were
    // written. An id already listed keeps its listed value.
    void listCreated(const QList<JournalTask> &tasks);

    // One drop in the Actions list: `index` is the drop position in `sectionTasks` (the target group as
    // shown), `today` the start of the user's day. False when refused or when the write failed.
    QCoro::Task<bool> moveTask(JournalTask task, int index, TaskDateBucket bucket, QList<JournalTask> sectionTasks,
                               QDateTime today);

    // Today's due groups of the open to-do tasks.
    QList<ActionListSection> sections(const QDateTime &now) const;

Q_SIGNALS:
    void tasksChanged();
    // Right before each tasksChanged: which row the change touched, for observers that follow rows.
    void tasksEdited(quorvel::TaskListChange change);
    void contextsChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void writeFailureChanged();
    // The last read that was out has ended (its answer applied or dropped).
    void readsEnded();

private:
    using LocalChange = std::function<void(JournalTask &)>;
    using RemoteCall = std::function<QCoro::Task<>()>;

    void replaceTasks(QList<JournalTask> tasks);
    void announce(TaskListChange change);
    void setContexts(QHash<QUuid, TaskContext> contexts);
    void setIsLoading(bool value);
    void setErrorMessage(std::optional<QString> message);
    void setWriteFailure(QString sentence);
    // A refused change: "<headline> <what to do>", in errorMessage and writeFailure; the detail goes to the log.
    void sayRefused(const QString &headline, const std::exception_ptr &failure);
    qsizetype indexOf(const QUuid &taskId) const;

    void beginWrite(const QUuid &taskId);
    void endWrite(const QUuid &taskId);
    void finishLoad();
    TaskList mergeWithPendingWrites(TaskList fetched) const;
    void resortIfNeeded();
    void removeAll(const QUuid &taskId);

    // The common write path: local change, data-store call, then re-sort and mirror, or roll back.
    QCoro::Task<CallFailure> mutate(QUuid taskId, LocalChange change, RemoteCall remote);
    static LocalChange detailsChange(std::optional<QString> title, FieldChange<QString> description,
                                     std::optional<QDateTime> scheduledDate, std::optional<TaskPriority> priority,
                                     FieldChange<QUuid> projectId);
    void takeProject(QUuid id, std::optional<QUuid> projectId);
    QCoro::Task<> renumberDayIfNeeded(QDateTime date);

    void scheduleMirror(const QUuid &taskId);
    void scheduleDeleteMirror(const JournalTask &removed);
    static QCoro::Task<> mirrorIntoEntry(JournalTask task, QUuid entryId, TaskDataStore *store, const Clock *clock,
                                         QUuid taskId);
    static QCoro::Task<> mirrorDeleteIntoEntry(JournalTask removed, QUuid entryId, TaskDataStore *store,
                                               const Clock *clock);

    void logFailure(const QString &what, std::exception_ptr error) const;

    TaskDataStore &m_data;
    Clock &m_clock;
    UuidSource &m_uuids;
    AnalyticsService &m_analytics;
    QTimeZone zone() const;

    std::optional<QTimeZone> m_zone;
    std::shared_ptr<NoteWriteQueue> m_mirrors;
    bool m_ownsMirrors = false;
    Logger m_log{QStringLiteral("TaskStore")};

    SortedTaskList m_tasks;
    QHash<QUuid, TaskContext> m_contexts;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    QString m_writeFailure;
    std::exception_ptr m_writeFailureCause;
    std::exception_ptr m_loadFailure;
    bool m_reportsAnalytics = true;
    bool m_hasLoaded = false;
    std::optional<QDateTime> m_lastLoadedAt;
    std::optional<QUuid> m_loadedAccountId;
    qint64 m_loadsInFlight = 0;
    // The account the latest read was started for.
    std::optional<QUuid> m_readAccount;
    // Forced loads overlap: only the latest one's tasks (or failure) are kept.
    LatestLoad m_loads;
    QHash<QUuid, qint64> m_writesInFlight;
    QSet<QUuid> m_writesSettledDuringLoad;
};

} // namespace quorvel
