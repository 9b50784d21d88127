#pragma once

#include "assistant/TuvoAction.h"
#include "notes/JournalTask.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class MacTuvoActionsBackend;
class NotificationCenter;
class Preferences;
class TaskStore;

// The model of the Actions list: the task store's tasks on the user's list, narrowed by one project and
// by "only mine" (remembered under "actionsMineOnly"), the tasks the assistant completed today with
// their undo, and new tasks with a due choice. Everything is derived afresh from the store on each
// read. Lives on the user-interface thread, as long as its view.
class ActionsViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showCompleted READ showCompleted WRITE setShowCompleted NOTIFY showCompletedChanged)
    Q_PROPERTY(bool mineOnly READ mineOnly WRITE setMineOnly NOTIFY mineOnlyChanged)
    Q_PROPERTY(QString tuvoUndoNote READ tuvoUndoNoteText NOTIFY tuvoUndoNoteChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)

public:
    // The due choice of a new task; its text is its label.
    enum class NewTaskDue { today, tomorrow, nextWeek };
    Q_ENUM(NewTaskDue)
    static QString toString(NewTaskDue due);
    static std::optional<NewTaskDue> parseNewTaskDue(QStringView text);
    static int daysAhead(NewTaskDue due);

    struct Collaborators
    {
        TaskStore &store;
        // None: the app's shared instances.
        MacTuvoActionsBackend *actions = nullptr;
        Preferences *preferences = nullptr;
        NotificationCenter *notificationCenter = nullptr;
        Clock *clock = nullptr;
        // The signed-in user's id; none given: the shared gateway's.
        std::function<std::optional<QUuid>()> currentUserId = nullptr;
        // The user's calendar; none: the system's zone at each use.
        std::optional<QTimeZone> zone = std::nullopt;
    };

    // With a mine-only override the preference is neither read nor ever written.
    explicit ActionsViewModel(Collaborators collaborators, std::optional<bool> mineOnlyOverride = std::nullopt,
                              QObject *parent = nullptr);
    ~ActionsViewModel() override;

    bool showCompleted() const { return m_showCompleted; }
    void setShowCompleted(bool value);
    const std::optional<QUuid> &filterProjectId() const { return m_filterProjectId; }
    void setFilterProjectId(std::optional<QUuid> projectId);
    bool mineOnly() const { return m_mineOnly; }
    // Written to "actionsMineOnly" at once unless an override was given.
    void setMineOnly(bool value);
    bool persistsFilters() const { return m_persistsFilters; }

    const QHash<QUuid, TuvoAction> &tuvoCompletions() const { return m_tuvoCompletions; }
    const std::optional<QString> &tuvoUndoNote() const { return m_tuvoUndoNote; }
    QString tuvoUndoNoteText() const { return m_tuvoUndoNote.value_or(QString()); }
    void setTuvoUndoNote(std::optional<QString> note);
    const QSet<QUuid> &tuvoUndoBusy() const { return m_tuvoUndoBusy; }
    const QSet<QUuid> &undoRefused() const { return m_undoRefused; }
    TaskStore &store() const { return m_store; }

    // Derived lists, in the store's order.
    QList<JournalTask> visibleTasks() const;
    QList<JournalTask> doneByTuvoToday() const;
    QList<JournalTask> completedTasks() const;
    bool isEmpty() const;
    // Completed tasks and tasks someone else gave the user stay where they are.
    bool canDrag(const JournalTask &task) const;

    // Today's undoable assistant completions, one per task (the later one wins).
    QCoro::Task<> loadTuvoCompletions(QDateTime now);
    std::optional<TuvoAction> undoableTuvoAction(const JournalTask &task, const QDateTime &now) const;
    // Never throws; a second undo of a task while one runs is ignored.
    QCoro::Task<> undoTuvoAction(JournalTask task);
    // True when the store created the task (due on the chosen local day, in the filtered project).
    QCoro::Task<bool> addTask(QString title, NewTaskDue due);

Q_SIGNALS:
    // The store's tasks or the model's derived lists changed.
    void changed();
    void showCompletedChanged();
    void filterProjectIdChanged();
    void mineOnlyChanged();
    void tuvoCompletionsChanged();
    void tuvoUndoNoteChanged();
    void tuvoUndoBusyChanged();

private:
    std::optional<QUuid> currentUserId() const;
    QTimeZone zone() const;
    void setTuvoCompletions(QHash<QUuid, TuvoAction> completions);
    void setUndoBusy(const QUuid &taskId, bool busy);

    TaskStore &m_store;
    MacTuvoActionsBackend &m_actions;
    Preferences &m_preferences;
    Clock &m_clock;
    std::function<std::optional<QUuid>()> m_currentUserId;
    std::optional<QTimeZone> m_zone;

    bool m_showCompleted = true;
    std::optional<QUuid> m_filterProjectId;
    bool m_mineOnly = false;
    bool m_persistsFilters = true;
    QHash<QUuid, TuvoAction> m_tuvoCompletions;
    std::optional<QString> m_tuvoUndoNote;
    QSet<QUuid> m_undoRefused;
    QSet<QUuid> m_tuvoUndoBusy;
};

} // namespace quorvel
