#pragma once

#include "notes/EisenhowerQuadrant.h"
#include "notes/JournalTask.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The table every task row lives in.
inline const QString tasksTable = QStringLiteral("journal_tasks");

struct ActionItemProposal;

// The request bodies of task, to-do, proposal and note-link writes. Keys are snake_case; an optional
// member without a value is left out of the body (never null), so no body clears a column by omission.

// "high", "medium" or "low": the backend knows no "minimal", which is written as "low".
QString taskPriorityWord(TaskPriority priority);
// A quadrant read from its column word ("do_first", …); nothing for any other word.
std::optional<EisenhowerQuadrant> quadrantFromColumn(QStringView word);

// A task's scheduled day is the UTC calendar day of its date (the reader takes the day text back as
// UTC midnight), so every journal_tasks writer formats the day in UTC.
QString taskDayText(const QDateTime &date);
// The day as the device's calendar shows it (to-do due days).
QString deviceDayText(const QDateTime &date);
// Internet date-time in UTC, whole seconds, "Z".
QString instantText(const QDateTime &date);

// The suggestion rule of a proposal approval: priority and quadrant words for a suggested priority word.
struct TaskFieldsForPriority
{
    QString priority;
    QString quadrant;

    friend bool operator==(const TaskFieldsForPriority &, const TaskFieldsForPriority &) = default;
};
TaskFieldsForPriority taskFieldsForPriority(const QString &suggestedWord);

// Checks or unchecks a to-do item.
struct TodoUpdate
{
    bool completed = false;

    Json toJson() const;
};

// Completes or reopens a task. Reopening leaves "completed_at" out, so the stored time stays.
struct TaskCompletionPayload
{
    bool is_completed = false;
    std::optional<QString> completed_at;

    static TaskCompletionPayload make(bool completed, const QDateTime &now);
    Json toJson() const;
};
// The same body, sent by the completion update that names the task by its upper-case id.
using TaskUpdate = TaskCompletionPayload;

struct TaskTodoListPayload
{
    bool added_to_todo_list = false;

    Json toJson() const;
};

struct TaskQuadrantPayload
{
    QString eisenhower_quadrant;

    static TaskQuadrantPayload make(EisenhowerQuadrant quadrant);
    Json toJson() const;
};

// Inserts a new task; the backend fills completion, creation, rank, reminder, recurrence and assignment.
struct TaskCreatePayload
{
    QString id;
    std::optional<QString> entry_id;
    QString user_id;
    std::optional<QString> project_id;
    QString title;
    std::optional<QString> description;
    QString priority;
    qint64 order = 0;
    bool is_completed = false;
    bool added_to_todo_list = false;
    QString scheduled_date;
    bool was_auto_added = false;
    std::optional<QString> eisenhower_quadrant;

    static TaskCreatePayload make(const JournalTask &task, const QUuid &userId);
    Json toJson() const;
};

// The whole-row form of a note's task (insert, update by id, upsert). Carries no project, quadrant,
// auto-added flag, rank, reminder, recurrence or assignment.
struct JournalTaskPayload
{
    QString id;
    std::optional<QString> entry_id;
    QString user_id;
    QString title;
    std::optional<QString> description;
    QString priority;
    qint64 order = 0;
    bool is_completed = false;
    bool added_to_todo_list = false;
    std::optional<QString> completed_at;
    QString scheduled_date;

    static JournalTaskPayload make(const JournalTask &task, const QUuid &userId);
    Json toJson() const;
};

// The task an approved proposal becomes: upper-case ids, on the to-do list, open, order 0.
struct TaskInsert
{
    QString id;
    QString entry_id;
    QString user_id;
    QString title;
    std::optional<QString> description;
    QString priority;
    qint64 order = 0;
    bool is_completed = false;
    bool added_to_todo_list = true;
    QString scheduled_date;
    QString eisenhower_quadrant;

    // `title`/`description` given at approval win over the proposal's own.
    static TaskInsert make(const QUuid &newTaskId, const ActionItemProposal &proposal, const QUuid &userId,
                           const QString &priorityWord, const QDateTime &dueDate,
                           const std::optional<QString> &title, const std::optional<QString> &description);
    Json toJson() const;
};

struct ProposalApprovalUpdate
{
    QString status = QStringLiteral("approved");
    QString task_id;
    QString reviewed_at;

    // `taskId` in the same upper-case text as the inserted task.
    static ProposalApprovalUpdate make(const QUuid &taskId, const QDateTime &now);
    Json toJson() const;
};

struct ProposalDismissalUpdate
{
    QString status = QStringLiteral("dismissed");
    QString reviewed_at;

    static ProposalDismissalUpdate make(const QDateTime &now);
    Json toJson() const;
};

// Links one note to another; all ids lower-case.
struct ReferenceInsert
{
    QString id;
    QString user_id;
    QString source_entry_id;
    QString target_entry_id;

    static ReferenceInsert make(const QUuid &id, const QUuid &userId, const QUuid &sourceEntryId,
                                const QUuid &targetEntryId);
    Json toJson() const;
};

} // namespace quorvel
