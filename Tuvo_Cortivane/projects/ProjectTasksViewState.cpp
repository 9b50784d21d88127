/*
 * Builds what the tasks tab shows from the page's task model and handles its add field.
 * refreshRows rebuilds the whole row list at every changed signal and whenever the completed group
 * opens or closes, while the section and id lists are worked out when first read and remembered
 * until the next change. Submitting the draft runs a coroutine that waits for the write, with one
 * flag keeping a second add out. Toggles and deletes look the task up by id text and start the
 * write without waiting.
 */
#include "ProjectTasksViewState.h"

#include "ProjectTasksViewModel.h"
#include "support/FireAndForget.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>

namespace quorvel {

namespace {
const QString projectTasksTabTag = QStringLiteral("project tasks tab");

QStringList idsOf(const QList<JournalTask> &tasks)
{
    QStringList ids;
    ids.reserve(tasks.size());
    for (const JournalTask &task : tasks)
        ids.append(upperText(task.id));
    return ids;
}
} // namespace

ProjectTasksViewState::ProjectTasksViewState(QObject *parent)
    : ProjectTaskActions(parent)
    , m_rows(new ActionsListModel(this))
{
    followRows();
}

ProjectTasksViewState::ProjectTasksViewState(ProjectTasksViewModel &model, NotificationCenter &notifications,
                                             QObject *parent)
    : ProjectTaskActions(model, notifications, parent)
    , m_rows(new ActionsListModel(this))
{
    followRows();
}

void ProjectTasksViewState::followRows()
{
    connect(this, &ProjectTaskActions::changed, this, &ProjectTasksViewState::refreshRows);
    // Folding is no task change and does not emit changed, yet it decides whether completed rows
    // are listed.
    connect(this, &ProjectTasksViewState::completedExpandedChanged, this, &ProjectTasksViewState::refreshRows);
    // A model given to the base constructor was announced before this connection existed, so the
    // first rows are filled by hand.
    refreshRows();
}

void ProjectTasksViewState::refreshRows()
{
    QList<ActionsListRow> rows;
    // In a card of three tasks index 0 is marked first and index 2 last; a single task gets both
    // marks. With inCard false neither is set.
    const auto addTasks = [&rows](const QList<JournalTask> &tasks, const QString &bucket, bool inCard) {
        for (qsizetype at = 0; at < tasks.size(); ++at)
            rows.append(ActionsListRow{.kind = ActionsListRow::Kind::task,
                                       .taskId = upperText(tasks.at(at).id),
                                       .bucket = bucket,
                                       .inCard = inCard,
                                       .firstInCard = inCard && at == 0,
                                       .lastInCard = inCard && at == tasks.size() - 1});
    };
    if (model()) {
        rows.reserve(m_rows->rowCount() + 8);
        for (const ProjectTasksViewModel::Section &section : model()->sections()) {
            rows.append(ActionsListRow{.kind = ActionsListRow::Kind::groupHeading,
                                       .bucket = section.id,
                                       .label = section.title.toUpper(),
                                       .count = int(section.tasks.size())});
            addTasks(section.tasks, section.id, true);
        }
        const QList<JournalTask> completed = showCompleted() ? model()->completedTasks() : QList<JournalTask>();
        if (!completed.isEmpty()) {
            const QString bucket = QStringLiteral("completed");
            // The heading stays while the group is folded and still carries the full count.
            // Sections of 3 and 1 tasks with 4 completed make 7 rows folded and 11 unfolded.
            rows.append(ActionsListRow{.kind = ActionsListRow::Kind::completedHeading,
                                       .bucket = bucket,
                                       .count = int(completed.size()),
                                       .expanded = m_completedExpanded});
            if (m_completedExpanded)
                addTasks(completed, bucket, false);
        }
    }
    m_rows->setRows(std::move(rows));
}

QString ProjectTasksViewState::countsText(const QList<JournalTask> &tasks)
{
    int onActions = 0;
    int suggested = 0;
    for (const JournalTask &task : tasks) {
        if (task.isCompleted)
            continue;
        ++(task.addedToTodoList ? onActions : suggested);
    }
    // With nothing suggested, onActions has counted every open task, so it doubles as the open
    // total; no open task gives "0 open".
    if (suggested > 0)
        return QStringLiteral("%1 on Actions \u00B7 %2 suggested").arg(onActions).arg(suggested);
    return QStringLiteral("%1 open").arg(onActions);
}

QString ProjectTasksViewState::countsText() const
{
    return countsText(pageTasks());
}

bool ProjectTasksViewState::hasTasks() const
{
    return !pageTasks().isEmpty();
}

QVariantList ProjectTasksViewState::sections() const
{
    // The key names one value in a cache shared by the whole object, so two getters must not use
    // the same one. The lambda runs only for the first read after a change.
    return cached("sections", [this] {
        QVariantList result;
        if (model()) {
            for (const ProjectTasksViewModel::Section &section : model()->sections())
                result.append(QVariantMap{{QStringLiteral("id"), section.id},
                                          {QStringLiteral("title"), section.title.toUpper()},
                                          {QStringLiteral("ids"), idsOf(section.tasks)}});
        }
        return result;
    }).toList();
}

QStringList ProjectTasksViewState::completedIds() const
{
    return cached("completedIds", [this] { return model() ? idsOf(model()->completedTasks()) : QStringList(); })
        .toStringList();
}

QStringList ProjectTasksViewState::onActionsIds() const
{
    return cached("onActionsIds", [this] {
        QList<JournalTask> on;
        // Completed tasks are included while they are still marked as on the list.
        for (const JournalTask &task : pageTasks())
            if (task.addedToTodoList)
                on.append(task);
        return idsOf(on);
    }).toStringList();
}

QString ProjectTasksViewState::placeholder() const
{
    return QStringLiteral("Add a task to %1\u2026").arg(model() ? model()->project().name : QString());
}

void ProjectTasksViewState::setDraftTask(const QString &text)
{
    if (text == m_draftTask)
        return;
    m_draftTask = text;
    Q_EMIT draftChanged();
}

void ProjectTasksViewState::setCompletedExpanded(bool expanded)
{
    if (expanded == m_completedExpanded)
        return;
    m_completedExpanded = expanded;
    Q_EMIT completedExpandedChanged();
}

void ProjectTasksViewState::submitDraft()
{
    fireAndForget(submitting(), projectTasksTabTag);
}

QCoro::Task<> ProjectTasksViewState::submitting()
{
    // The raw text is kept beside the trimmed title for the comparison after the write: " Call "
    // adds a task titled "Call", and the field is emptied only if it still holds both spaces.
    const QString submitted = m_draftTask;
    const QString title = submitted.trimmed();
    // The title stays in the field until its task is written: a second Return meanwhile adds nothing.
    if (title.isEmpty() || !model() || m_isAdding)
        co_return;
    // This object can be destroyed while the write is pending, so self is tested before any member
    // is touched again.
    QPointer<ProjectTasksViewState> self(this);
    QPointer<ProjectTasksViewModel> tasks(model());
    m_isAdding = true;
    std::optional<JournalTask> added;
    // The exception is held back so that the flag is cleared first; rethrown inside the catch, it
    // would leave every later add blocked.
    std::exception_ptr failure;
    try {
        added = co_await tasks->addTask(title);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_isAdding = false;
    if (failure)
        std::rethrow_exception(failure);
    if (added && m_draftTask == submitted)
        setDraftTask(QString());
}

void ProjectTasksViewState::toggleOnActions(const QString &taskId)
{
    if (const std::optional<JournalTask> task = pageTask(taskId))
        setOnActions(taskId, !task->addedToTodoList);
}

void ProjectTasksViewState::deleteTask(const QString &taskId)
{
    if (const std::optional<JournalTask> task = pageTask(taskId))
        fireAndForget(model()->deleteTask(*task), projectTasksTabTag);
}

} // namespace quorvel
