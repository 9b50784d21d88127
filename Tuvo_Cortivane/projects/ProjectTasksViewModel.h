#pragma once

#include "notes/JournalTask.h"
#include "planning/Project.h"
#include "support/Logger.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class Clock;
class ListedEntries;
class Preferences;
class TaskStore;

// The tag of notes that only hold a project's tasks; the project page leaves them out of its notes.
const QString &projectTaskHolderTag();

// The task views of one project page: its tasks in due groups, the four quadrants and the count. Holds no
// tasks: every read narrows the store's tasks afresh, every change goes through the store (which writes
// optimistically and reports failures). Created with the page; moves quadrant choices that older versions
// kept in the preferences into the tasks, once.
class ProjectTasksViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showCompleted READ showCompleted WRITE setShowCompleted NOTIFY changed)
    Q_PROPERTY(int taskCount READ taskCount NOTIFY changed)

public:
    // Quadrant choices once kept per project: a map of upper-case task ids to "q1"…"q4".
    static inline const QString matrixOverridesKeyPrefix = QStringLiteral("ProjectMatrixOverrides.");
    static QString matrixOverridesKey(const QUuid &projectId);

    struct Section
    {
        QString id;    // "overdue", "today", "tomorrow", "thisWeek", "later"
        QString title; // "Overdue", "Today", …
        QList<JournalTask> tasks;

        friend bool operator==(const Section &, const Section &) = default;
    };

    struct Collaborators
    {
        TaskStore &store;
        Preferences &preferences;
        Clock &clock;
        // The user's calendar for today; none follows the system's zone at each use.
        std::optional<QTimeZone> zone = std::nullopt;
    };

    // `chats` lists the page's notes (may be null: then no note counts as on the page); `themeId` is the
    // folder the page shows, none for the whole project.
    ProjectTasksViewModel(Project project, ListedEntries *chats, std::optional<QUuid> themeId,
                          Collaborators collaborators, QObject *parent = nullptr);

    const Project &project() const { return m_project; }
    const std::optional<QUuid> &themeId() const { return m_themeId; }
    bool showCompleted() const { return m_showCompleted; }
    void setShowCompleted(bool value);

    // The store's tasks of this project, in the store's order; on a folder page only those without a note
    // or whose note the page lists.
    QList<JournalTask> projectTasks() const;
    int taskCount() const { return int(projectTasks().size()); }
    // Tasks whose effective quadrant is `quadrant`; completed ones only while showCompleted.
    QList<JournalTask> tasks(EisenhowerQuadrant quadrant) const;
    // The open tasks in the Actions list's due groups (the user's day against each task's stored day), in
    // the order of projectTasks; empty groups left out.
    QList<Section> sections() const;
    QList<JournalTask> completedTasks() const;

    QCoro::Task<> toggleCompleted(JournalTask task);
    QCoro::Task<> setQuadrant(JournalTask task, EisenhowerQuadrant quadrant);
    QCoro::Task<> setOnTodoList(JournalTask task, bool onList);
    QCoro::Task<> deleteTask(JournalTask task);
    // A medium-priority task of this project due today; none when the store refused or failed.
    QCoro::Task<std::optional<JournalTask>> addTask(QString title);

    // The once-only move of a project's stored quadrant choices into its tasks: the key is removed only
    // after a pass in which every attempted write took effect. Outlives the page that started it.
    static QCoro::Task<> migrateLocalQuadrants(QPointer<TaskStore> store, Preferences *preferences, QUuid projectId,
                                               QString projectName);

Q_SIGNALS:
    // The store's tasks, the page's notes or showCompleted changed: every derived list reads afresh.
    void changed();

private:
    QTimeZone zone() const;

    Project m_project;
    QPointer<ListedEntries> m_chats;
    std::optional<QUuid> m_themeId;
    QPointer<TaskStore> m_store;
    Clock &m_clock;
    std::optional<QTimeZone> m_zone;
    bool m_showCompleted = true;
};

} // namespace quorvel
