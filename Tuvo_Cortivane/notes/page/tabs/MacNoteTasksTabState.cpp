/*
 * Shows one note's tasks by filtering the task store on each read, so no copy of the list is held
 * that could go stale. Changes to the store, the note id, the processing flag or the highlight all
 * end in the one contentChanged signal, which refreshes the whole tab. Ticking a box or moving a
 * task to the actions list starts work in the store without waiting for it, and the row changes
 * once the store announces the change.
 */
#include "MacNoteTasksTabState.h"

#include "support/FireAndForget.h"
#include "tasks/TaskStore.h"

namespace quorvel {

MacNoteTasksTabState::MacNoteTasksTabState(QObject *parent)
    : QObject(parent)
{
}

void MacNoteTasksTabState::setTaskStore(TaskStore *store)
{
    // Drops the connections to the former store, which would otherwise keep refreshing this tab
    // with changes it no longer shows.
    if (m_store)
        m_store->disconnect(this);
    m_store = store;
    if (m_store) {
        connect(m_store, &TaskStore::tasksChanged, this, &MacNoteTasksTabState::contentChanged);
        connect(m_store, &TaskStore::contextsChanged, this, &MacNoteTasksTabState::contentChanged);
    }
    Q_EMIT contentChanged();
}

TaskStore &MacNoteTasksTabState::store() const
{
    // Read inside a binding: taking the shared store announces nothing.
    if (!m_store) {
        // The cast is needed because a const method must name a non-const receiver for the
        // connections. They are made once, since the store pointer is set from then on.
        auto *self = const_cast<MacNoteTasksTabState *>(this);
        self->m_store = &TaskStore::shared();
        connect(m_store, &TaskStore::tasksChanged, self, &MacNoteTasksTabState::contentChanged);
        connect(m_store, &TaskStore::contextsChanged, self, &MacNoteTasksTabState::contentChanged);
    }
    return *m_store;
}

QString MacNoteTasksTabState::entryIdText() const
{
    // A null id reads as an empty string instead of a row of zeros.
    return m_entryId.isNull() ? QString() : m_entryId.toString(QUuid::WithoutBraces);
}

void MacNoteTasksTabState::setEntryIdText(const QString &id)
{
    // Text that is not a UUID parses to the null id, which leaves the tab without tasks.
    setEntryId(QUuid::fromString(id));
}

void MacNoteTasksTabState::setEntryId(const QUuid &id)
{
    if (m_entryId == id)
        return;
    m_entryId = id;
    Q_EMIT contentChanged();
}

void MacNoteTasksTabState::setIsProcessing(bool processing)
{
    if (m_isProcessing == processing)
        return;
    m_isProcessing = processing;
    Q_EMIT contentChanged();
}

QString MacNoteTasksTabState::flashingTaskIdText() const
{
    return m_flashingTaskId ? m_flashingTaskId->toString(QUuid::WithoutBraces) : QString();
}

void MacNoteTasksTabState::setFlashingTaskIdText(const QString &id)
{
    const QUuid parsed = QUuid::fromString(id);
    // Empty or unreadable text clears the highlight.
    setFlashingTaskId(parsed.isNull() ? std::nullopt : std::optional(parsed));
}

void MacNoteTasksTabState::setFlashingTaskId(std::optional<QUuid> id)
{
    if (m_flashingTaskId == id)
        return;
    m_flashingTaskId = id;
    Q_EMIT contentChanged();
}

QList<JournalTask> MacNoteTasksTabState::tasks() const
{
    QList<JournalTask> found;
    // Returns before the store is touched, so a tab without a note does not yet take the shared
    // store.
    if (m_entryId.isNull())
        return found;
    for (const JournalTask &task : store().tasks()) {
        if (task.entryId && *task.entryId == m_entryId)
            found.append(task);
    }
    return found;
}

QVariantList MacNoteTasksTabState::rows() const
{
    QVariantList list;
    for (const JournalTask &task : tasks())
        list.append(QVariantMap{{QStringLiteral("id"), task.id.toString(QUuid::WithoutBraces)},
                                {QStringLiteral("title"), task.title},
                                {QStringLiteral("isCompleted"), task.isCompleted},
                                {QStringLiteral("onActions"), task.addedToTodoList},
                                {QStringLiteral("flashing"), m_flashingTaskId && *m_flashingTaskId == task.id}});
    return list;
}

QString MacNoteTasksTabState::content() const
{
    // Tasks already found win over the processing flag, so they show while more may still come.
    if (!tasks().isEmpty())
        return QStringLiteral("list");
    return m_isProcessing ? QStringLiteral("finding") : QStringLiteral("none");
}

std::optional<JournalTask> MacNoteTasksTabState::task(const QString &taskId) const
{
    const QUuid id = QUuid::fromString(taskId);
    // Searches this note's tasks only; the id of another note's task finds nothing, and the caller
    // then does nothing.
    for (const JournalTask &candidate : tasks()) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

void MacNoteTasksTabState::toggle(const QString &taskId, bool wasCompleted)
{
    // The target comes from the row as drawn, not from the store. If a row drawn as open is ticked
    // after the store has already completed the task, this asks for completed again instead of
    // reopening it.
    if (std::optional<JournalTask> found = task(taskId))
        fireAndForget(store().setCompleted(*found, !wasCompleted), QStringLiteral("TaskToggle"));
}

void MacNoteTasksTabState::setOnActions(const QString &taskId, bool onList)
{
    if (std::optional<JournalTask> found = task(taskId))
        fireAndForget(store().setOnTodoList(*found, onList), QStringLiteral("TaskOnActions"));
}

void MacNoteTasksTabState::open(const QString &taskId)
{
    // Checks only that the id can be read, not that the task belongs to this note, and passes the
    // text on as it was given.
    if (!QUuid::fromString(taskId).isNull())
        Q_EMIT openRequested(taskId);
}

} // namespace quorvel
