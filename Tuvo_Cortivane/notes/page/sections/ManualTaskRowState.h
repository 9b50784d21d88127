#pragma once

#include "notes/JournalTask.h"
#include "tasks/FieldChange.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtQml/qqml.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

class ChatDetailViewModel;
class Clock;
class ClockTimer;
class TaskStore;

// One to-do row of a typed note: its own copy of the title and description (taken from the task once),
// saved 650 ms after the last change, at once on Return, and — should the row leave the screen with a
// save still waiting — when it goes, so the last keystrokes are not lost. A save writes only the field the
// user changed from what the row took (or last saved), never the other field's older copy.
class ManualTaskRowState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(QString taskId READ taskIdText WRITE setTaskIdText NOTIFY taskChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY taskChanged)
    Q_PROPERTY(QString assigneeName READ assigneeName NOTIFY taskChanged)
    Q_PROPERTY(QString assigneeInitials READ assigneeInitials NOTIFY taskChanged)
    // A note-page demonstration runs: the completion button carries its to-do reporter.
    Q_PROPERTY(bool demoRunning READ demoRunning CONSTANT)

public:
    static constexpr int saveDelayMs = 650;

    explicit ManualTaskRowState(QObject *parent = nullptr);
    ~ManualTaskRowState() override;

    // Tests give a manual clock and a private task store; the app uses the shared ones.
    void setClock(Clock *clock) { m_clock = clock; }
    void setTaskStore(const TaskStore *store);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    void setPage(ChatDetailViewModel *page);
    QString taskIdText() const { return m_taskId.isNull() ? QString() : m_taskId.toString(QUuid::WithoutBraces); }
    void setTaskIdText(const QString &id);
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    const QString &description() const { return m_description; }
    void setDescription(const QString &description);

    // The note's copy of the task, with the assignment the shared task store holds.
    JournalTask currentTask() const;
    bool isCompleted() const { return currentTask().isCompleted; }
    QString assigneeName() const;
    QString assigneeInitials() const;
    static bool demoRunning();

    Q_INVOKABLE void saveNow();
    Q_INVOKABLE void toggleCompleted();
    Q_INVOKABLE void deleteTodo();
    // The row leaves the screen: a waiting save runs now.
    Q_INVOKABLE void leave();
    bool hasPendingSave() const;

Q_SIGNALS:
    void pageChanged();
    void taskChanged();
    void titleChanged();
    void descriptionChanged();

private:
    void loadTexts();
    void scheduleSave();
    void saveIfChanged();
    static QCoro::Task<> runSave(std::shared_ptr<ChatDetailViewModel> page, QPointer<ManualTaskRowState> row, QUuid id,
                                 std::optional<QString> title, FieldChange<QString> description);

    QPointer<ChatDetailViewModel> m_page;
    QUuid m_taskId;
    std::optional<JournalTask> m_initial;
    QString m_title;
    QString m_description;
    bool m_loaded = false;
    Clock *m_clock = nullptr;
    QPointer<const TaskStore> m_store;
    bool m_storeGiven = false;
    std::unique_ptr<ClockTimer> m_saveTimer;
};

} // namespace quorvel
