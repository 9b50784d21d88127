/*
 * Derives the Actions list from the task store at each read and holds only what the store lacks:
 * the filters, the assistant's completions and the state of running or refused undos. visibleTasks
 * applies both filters, and the two completed lists split its result by membership in
 * m_tuvoCompletions. Store signals and changes of a filter or of the completions end in changed(),
 * which tells a view to read again. A notification about the assistant's actions fetches the
 * completions anew, as does an undo once the backend has answered. Coroutines that use the model
 * after a wait hold a QPointer to it.
 */
#include "ActionsViewModel.h"

#include "MacTuvoActionsBackend.h"

#include "assistant/TuvoActionsSignal.h"
#include "gateway/SupabaseService.h"
#include "notes/TaskOwnership.h"
#include "preferences/SettingsPreferences.h"
#include "support/Clock.h"
#include "support/CoreDefaults.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/NotificationCenter.h"
#include "support/QuorvelError.h"
#include "tasks/TaskDateBucket.h"
#include "tasks/TaskReorder.h"
#include "tasks/TaskStore.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

QString ActionsViewModel::toString(NewTaskDue due)
{
    switch (due) {
    case NewTaskDue::today: return u"Today"_s;
    case NewTaskDue::tomorrow: return u"Tomorrow"_s;
    case NewTaskDue::nextWeek: return u"Next week"_s;
    }
    return u"Today"_s;
}

std::optional<ActionsViewModel::NewTaskDue> ActionsViewModel::parseNewTaskDue(QStringView text)
{
    // Compares with the labels toString gives, so labelling and parsing can't drift apart. The
    // match is exact: "Next week" gives nextWeek, while "next week" or an empty text gives
    // nothing.
    for (const NewTaskDue due : {NewTaskDue::today, NewTaskDue::tomorrow, NewTaskDue::nextWeek}) {
        if (text == toString(due))
            return due;
    }
    return std::nullopt;
}

int ActionsViewModel::daysAhead(NewTaskDue due)
{
    switch (due) {
    case NewTaskDue::today: return 0;
    case NewTaskDue::tomorrow: return 1;
    case NewTaskDue::nextWeek: return 7;
    }
    return 0;
}

// The store, backend, preferences and clock are kept as references, so they must outlive the
// model.
ActionsViewModel::ActionsViewModel(Collaborators collaborators, std::optional<bool> mineOnlyOverride, QObject *parent)
    : QObject(parent)
    , m_store(collaborators.store)
    , m_actions(collaborators.actions ? *collaborators.actions : TuvoActionsServiceBackend::shared())
    , m_preferences(collaborators.preferences ? *collaborators.preferences : SettingsPreferences::standard())
    , m_clock(collaborators.clock ? *collaborators.clock : Clock::system())
    , m_currentUserId(std::move(collaborators.currentUserId))
    , m_zone(std::move(collaborators.zone))
{
    if (mineOnlyOverride) {
        m_persistsFilters = false;
        m_mineOnly = *mineOnlyOverride;
    } else {
        // A preference that was never stored counts as off.
        m_mineOnly = m_preferences.boolValue(FilterStateKeys::mineOnly).value_or(false);
    }

    connect(&m_store, &TaskStore::tasksChanged, this, &ActionsViewModel::changed);
    connect(&m_store, &TaskStore::contextsChanged, this, &ActionsViewModel::changed);

    NotificationCenter &center =
        collaborators.notificationCenter ? *collaborators.notificationCenter : NotificationCenter::shared();
    // Any note's change may have completed (or reopened) one of the listed tasks.
    center.addObserver(tuvoActionsChanged, this, [this](const Notification &) {
        fireAndForget(loadTuvoCompletions(m_clock.now()), u"ActionsViewModel"_s);
    });
}

ActionsViewModel::~ActionsViewModel() = default;

std::optional<QUuid> ActionsViewModel::currentUserId() const
{
    if (m_currentUserId)
        return m_currentUserId();
    return SupabaseService::shared().currentUserId();
}

QTimeZone ActionsViewModel::zone() const
{
    return m_zone ? *m_zone : QTimeZone::systemTimeZone();
}

void ActionsViewModel::setShowCompleted(bool value)
{
    m_showCompleted = value;
    Q_EMIT showCompletedChanged();
}

void ActionsViewModel::setFilterProjectId(std::optional<QUuid> projectId)
{
    m_filterProjectId = projectId;
    // The lists are computed on read, so a listener of this first signal already gets them for the
    // new project.
    Q_EMIT filterProjectIdChanged();
    Q_EMIT changed();
}

void ActionsViewModel::setMineOnly(bool value)
{
    m_mineOnly = value;
    if (m_persistsFilters)
        m_preferences.setBool(FilterStateKeys::mineOnly, value);
    Q_EMIT mineOnlyChanged();
    Q_EMIT changed();
}

void ActionsViewModel::setTuvoUndoNote(std::optional<QString> note)
{
    m_tuvoUndoNote = std::move(note);
    Q_EMIT tuvoUndoNoteChanged();
}

void ActionsViewModel::setTuvoCompletions(QHash<QUuid, TuvoAction> completions)
{
    m_tuvoCompletions = std::move(completions);
    Q_EMIT tuvoCompletionsChanged();
    // Which of the two completed lists a task belongs to depends on this map, so the derived lists
    // change with it.
    Q_EMIT changed();
}

void ActionsViewModel::setUndoBusy(const QUuid &taskId, bool busy)
{
    if (busy)
        m_tuvoUndoBusy.insert(taskId);
    else
        m_tuvoUndoBusy.remove(taskId);
    Q_EMIT tuvoUndoBusyChanged();
}

QList<JournalTask> ActionsViewModel::visibleTasks() const
{
    // Looked up once per read, and only when the mine-only filter needs it.
    const std::optional<QUuid> userId = m_mineOnly ? currentUserId() : std::nullopt;
    QList<JournalTask> visible;
    for (const JournalTask &task : m_store.todoListTasks()) {
        if (m_filterProjectId) {
            // The store's context decides, not the task's own project field.
            const std::optional<TaskContext> context = m_store.context(task.id);
            if (!context || context->projectId != m_filterProjectId)
                continue;
        }
        if (m_mineOnly && !isMine(task, userId))
            continue;
        visible.append(task);
    }
    return visible;
}

QList<JournalTask> ActionsViewModel::doneByTuvoToday() const
{
    QList<JournalTask> done;
    for (const JournalTask &task : visibleTasks()) {
        // Holding a completion stands for "today" because loadTuvoCompletions asks from local
        // midnight on; the map isn't trimmed when the day turns, only replaced by the next load. A
        // task reopened since then drops out through isCompleted even while its completion is
        // still held.
        if (task.isCompleted && m_tuvoCompletions.contains(task.id))
            done.append(task);
    }
    return done;
}

QList<JournalTask> ActionsViewModel::completedTasks() const
{
    QList<JournalTask> done;
    for (const JournalTask &task : visibleTasks()) {
        // The complement of doneByTuvoToday, so a completed visible task is in exactly one of the
        // two lists.
        if (task.isCompleted && !m_tuvoCompletions.contains(task.id))
            done.append(task);
    }
    return done;
}

bool ActionsViewModel::isEmpty() const
{
    return TaskDateBuckets::sections(visibleTasks(), m_clock.now(), zone()).isEmpty() && completedTasks().isEmpty()
        && doneByTuvoToday().isEmpty();
}

bool ActionsViewModel::canDrag(const JournalTask &task) const
{
    if (task.isCompleted)
        return false;
    return !task.belongsToUser(currentUserId());
}

QCoro::Task<> ActionsViewModel::loadTuvoCompletions(QDateTime now)
{
    QPointer<ActionsViewModel> self(this);
    MacTuvoActionsBackend &actions = m_actions;
    const QTimeZone calendar = zone();
    // Local midnight, expressed in UTC. At 01:30 in a zone two hours ahead, UTC still reads 23:30
    // of the day before, and the result is 22:00 UTC of that day.
    const QDateTime since = QDateTime(now.toTimeZone(calendar).date(), QTime(0, 0), calendar).toUTC();
    QList<TuvoAction> completed;
    std::exception_ptr failure;
    try {
        completed = co_await actions.fetchCompletedTaskActions(since);
    } catch (...) {
        // Kept for after the check of self, so that a reply and a failure both pass it before
        // anything else happens.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failed read leaves the completions already held in place, so their undo stays on offer.
    if (failure) {
        Logger(u"ActionsViewModel"_s).warning(u"⚠️", u"couldn't read Tuvo's completions: "_s + describeError(failure));
        co_return;
    }
    QHash<QUuid, TuvoAction> byTask;
    for (const TuvoAction &action : completed) {
        // An action the backend refused to undo would otherwise return with this reply, since the
        // backend may still list it.
        if (m_undoRefused.contains(action.id) || action.kind != TuvoActionKind::taskComplete || !action.canUndo(now))
            continue;
        if (const std::optional<QUuid> taskId = action.taskId())
            byTask.insert(*taskId, action); // the later one in the reply wins
    }
    setTuvoCompletions(std::move(byTask));
}

std::optional<TuvoAction> ActionsViewModel::undoableTuvoAction(const JournalTask &task, const QDateTime &now) const
{
    const auto it = m_tuvoCompletions.constFind(task.id);
    if (it == m_tuvoCompletions.cend())
        return std::nullopt;
    // The caller's copy may be older than the store, so the store's task decides whether it is
    // still completed; the copy serves only when the store no longer has the task.
    const JournalTask current = m_store.taskWithId(task.id).value_or(task);
    if (!current.isCompleted || !it->canUndo(now))
        return std::nullopt;
    return *it;
}

QCoro::Task<> ActionsViewModel::undoTuvoAction(JournalTask task)
{
    if (m_tuvoUndoBusy.contains(task.id))
        co_return;
    const std::optional<TuvoAction> action = undoableTuvoAction(task, m_clock.now());
    if (!action)
        co_return;
    QPointer<ActionsViewModel> self(this);
    MacTuvoActionsBackend &actions = m_actions;
    TaskStore &store = m_store;
    // Marked before the first wait, so a second call for the same task ends at the check above.
    setUndoBusy(task.id, true);
    setTuvoUndoNote(std::nullopt);

    // Stays empty when the backend throws, which leads to the last branch below along with the
    // other answers that are neither undone nor changed.
    std::optional<UndoOutcome> outcome;
    try {
        outcome = co_await actions.undo(action->id);
    } catch (...) {
    }
    if (!self)
        co_return;

    if (outcome == UndoOutcome::undone) {
        // Changed on a copy, because the setter replaces the whole map and sends the signals that
        // go with it.
        QHash<QUuid, TuvoAction> completions = m_tuvoCompletions;
        completions.remove(task.id);
        setTuvoCompletions(std::move(completions));
        co_await loadTuvoCompletions(m_clock.now());
    } else if (outcome == UndoOutcome::changed) {
        // Refused for good: this action never comes back while the model lives.
        m_undoRefused.insert(action->id);
        QHash<QUuid, TuvoAction> completions = m_tuvoCompletions;
        completions.remove(task.id);
        setTuvoCompletions(std::move(completions));
        setTuvoUndoNote(u"“"_s + task.title + u"” changed since Tuvo completed it, so Tuvo left it as it is."_s);
        co_await store.load(true);
        if (!self)
            co_return;
        co_await loadTuvoCompletions(m_clock.now());
    } else {
        // The undo may have gone through even though its answer was lost, so the store and the
        // completions are read again before anything is said.
        co_await store.load(true);
        if (!self)
            co_return;
        co_await loadTuvoCompletions(m_clock.now());
        if (!self)
            co_return;
        // Still undoable after both reads means the undo didn't happen; if the task was reopened
        // after all, no note appears.
        if (undoableTuvoAction(task, m_clock.now()))
            setTuvoUndoNote(u"Couldn't undo that. Try again in a moment."_s);
    }
    // Every return since the mark was set is taken only when the model is gone, so a living model
    // gets its mark removed here.
    if (self)
        setUndoBusy(task.id, false);
}

QCoro::Task<bool> ActionsViewModel::addTask(QString title, NewTaskDue due)
{
    // The task's day is stored as its UTC day, so the chosen local date goes over as that day's key;
    // a local noon would land on the day before east of UTC+12.
    const QTimeZone calendar = zone();
    // Days are added to the local time, so "Next week" chosen on a Monday at 23:00 gives the
    // following Monday, even where UTC already reads Tuesday.
    const QDateTime local = m_clock.now().toTimeZone(calendar).addDays(daysAhead(due));
    const QDateTime day = TaskReorder::dayKey(local, calendar);
    TaskStore &store = m_store;
    // The filter is read before the wait and the model isn't touched after it, so no QPointer is
    // needed here.
    const std::optional<JournalTask> added =
        co_await store.addTask(std::move(title), m_filterProjectId, std::nullopt, day, TaskPriority::medium);
    co_return added.has_value();
}

} // namespace quorvel
