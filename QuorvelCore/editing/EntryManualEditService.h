#pragma once

#include "editing/EditMadeOver.h"
#include "notes/EntryReference.h"
#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "tasks/FieldChange.h"
#include "tasks/TaskJSONBMirror.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class EntryDataStore;
class NoteWriteQueue;
class UuidSource;

// The user's own edits of a note: a new note, its title, text, dictated additions, tasks and links.
// A task lives in the note's "generated_tasks" list and, while it is on the to-do list, in a
// journal_tasks row: the row's changed columns are written first, then the list over the version read (a
// list changed on another device meanwhile is read again and the one change made to it); a failed step puts
// the row's changed columns back where the operation says so. Every change of the list or of the text blocks runs on the note's write
// queue, so two edits of one note never put back each other's list or text. Failures are EntryManualEditError (a failure of the
// task list's own coding passes unchanged). Only the sign-in is checked: who may edit is the caller's
// business. UI-thread only.
class EntryManualEditService
{
public:
    struct Collaborators
    {
        EntryDataStore &dataStore;
        const Clock &clock;
        UuidSource &uuids;
        // The user's calendar for a new task's day (TaskReorder::dayKey: the user's local day); none follows
        // the system's zone at each use.
        std::optional<QTimeZone> zone = std::nullopt;
        // Shared with every other writer of a note's task list; none takes the app's one queue.
        std::shared_ptr<NoteWriteQueue> noteWrites = nullptr;
    };

    // What an owed edit was made over; its write goes only over that version (EditMadeOver).
    using MadeOver = EditMadeOver;

    explicit EntryManualEditService(Collaborators collaborators);

    // Over the shared gateway's note store; built on first use, never released.
    static EntryManualEditService &shared();

    EntryDataStore &dataStore() const { return m_data; }

    // A completed text note; the title is trimmed, the text is not; the folder only with a project.
    QCoro::Task<JournalEntry> createEntry(QString title, QString text, std::optional<QString> summary,
                                          std::optional<QUuid> projectId, std::optional<QUuid> themeId,
                                          QStringList tags);
    // Title writes of one note go out one after another in the order asked, on a queue of their own (a
    // title never waits for the text's read-modify-write), so the newest title is the one the server keeps.
    QCoro::Task<> updateTitle(QUuid entryId, QString title, std::optional<MadeOver> over = std::nullopt);
    // Replaces the first text block; later additions stay.
    QCoro::Task<> updateText(QUuid entryId, QString text, std::optional<MadeOver> over = std::nullopt);
    // Uploads and transcribes a spoken addition and appends its text; answers the trimmed text.
    QCoro::Task<QString> appendDictation(QUuid entryId, QUrl audioFile);

    QCoro::Task<JournalTask> addTask(QUuid entryId, QString title, std::optional<QString> description);
    QCoro::Task<JournalTask> editTask(QUuid entryId, QUuid taskId, QString title, std::optional<QString> description);
    // Only the fields given (a title, the description or its clearing), over the task as the note holds it
    // in its turn: a field the editor did not change keeps what another device wrote meanwhile.
    QCoro::Task<JournalTask> editTaskFields(QUuid entryId, QUuid taskId, std::optional<QString> title,
                                            FieldChange<QString> description);
    QCoro::Task<JournalTask> setTaskPriority(QUuid entryId, QUuid taskId, TaskPriority priority);
    QCoro::Task<JournalTask> setTaskOnTodoList(QUuid entryId, QUuid taskId, bool onList);
    QCoro::Task<> setTaskCompleted(QUuid entryId, QUuid taskId, bool completed);
    QCoro::Task<> deleteTask(QUuid entryId, QUuid taskId);

    QCoro::Task<EntryReference> addLink(QUuid fromEntryId, QUuid toEntryId);
    QCoro::Task<> removeLink(QUuid referenceId);
    // Outgoing links first, then incoming ones, each once.
    QCoro::Task<QList<EntryReference>> fetchLinks(QUuid entryId);

private:
    QUuid requireUser() const;
    QString now() const;
    QTimeZone zone() const;
    QCoro::Task<JournalEntry> loadEntry(QUuid entryId);
    // The note's task list as read, and the row's version then.
    using TaskListRead = TaskJSONBMirror::ListRead;
    // The note's task list and where the task is in it; notFound when it is not there.
    struct FoundTask
    {
        QList<JournalTask> tasks;
        qsizetype index = 0;
        TaskListRead read;
    };
    // One operation's change of the list, applied again to the list as another device left it.
    using TaskListEdit = TaskJSONBMirror::ListEdit;
    QCoro::Task<FoundTask> loadTask(QUuid entryId, QUuid taskId);
    // Writes `tasks` (the list read, changed by `edit`) only over the version read; changed elsewhere
    // meanwhile, the list is read again and `edit` applied to it, so another device's tasks and ticks stay.
    // `asIs`: a failure passes unchanged instead of as this service's error.
    QCoro::Task<> writeGeneratedTasks(QUuid entryId, QList<JournalTask> tasks, TaskListRead read, TaskListEdit edit,
                                      bool asIs = false);

    // The text blocks' read-modify-write, run in the note's turn on the write queue.
    QCoro::Task<> updateTextInTurn(QUuid entryId, QString text, std::optional<MadeOver> over);
    QCoro::Task<> updateTitleInTurn(QUuid entryId, QString title, std::optional<MadeOver> over);
    // The row's columns written only over the version `over` names; `value` is what the field gets and
    // `fieldOf` reads the field of the row as it is now.
    QCoro::Task<> writeOver(QUuid entryId, Json columns, MadeOver over, QString value,
                            std::function<QString(const JournalEntry &)> fieldOf);
    QCoro::Task<> appendTextBlockInTurn(QUuid entryId, QString text);
    // The task operations, run in the note's turn on the write queue.
    QCoro::Task<JournalTask> addTaskInTurn(QUuid entryId, QUuid userId, QString title, std::optional<QString> description);
    QCoro::Task<JournalTask> editTaskInTurn(QUuid entryId, QUuid taskId, QUuid userId, std::optional<QString> title,
                                            FieldChange<QString> description);
    QCoro::Task<JournalTask> setTaskPriorityInTurn(QUuid entryId, QUuid taskId, QUuid userId, TaskPriority priority);
    QCoro::Task<JournalTask> setTaskOnTodoListInTurn(QUuid entryId, QUuid taskId, QUuid userId, bool onList);
    QCoro::Task<> setTaskCompletedInTurn(QUuid entryId, QUuid taskId, QUuid userId, bool completed);
    QCoro::Task<> deleteTaskInTurn(QUuid entryId, QUuid taskId);
    // Writes the changed task's row, then the list; on a failure puts the row back as read and throws.
    QCoro::Task<> writeRowThenList(QUuid entryId, QUuid userId, JournalTask changed, JournalTask original,
                                   QList<JournalTask> tasks, TaskListRead read, TaskListEdit edit);

    EntryDataStore &m_data;
    const Clock &m_clock;
    UuidSource &m_uuids;
    std::optional<QTimeZone> m_zone;
    std::shared_ptr<NoteWriteQueue> m_noteWrites;
    std::shared_ptr<NoteWriteQueue> m_titleWrites;
};

} // namespace quorvel
