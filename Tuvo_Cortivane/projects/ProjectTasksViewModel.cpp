/*
 * Narrows the store's tasks to one project, and on a folder page to the notes listed there, then
 * splits them by quadrant, due group or completion. projectTasks is the root of those reads and
 * keeps nothing, so each call walks the store's list again; changes in the store or the listed
 * notes are forwarded as changed. Writes are coroutines that hand the task to the store and do
 * nothing once it is gone. The constructor also starts a separate coroutine that moves quadrant
 * choices from the preferences into the tasks.
 */
#include "ProjectTasksViewModel.h"

#include "notes/ListedEntries.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/UuidText.h"
#include "tasks/TaskContext.h"
#include "tasks/TaskDataStore.h"
#include "tasks/TaskDateBucket.h"
#include "tasks/TaskReorder.h"
#include "tasks/TaskStore.h"

#include <QtCore/QSet>
#include <QtCore/QVariantMap>

namespace quorvel {

const QString &projectTaskHolderTag()
{
    static const QString tag = TaskContext::projectTasksTag;
    return tag;
}

QString ProjectTasksViewModel::matrixOverridesKey(const QUuid &projectId)
{
    return matrixOverridesKeyPrefix + upperText(projectId);
}

ProjectTasksViewModel::ProjectTasksViewModel(Project project, ListedEntries *chats, std::optional<QUuid> themeId,
                                             Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_project(std::move(project))
    , m_chats(chats)
    , m_themeId(std::move(themeId))
    , m_store(&collaborators.store)
    , m_clock(collaborators.clock)
    , m_zone(std::move(collaborators.zone))
{
    connect(&collaborators.store, &TaskStore::tasksChanged, this, &ProjectTasksViewModel::changed);
    connect(&collaborators.store, &TaskStore::contextsChanged, this, &ProjectTasksViewModel::changed);
    if (chats)
        connect(chats, &ListedEntries::entriesChanged, this, &ProjectTasksViewModel::changed);
    fireAndForget(migrateLocalQuadrants(m_store, &collaborators.preferences, m_project.id, m_project.name),
                  QStringLiteral("ProjectTasksVM"));
}

void ProjectTasksViewModel::setShowCompleted(bool value)
{
    m_showCompleted = value;
    Q_EMIT changed();
}

QTimeZone ProjectTasksViewModel::zone() const
{
    return m_zone.value_or(QTimeZone::systemTimeZone());
}

QList<JournalTask> ProjectTasksViewModel::projectTasks() const
{
    if (!m_store)
        return {};
    QList<JournalTask> tasks = m_store->tasksInProject(m_project.id);
    if (!m_themeId)
        return tasks;
    // With no list of notes the set stays empty, and then only tasks without a note pass. With
    // notes A and B listed, a task on C is dropped and one without a note stays.
    QSet<QUuid> listed;
    if (m_chats) {
        const QList<JournalEntry> listedEntries = m_chats->entries();
        for (const JournalEntry &entry : listedEntries)
            listed.insert(entry.id);
    }
    // Tasks without a note show in every folder of the project.
    tasks.removeIf([&listed](const JournalTask &task) { return task.entryId && !listed.contains(*task.entryId); });
    return tasks;
}

QList<JournalTask> ProjectTasksViewModel::tasks(EisenhowerQuadrant quadrant) const
{
    QList<JournalTask> result;
    for (const JournalTask &task : projectTasks()) {
        if (task.effectiveQuadrant() == quadrant && (!task.isCompleted || m_showCompleted))
            result.append(task);
    }
    return result;
}

QList<ProjectTasksViewModel::Section> ProjectTasksViewModel::sections() const
{
    // Time and zone are read once, so a list sorted across midnight is measured against a single
    // moment.
    const QDateTime now = m_clock.now();
    const QTimeZone userZone = zone();
    QList<Section> sections;
    // One section per bucket, empty or not, because the loop below uses the bucket's numeric value
    // as the index. allTaskDateBuckets must therefore list them in numeric order from 0.
    for (TaskDateBucket bucket : allTaskDateBuckets())
        sections.append(Section{toString(bucket), label(bucket), {}});
    for (const JournalTask &task : projectTasks()) {
        if (task.isCompleted)
            continue;
        sections[int(TaskDateBuckets::bucket(task, now, userZone))].tasks.append(task);
    }
    // Empty sections may go only now: removing them earlier would shift the indexes used above.
    sections.removeIf([](const Section &section) { return section.tasks.isEmpty(); });
    return sections;
}

QList<JournalTask> ProjectTasksViewModel::completedTasks() const
{
    QList<JournalTask> tasks = projectTasks();
    tasks.removeIf([](const JournalTask &task) { return !task.isCompleted; });
    return tasks;
}

QCoro::Task<> ProjectTasksViewModel::toggleCompleted(JournalTask task)
{
    // The new state comes from the copy handed in, not from the store, so two calls with the same
    // open copy both ask for completed.
    if (m_store)
        co_await m_store->setCompleted(task, !task.isCompleted);
}

QCoro::Task<> ProjectTasksViewModel::setQuadrant(JournalTask task, EisenhowerQuadrant quadrant)
{
    if (m_store)
        co_await m_store->setQuadrant(std::move(task), quadrant);
}

QCoro::Task<> ProjectTasksViewModel::setOnTodoList(JournalTask task, bool onList)
{
    if (m_store)
        co_await m_store->setOnTodoList(std::move(task), onList);
}

QCoro::Task<> ProjectTasksViewModel::deleteTask(JournalTask task)
{
    if (m_store)
        co_await m_store->deleteTask(task.id);
}

QCoro::Task<std::optional<JournalTask>> ProjectTasksViewModel::addTask(QString title)
{
    if (!m_store)
        co_return std::nullopt;
    // Today as the store keeps a day, so the task reads back in today's group where it was added.
    const QDateTime today = TaskReorder::dayKey(m_clock.now(), zone());
    co_return co_await m_store->addTask(std::move(title), m_project.id, std::nullopt, today, TaskPriority::medium);
}

// Nothing here touches a view model, and the parameters are taken by value because the coroutine
// suspends. The store is a guarded pointer that is tested again after each await; preferences is a
// plain pointer and has to live until the key is removed.
QCoro::Task<> ProjectTasksViewModel::migrateLocalQuadrants(QPointer<TaskStore> store, Preferences *preferences,
                                                           QUuid projectId, QString projectName)
{
    if (!store || !preferences)
        co_return;
    const QString key = matrixOverridesKey(projectId);
    const QVariant stored = preferences->value(key);
    if (stored.metaType().id() != QMetaType::QVariantMap)
        co_return;
    const QVariantMap overrides = stored.toMap();
    if (overrides.isEmpty())
        co_return;
    // One value that is not text stops the whole move before the first write, and the key stays as
    // it was.
    for (const QVariant &value : overrides) {
        if (value.metaType().id() != QMetaType::QString)
            co_return;
    }

    co_await store->load(false);
    // Without the account's tasks every entry would be skipped and the choices lost with the key.
    if (!store || !store->hasLoaded() || !store->loadedAccountId() ||
        store->loadedAccountId() != store->dataStore().currentUserId())
        co_return;
    // Turns false only for a write that did not take effect. Entries skipped for an unreadable id
    // or quadrant, a missing task or a quadrant already stored leave it true and go with the key.
    bool allApplied = true;
    for (auto entry = overrides.cbegin(); entry != overrides.cend(); ++entry) {
        if (!store)
            co_return;
        const std::optional<QUuid> taskId = parseUuidText(entry.key());
        const std::optional<EisenhowerQuadrant> quadrant = parseEisenhowerQuadrant(entry.value().toString());
        if (!taskId || !quadrant)
            continue;
        const std::optional<JournalTask> task = store->taskWithId(*taskId);
        // A quadrant stored with the task wins over the local choice.
        if (!task || task->eisenhowerQuadrant)
            continue;
        co_await store->setQuadrant(*task, *quadrant);
        if (!store)
            co_return;
        // The store skips a write when the priority already places the task there: that choice holds too.
        const std::optional<JournalTask> after = store->taskWithId(*taskId);
        // For a choice of q2 the task must now read as q2. If it does not, or has vanished, the
        // key is kept but the remaining entries are still tried.
        if (!after || after->effectiveQuadrant() != *quadrant)
            allApplied = false;
    }
    if (!allApplied)
        co_return; // kept for the next page of this project
    preferences->remove(key);
    Logger(QStringLiteral("ProjectTasksVM"))
        .info(QString(), QStringLiteral("migrated %1 local quadrant override(s) for a project name of ").arg(overrides.size()) +
                             Logger::lengthOf(projectName));
}

} // namespace quorvel
