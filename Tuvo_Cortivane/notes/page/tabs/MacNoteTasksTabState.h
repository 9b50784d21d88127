#pragma once

#include "notes/JournalTask.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

namespace quorvel {

class TaskStore;

// The tasks tab of a note page: the note's tasks as the task store holds them, in the store's order, with
// one of them highlighted while the page says so; "Finding the tasks…" while the note is processed and no
// task has come yet, "No tasks in this note." once it is done without any.
class MacNoteTasksTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString entryId READ entryIdText WRITE setEntryIdText NOTIFY contentChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing WRITE setIsProcessing NOTIFY contentChanged)
    Q_PROPERTY(QString flashingTaskId READ flashingTaskIdText WRITE setFlashingTaskIdText NOTIFY contentChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY contentChanged)
    // "list", "finding" or "none".
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)

public:
    explicit MacNoteTasksTabState(QObject *parent = nullptr);

    // Tests give a private task store; the app uses the shared one.
    void setTaskStore(TaskStore *store);

    QString entryIdText() const;
    void setEntryIdText(const QString &id);
    void setEntryId(const QUuid &id);
    bool isProcessing() const { return m_isProcessing; }
    void setIsProcessing(bool processing);
    QString flashingTaskIdText() const;
    void setFlashingTaskIdText(const QString &id);
    void setFlashingTaskId(std::optional<QUuid> id);

    // The store's tasks whose note is this one, in the store's order.
    QList<JournalTask> tasks() const;
    QVariantList rows() const;
    QString content() const;

    // The check box of a row: the opposite of the completion the row was drawn with.
    Q_INVOKABLE void toggle(const QString &taskId, bool wasCompleted);
    Q_INVOKABLE void setOnActions(const QString &taskId, bool onList);
    Q_INVOKABLE void open(const QString &taskId);

Q_SIGNALS:
    void contentChanged();
    // The page opens the task.
    void openRequested(const QString &taskId);

private:
    TaskStore &store() const;
    std::optional<JournalTask> task(const QString &taskId) const;

    mutable TaskStore *m_store = nullptr;
    QUuid m_entryId;
    bool m_isProcessing = false;
    std::optional<QUuid> m_flashingTaskId;
};

} // namespace quorvel
