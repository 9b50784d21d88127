/*
 * Carries to-do edits between the page's note and the manual edit service. Adding and editing wait
 * for the service and then put the to-do it returned into the note, while ticking and deleting
 * change the note first and undo that if the write throws. Each write holds the page, checks the
 * edit right and clears the previous error before it calls the service; on success it announces
 * the change and returns true. Changes to the list end in setGeneratedTasks, which replaces the
 * page's entry.
 */
#include "ChatDetailTasks.h"

#include "ChatDetailViewModel.h"

#include "editing/EditFailureReason.h"
#include "editing/EntryManualEditService.h"
#include "support/ErrorDescription.h"
#include "support/OwnChangeUndo.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

ChatDetailTasks::ChatDetailTasks(ChatDetailViewModel &page)
    : m_page(page)
{
}

void ChatDetailTasks::setGeneratedTasks(QList<JournalTask> tasks)
{
    // Works on a copy so that the new list and updatedAt arrive together in one setEntry call,
    // with one entryChanged. Nothing is written to the service or announced to other views here;
    // that is left to the callers.
    JournalEntry changed = m_page.m_entry;
    changed.generatedTasks = std::move(tasks);
    changed.updatedAt = m_page.m_clock.now();
    m_page.setEntry(std::move(changed));
}

// Changes only the first to-do with this id. When none has it, for example because it was deleted
// while a write ran, the note stays untouched and no signal is emitted.
void ChatDetailTasks::updateGeneratedTask(const QUuid &taskId, const std::function<void(JournalTask &)> &change)
{
    QList<JournalTask> tasks = m_page.m_entry.generatedTasks;
    for (JournalTask &task : tasks) {
        if (task.id == taskId) {
            change(task);
            setGeneratedTasks(std::move(tasks));
            return;
        }
    }
}

QCoro::Task<bool> ChatDetailTasks::addTask(QString title, std::optional<QString> description)
{
    // This object is a member of the page model, so the hold keeps both it and m_page valid across
    // the co_await, even if the page closes meanwhile.
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    if (!m_page.canEditBody())
        co_return false;
    m_page.autosave().setManualEntryError(std::nullopt);
    JournalTask added;
    try {
        QCoro::Task<JournalTask> adding = m_page.m_manualEdits.addTask(m_page.m_entry.id, title, description);
        added = co_await std::move(adding);
    } catch (...) {
        m_page.autosave().setManualEntryError(u"Couldn't add task: "_s + editFailureReason(std::current_exception()));
        co_return false;
    }
    // The list is read after the wait, not before it; an earlier copy would undo ticks and
    // deletions made while the service worked.
    QList<JournalTask> tasks = m_page.m_entry.generatedTasks;
    tasks.append(added);
    setGeneratedTasks(std::move(tasks));
    m_page.announceEntriesChanged();
    co_return true;
}

QCoro::Task<bool> ChatDetailTasks::saveTask(QUuid taskId, QString title, std::optional<QString> description)
{
    // The description is handed over as a change even when it is absent, unlike in saveTaskFields,
    // whose callers can leave a field out.
    QCoro::Task<bool> saving = saveTaskFields(taskId, title, FieldChange<QString>(std::in_place, description));
    co_return co_await std::move(saving);
}

QCoro::Task<bool> ChatDetailTasks::saveTaskFields(QUuid taskId, std::optional<QString> title,
                                                      FieldChange<QString> description)
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    if (!m_page.canEditBody())
        co_return false;
    m_page.autosave().setManualEntryError(std::nullopt);
    JournalTask saved;
    try {
        QCoro::Task<JournalTask> saving = m_page.m_manualEdits.editTaskFields(m_page.m_entry.id, taskId, title, description);
        saved = co_await std::move(saving);
    } catch (...) {
        m_page.autosave().setManualEntryError(u"Couldn't save task: "_s + editFailureReason(std::current_exception()));
        co_return false;
    }
    // Takes over the whole to-do the service returned, including fields that were not sent. If it
    // left the list during the wait, it is not put back, yet the call still announces and returns
    // true.
    updateGeneratedTask(taskId, [&saved](JournalTask &task) { task = saved; });
    m_page.announceEntriesChanged();
    co_return true;
}

QCoro::Task<bool> ChatDetailTasks::setTaskCompleted(QUuid taskId, bool done)
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    if (!m_page.canEditBody())
        co_return false;
    m_page.autosave().setManualEntryError(std::nullopt);
    // This copy, taken before the tick is shown, is what a failed write restores. A to-do that is
    // not in the note ends the call with false, without a write or an error text.
    std::optional<JournalTask> before;
    for (const JournalTask &task : std::as_const(m_page.m_entry.generatedTasks)) {
        if (task.id == taskId) {
            before = task;
            break;
        }
    }
    if (!before)
        co_return false;

    // Counts the ticks of each to-do, starting from 0. Ticking gives 1 and unticking before that
    // write ends gives 2; if the first write then fails, 2 does not equal 1 and the newer state
    // stays.
    const int revision = ++m_taskRevisions[taskId];
    const QDateTime now = m_page.m_clock.now();
    updateGeneratedTask(taskId, [done, &now](JournalTask &task) {
        task.isCompleted = done;
        task.completedAt = done ? std::optional<QDateTime>(now) : std::nullopt;
    });
    try {
        // The service writes a note's ticks in the order they were made.
        QCoro::Task<> writing = m_page.m_manualEdits.setTaskCompleted(m_page.m_entry.id, taskId, done);
        co_await std::move(writing);
    } catch (...) {
        // A later tick of the same to-do decides what it shows: putting this one's old state back would
        // show what the server does not hold.
        if (m_taskRevisions.value(taskId) == revision) {
            // Only the done flag and its time go back, so a title or description saved during the
            // wait is kept.
            updateGeneratedTask(taskId, [&before](JournalTask &task) {
                task.isCompleted = before->isCompleted;
                task.completedAt = before->completedAt;
            });
        }
        m_page.autosave().setManualEntryError(u"Couldn't save task: "_s + editFailureReason(std::current_exception()));
        co_return false;
    }
    m_page.announceEntriesChanged();
    co_return true;
}

QCoro::Task<bool> ChatDetailTasks::deleteTask(QUuid taskId)
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    if (!m_page.canEditBody())
        co_return false;
    m_page.autosave().setManualEntryError(std::nullopt);
    const QList<JournalTask> &listed = m_page.m_entry.generatedTasks;
    const auto found = std::find_if(listed.cbegin(), listed.cend(), [&taskId](const JournalTask &task) { return task.id == taskId; });
    std::optional<JournalTask> removed;
    // The index and the copy below are taken before setGeneratedTasks replaces the list, after
    // which found must not be used. Deleting B from A, B, C gives place 1 and shows A, C. If the
    // id is not listed, removed stays empty and the delete is still sent.
    const qsizetype place = found - listed.cbegin();
    if (found != listed.cend()) {
        removed = *found;
        QList<JournalTask> remaining = listed;
        remaining.removeAt(place);
        setGeneratedTasks(std::move(remaining));
    }
    try {
        QCoro::Task<> deleting = m_page.m_manualEdits.deleteTask(m_page.m_entry.id, taskId);
        co_await std::move(deleting);
    } catch (...) {
        // Only this to-do returns, at its old place; ticks and edits of the others made meanwhile stay.
        QList<JournalTask> tasks = m_page.m_entry.generatedTasks;
        // Nothing returns when nothing was taken off. To-dos are matched by id, so one whose other
        // fields changed meanwhile still counts as the same.
        if (removed && putBackRemoved(tasks, *removed, place, [](const JournalTask &a, const JournalTask &b) { return a.id == b.id; }))
            setGeneratedTasks(std::move(tasks));
        m_page.autosave().setManualEntryError(u"Couldn't delete task: "_s + editFailureReason(std::current_exception()));
        co_return false;
    }
    m_page.announceEntriesChanged();
    co_return true;
}

} // namespace quorvel
