#pragma once

#include "notes/JournalTask.h"
#include "tasks/TaskContext.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

struct TaskListChange;
struct TaskViewServices;

// What one task row shows, read from the store's copy of its task. A row follows the store's row
// changes and announces a change only when its own task or context really changed, so an edit redraws
// one row, not the list.
// It follows its own task through `tasksEdited`.
class TaskRowState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString taskId READ taskIdText WRITE setTaskIdText NOTIFY taskIdChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY changed)
    Q_PROPERTY(bool isOnActions READ isOnActions NOTIFY changed)
    Q_PROPERTY(QString dueLabel READ dueLabel NOTIFY changed)
    Q_PROPERTY(bool dueIsPast READ dueIsPast NOTIFY changed)
    Q_PROPERTY(bool hasReminder READ hasReminder NOTIFY changed)
    Q_PROPERTY(QString reminderText READ reminderText NOTIFY changed)
    Q_PROPERTY(bool reminderMissed READ reminderMissed NOTIFY changed)
    // "High", "Low", "Minimal"; empty for medium (no capsule).
    Q_PROPERTY(QString priorityLabel READ priorityLabel NOTIFY changed)
    Q_PROPERTY(QString projectId READ projectId NOTIFY changed)
    Q_PROPERTY(QString entryTitle READ entryTitle NOTIFY changed)
    Q_PROPERTY(bool canDrag READ canDrag NOTIFY changed)
    // Said while an edit of the task that the backend did not take is owed; empty otherwise.
    Q_PROPERTY(QString unsavedNotice READ unsavedNotice NOTIFY unsavedNoticeChanged)

public:
    explicit TaskRowState(QObject *parent = nullptr);
    TaskRowState(TaskViewServices &services, QObject *parent = nullptr);

    QString taskIdText() const;
    void setTaskIdText(const QString &id);
    const std::optional<JournalTask> &task() const { return m_task; }

    bool exists() const { return m_task.has_value(); }
    QString title() const;
    QString description() const;
    bool isCompleted() const;
    bool isOnActions() const;
    QString dueLabel() const;
    bool dueIsPast() const;
    bool hasReminder() const;
    QString reminderText() const;
    bool reminderMissed() const;
    QString priorityLabel() const;
    QString projectId() const;
    QString entryTitle() const;
    // Open, and not a task someone else handed to the user.
    bool canDrag() const;
    QString unsavedNotice() const;

Q_SIGNALS:
    void taskIdChanged();
    void changed();
    void unsavedNoticeChanged();

private:
    void reread();

    TaskViewServices &m_services;
    std::optional<QUuid> m_taskId;
    std::optional<JournalTask> m_task;
    std::optional<TaskContext> m_context;
    QByteArray m_shown;
};

} // namespace quorvel
