#include "ChatDetailViewModel.h"

#include "editing/EntryManualEditService.h"
#include "support/ErrorDescription.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QStringList ChatDetailViewModel::followUpTexts() const
{
    QStringList texts;
    if (m_entry.allRawContent.size() < 2)
        return texts;
    // The first text is the note's own.
    for (qsizetype i = 1; i < m_entry.allRawContent.size(); ++i) {
        const QString trimmed = trimmedWhitespaceAndNewlines(m_entry.allRawContent.at(i));
        if (!trimmed.isEmpty())
            texts.append(trimmed);
    }
    return texts;
}

void ChatDetailViewModel::setGeneratedTasks(QList<JournalTask> tasks)
{
    JournalEntry changed = m_entry;
    changed.generatedTasks = std::move(tasks);
    changed.updatedAt = m_clock.now();
    setEntry(std::move(changed));
}

void ChatDetailViewModel::updateGeneratedTask(const QUuid &taskId, const std::function<void(JournalTask &)> &change)
{
    QList<JournalTask> tasks = m_entry.generatedTasks;
    for (JournalTask &task : tasks) {
        if (task.id == taskId) {
            change(task);
            setGeneratedTasks(std::move(tasks));
            return;
        }
    }
}

QCoro::Task<bool> ChatDetailViewModel::addTask(QString title, std::optional<QString> description)
{
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    if (!canEditBody())
        co_return false;
    setManualEntryError(std::nullopt);
    JournalTask added;
    try {
        QCoro::Task<JournalTask> adding = m_manualEdits.addTask(m_entry.id, title, description);
        added = co_await std::move(adding);
    } catch (...) {
        setManualEntryError(u"Couldn't add task: "_s + failureDescription(std::current_exception()));
        co_return false;
    }
    QList<JournalTask> tasks = m_entry.generatedTasks;
    tasks.append(added);
    setGeneratedTasks(std::move(tasks));
    announceEntriesChanged();
    co_return true;
}

QCoro::Task<bool> ChatDetailViewModel::saveTask(QUuid taskId, QString title, std::optional<QString> description)
{
    QCoro::Task<bool> saving = saveTaskFields(taskId, title, FieldChange<QString>(std::in_place, description));
    co_return co_await std::move(saving);
}

QCoro::Task<bool> ChatDetailViewModel::saveTaskFields(QUuid taskId, std::optional<QString> title,
                                                      FieldChange<QString> description)
{
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    if (!canEditBody())
        co_return false;
    setManualEntryError(std::nullopt);
    JournalTask saved;
    try {
        QCoro::Task<JournalTask> saving = m_manualEdits.editTaskFields(m_entry.id, taskId, title, description);
        saved = co_await std::move(saving);
    } catch (...) {
        setManualEntryError(u"Couldn't save task: "_s + failureDescription(std::current_exception()));
        co_return false;
    }
    updateGeneratedTask(taskId, [&saved](JournalTask &task) { task = saved; });
    announceEntriesChanged();
    co_return true;
}

QCoro::Task<bool> ChatDetailViewModel::setTaskCompleted(QUuid taskId, bool done)
{
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    if (!canEditBody())
        co_return false;
    setManualEntryError(std::nullopt);
    std::optional<JournalTask> before;
    for (const JournalTask &task : std::as_const(m_entry.generatedTasks)) {
        if (task.id == taskId) {
            before = task;
            break;
        }
    }
    if (!before)
        co_return false;

    const int revision = bumpTaskRevision(taskId);
    const QDateTime now = m_clock.now();
    updateGeneratedTask(taskId, [done, &now](JournalTask &task) {
        task.isCompleted = done;
        task.completedAt = done ? std::optional<QDateTime>(now) : std::nullopt;
    });
    try {
        // The service writes a note's ticks in the order they were made.
        QCoro::Task<> writing = m_manualEdits.setTaskCompleted(m_entry.id, taskId, done);
        co_await std::move(writing);
    } catch (...) {
        // A later tick of the same to-do decides what it shows: putting this one's old state back would
        // show what the server does not hold.
        if (m_taskRevisions.value(taskId) == revision) {
            updateGeneratedTask(taskId, [&before](JournalTask &task) {
                task.isCompleted = before->isCompleted;
                task.completedAt = before->completedAt;
            });
        }
        setManualEntryError(u"Couldn't save task: "_s + failureDescription(std::current_exception()));
        co_return false;
    }
    announceEntriesChanged();
    co_return true;
}

QCoro::Task<bool> ChatDetailViewModel::deleteTask(QUuid taskId)
{
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    if (!canEditBody())
        co_return false;
    setManualEntryError(std::nullopt);
    const QList<JournalTask> kept = m_entry.generatedTasks;
    QList<JournalTask> remaining = kept;
    remaining.removeIf([&taskId](const JournalTask &task) { return task.id == taskId; });
    setGeneratedTasks(std::move(remaining));
    try {
        QCoro::Task<> deleting = m_manualEdits.deleteTask(m_entry.id, taskId);
        co_await std::move(deleting);
    } catch (...) {
        setGeneratedTasks(kept);
        setManualEntryError(u"Couldn't delete task: "_s + failureDescription(std::current_exception()));
        co_return false;
    }
    announceEntriesChanged();
    co_return true;
}

} // namespace quorvel
