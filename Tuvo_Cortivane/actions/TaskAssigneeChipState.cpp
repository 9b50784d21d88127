/*
 * Shows who a task is assigned to and carries out the choice made in its menu. The shown values
 * are computed anew from the task store and the collaboration service on each read, and signals
 * from both are passed on as changed(). choose() leads either to assign(), which writes through
 * the store, or to the invite sheet, whose send operation comes back here through
 * attachInviteSheet(). Writes run as coroutines that may outlast the chip.
 */
#include "TaskAssigneeChipState.h"

#include "InviteToTaskSheetState.h"
#include "TaskViewServices.h"

#include "sharing/CollaborationService.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/UuidText.h"
#include "tasks/TaskStore.h"

#include <QtCore/QPointer>

namespace quorvel {

TaskAssigneeChipState::TaskAssigneeChipState(QObject *parent)
    : TaskAssigneeChipState(appTaskViews(), parent)
{
}

TaskAssigneeChipState::TaskAssigneeChipState(TaskViewServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    connect(&m_services.store, &TaskStore::tasksChanged, this, &TaskAssigneeChipState::changed);
    connect(&m_services.collaboration, &CollaborationService::collaboratorsChanged, this, &TaskAssigneeChipState::changed);
    connect(&m_services.collaboration, &CollaborationService::pendingTaskInvitesChanged, this,
            &TaskAssigneeChipState::changed);
}

QString TaskAssigneeChipState::taskIdText() const
{
    return m_task.id.isNull() ? QString() : upperText(m_task.id);
}

// Text that is no id counts as the null id. An unchanged id returns early, which keeps a full task
// given by setTask(); a new one leaves a task with only its id until the store has it.
void TaskAssigneeChipState::setTaskIdText(const QString &id)
{
    const std::optional<QUuid> parsed = parseUuidText(id);
    const QUuid taskId = parsed.value_or(QUuid());
    if (taskId == m_task.id)
        return;
    JournalTask task;
    task.id = taskId;
    m_task = task;
    Q_EMIT changed();
}

void TaskAssigneeChipState::setTask(JournalTask task)
{
    m_task = std::move(task);
    Q_EMIT changed();
}

// The store's copy wins over the one held here, so edits made elsewhere show without another
// setTask().
JournalTask TaskAssigneeChipState::currentTask() const
{
    if (const std::optional<JournalTask> stored = m_services.store.taskWithId(m_task.id))
        return *stored;
    return m_task;
}

// Built on every call, so callers needing several values keep one result; its label, selection and
// options then belong to the same moment.
TaskAssigneeMenuModel TaskAssigneeChipState::model() const
{
    return TaskAssigneeMenuModel::make(currentTask(), m_services.myIdentity(), m_services.currentUserId(),
                                       m_services.collaboration.collaborators(),
                                       m_services.collaboration.pendingTaskInvite(m_task.id));
}

QString TaskAssigneeChipState::initials() const
{
    const auto subject = model().subject;
    return subject ? subject->initials : QString();
}

bool TaskAssigneeChipState::isMine() const
{
    const TaskAssigneeMenuModel shown = model();
    // False for a task that cannot be edited, even when "me" is the selected option.
    return shown.isEditable && shown.selectedId == QStringLiteral("me");
}

QString TaskAssigneeChipState::toolTip() const
{
    const TaskAssigneeMenuModel shown = model();
    return shown.isEditable ? QStringLiteral("Assigned to ") + shown.label : shown.label;
}

QVariantList TaskAssigneeChipState::options() const
{
    const TaskAssigneeMenuModel shown = model();
    QVariantList list;
    for (const TaskAssigneeMenuModel::Option &option : shown.options)
        list.append(QVariantMap{{QStringLiteral("id"), option.id()},
                                {QStringLiteral("title"), option.title()},
                                {QStringLiteral("checked"), shown.selectedId == option.id()}});
    return list;
}

void TaskAssigneeChipState::setShowInvite(bool show)
{
    if (m_showInvite == show)
        return;
    m_showInvite = show;
    Q_EMIT showInviteChanged();
}

QString TaskAssigneeChipState::taskTitle() const
{
    return currentTask().title;
}

void TaskAssigneeChipState::appeared()
{
    fireAndForget(m_services.collaboration.loadCollaboratorsIfNeeded(), QStringLiteral("TaskAssigneeChip"));
}

void TaskAssigneeChipState::choose(const QString &optionId)
{
    // The options are built again at the moment of choice. An id that has left the menu since it
    // was opened matches nothing and has no effect.
    const TaskAssigneeMenuModel shown = model();
    if (!shown.isEditable)
        return;
    for (const TaskAssigneeMenuModel::Option &option : shown.options) {
        if (option.id() != optionId)
            continue;
        switch (option.kind) {
        case TaskAssigneeMenuModel::Option::Kind::invite:
            setShowInvite(true);
            return;
        case TaskAssigneeMenuModel::Option::Kind::me:
            // No person means the assignee and its info are both passed on empty.
            fireAndForget(assign(std::nullopt), QStringLiteral("TaskAssigneeChip"));
            return;
        case TaskAssigneeMenuModel::Option::Kind::collaborator:
            fireAndForget(assign(option.person), QStringLiteral("TaskAssigneeChip"));
            return;
        }
    }
}

void TaskAssigneeChipState::clearAssignError()
{
    if (!m_assignError)
        return;
    m_assignError.reset();
    Q_EMIT assignErrorChanged();
}

QCoro::Task<> TaskAssigneeChipState::assign(std::optional<Collaborator> person)
{
    QPointer<TaskAssigneeChipState> self(this);
    // Taken before the first suspension: the success path below uses only these locals, so a
    // pending invite is still revoked when the chip is gone by then.
    TaskViewServices &services = m_services;
    const QUuid taskId = m_task.id;
    std::optional<QUuid> assignee;
    std::optional<SharedUserInfo> info;
    if (person) {
        assignee = person->collaboratorId;
        info = SharedUserInfo{person->collaboratorId, person->initials(), person->displayName(), person->email,
                              person->avatarUrl};
    }
    const bool written = co_await services.store.setAssignee(currentTask(), assignee, info);
    if (written) {
        // Looked up after the write, so a refused assignment leaves the invite in place.
        if (const std::optional<PendingTaskInvite> pending = services.collaboration.pendingTaskInvite(taskId)) {
            try {
                co_await services.collaboration.revokeTaskInvite(pending->id);
            } catch (...) {
                // The assignment stands; a stale invite only shows until the next load.
            }
        }
        co_return;
    }
    // Only the failure path touches members, so only it needs the chip alive.
    if (!self)
        co_return;
    m_assignError = services.store.errorMessage().value_or(QStringLiteral("Couldn't update the assignee."));
    Q_EMIT assignErrorChanged();
}

// Gives a failure back as text, the form the sheet's send operation expects; an empty result means
// success.
QCoro::Task<std::optional<QString>> TaskAssigneeChipState::invite(QString email)
{
    try {
        co_await m_services.collaboration.inviteToTask(m_task.id, email);
    } catch (...) {
        co_return failureDescription(std::current_exception());
    }
    co_return std::nullopt;
}

// Static with its arguments by value, so the running coroutine does not depend on the captures of
// the lambda that started it.
QCoro::Task<std::optional<QString>> TaskAssigneeChipState::inviteFor(QPointer<TaskAssigneeChipState> self, QString email)
{
    if (!self)
        co_return QStringLiteral("Couldn't send the invite.");
    co_return co_await self->invite(email);
}

// The title is copied once; a later rename reaches the sheet only when it is attached again. The
// guarded pointer lets the sheet outlive the chip, in which case a send answers with an error
// text.
void TaskAssigneeChipState::attachInviteSheet(InviteToTaskSheetState *sheet)
{
    if (!sheet)
        return;
    sheet->setTaskTitle(taskTitle());
    sheet->setOnSend([self = QPointer<TaskAssigneeChipState>(this)](QString email) { return inviteFor(self, email); });
}

} // namespace quorvel
