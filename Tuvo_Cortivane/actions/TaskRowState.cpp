/*
 * Backs one task row for QML: an id goes in as text, and titles, labels and flags come out,
 * computed from held copies of the task and its context. Setting the id, or a signal from the
 * store, leads to reread(), which fetches both again and emits changed() only if their text form
 * differs. The task getters read those copies instead of the store, so they agree with the last
 * reread. Labels that depend on time are worked out at each call from the services' clock and
 * zone. The unsaved notice takes its own path, straight to the owed edits with its own signal.
 */
#include "TaskRowState.h"

#include "TaskViewServices.h"

#include "editing/OwedEdits.h"
#include "support/Clock.h"
#include "support/UuidText.h"
#include "tasks/TaskDueLabel.h"
#include "tasks/TaskReminder.h"
#include "tasks/TaskStore.h"

#include <QtCore/QLocale>

namespace quorvel {

TaskRowState::TaskRowState(QObject *parent)
    : TaskRowState(appTaskViews(), parent)
{
}

TaskRowState::TaskRowState(TaskViewServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    // The signal's arguments are ignored: each row rereads, and the comparison in reread() decides
    // whether it redraws.
    connect(&m_services.store, &TaskStore::tasksEdited, this, [this] { reread(); });
    connect(&m_services.store, &TaskStore::contextsChanged, this, [this] { reread(); });
    // The notice is looked up by id, so a new id can change it even when no owed edit does.
    connect(this, &TaskRowState::taskIdChanged, this, &TaskRowState::unsavedNoticeChanged);
    if (m_services.owedEdits)
        connect(m_services.owedEdits, &OwedEdits::changed, this, &TaskRowState::unsavedNoticeChanged);
}

QString TaskRowState::unsavedNotice() const
{
    // Asked by id, not through m_task, so a notice can appear even while the store holds no such
    // task.
    return m_services.owedEdits && m_taskId ? m_services.owedEdits->unsavedNotice(*m_taskId) : QString();
}

QString TaskRowState::taskIdText() const
{
    return m_taskId ? upperText(*m_taskId) : QString();
}

void TaskRowState::setTaskIdText(const QString &id)
{
    const std::optional<QUuid> parsed = parseUuidText(id);
    // Parsed ids are compared, not texts, so another spelling of the same id is no change.
    if (parsed == m_taskId)
        return;
    m_taskId = parsed;
    // During this signal the getters still answer for the previous task; reread() then swaps it.
    Q_EMIT taskIdChanged();
    reread();
}

void TaskRowState::reread()
{
    std::optional<JournalTask> task = m_taskId ? m_services.store.taskWithId(*m_taskId) : std::nullopt;
    std::optional<TaskContext> context = m_taskId ? m_services.store.context(*m_taskId) : std::nullopt;
    // JournalTask compares by id only; the row compares what it holds.
    QByteArray shown = task ? QByteArray::fromStdString(task->toJson().dump()) : QByteArray();
    if (context) {
        // The bars stay even for absent parts: project P, no entry and title Plan append
        // `|P||Plan`, so a value cannot pass for its neighbour, and an empty context still differs
        // from none.
        shown += '|' + (context->projectId ? upperText(*context->projectId).toLatin1() : QByteArray());
        shown += '|' + (context->entryId ? upperText(*context->entryId).toLatin1() : QByteArray());
        shown += '|' + context->entryTitle.value_or(QString()).toUtf8();
    }
    if (shown == m_shown && task.has_value() == m_task.has_value())
        return;
    // All three members are replaced before the signal, because bindings call the getters from
    // inside it.
    m_shown = std::move(shown);
    m_task = std::move(task);
    m_context = std::move(context);
    Q_EMIT changed();
}

QString TaskRowState::title() const
{
    return m_task ? m_task->title : QString();
}

QString TaskRowState::description() const
{
    return m_task ? m_task->description.value_or(QString()) : QString();
}

bool TaskRowState::isCompleted() const
{
    return m_task && m_task->isCompleted;
}

bool TaskRowState::isOnActions() const
{
    return m_task && m_task->addedToTodoList;
}

QString TaskRowState::dueLabel() const
{
    if (!m_task)
        return {};
    return TaskDueLabel::text(m_task->scheduledDate, m_services.clock.now(), m_services.calendar());
}

bool TaskRowState::dueIsPast() const
{
    return m_task && !m_task->isCompleted &&
           TaskDueLabel::isPast(m_task->scheduledDate, m_services.clock.now(), m_services.calendar());
}

namespace {

// Shared by the three reminder getters, so presence, text and missed state follow one rule;
// without a task there is no reminder.
std::optional<TaskReminderDisplay> reminderOf(const std::optional<JournalTask> &task, const TaskViewServices &services)
{
    if (!task)
        return std::nullopt;
    return TaskReminderDisplay::forTask(*task, services.clock.now(),
                                       services.zone ? QString::fromLatin1(services.zone->id()) : QString(), QLocale());
}

} // namespace

bool TaskRowState::hasReminder() const
{
    return reminderOf(m_task, m_services).has_value();
}

QString TaskRowState::reminderText() const
{
    const auto display = reminderOf(m_task, m_services);
    return display ? display->text : QString();
}

bool TaskRowState::reminderMissed() const
{
    const auto display = reminderOf(m_task, m_services);
    return display && display->state == TaskReminderDisplay::State::missed;
}

QString TaskRowState::priorityLabel() const
{
    if (!m_task)
        return {};
    // No default case, so compilers that check enum switches can point out a priority added later.
    switch (m_task->priority) {
    case TaskPriority::high:
        return QStringLiteral("High");
    case TaskPriority::low:
        return QStringLiteral("Low");
    case TaskPriority::minimal:
        return QStringLiteral("Minimal");
    case TaskPriority::medium:
        break;
    }
    return {};
}

QString TaskRowState::projectId() const
{
    return m_context && m_context->projectId ? upperText(*m_context->projectId) : QString();
}

QString TaskRowState::entryTitle() const
{
    return m_context ? m_context->entryTitle.value_or(QString()) : QString();
}

bool TaskRowState::canDrag() const
{
    return m_task && !m_task->isCompleted && !m_task->belongsToUser(m_services.currentUserId());
}

} // namespace quorvel
