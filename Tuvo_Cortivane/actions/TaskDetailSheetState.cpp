/*
 * Runs the detail sheet of one task: it fills the editors from the store, tracks what the user
 * changed and sends those changes. `load` takes the stored values into `m_shown` and
 * `m_filledFrom` and puts them, with any owed edit on top, into `m_draft`, which the setters then
 * change. `save` compares `m_draft` with the store's current task, leaves out fields equal to
 * `m_shown`, and hands the rest to the owed edits when they exist, or straight to the store. Store
 * and owed-edit signals lead to `followOwed`, which moves the draft and both baselines together.
 * Anything that switches task must save before the id changes.
 */
#include "TaskDetailSheetState.h"

#include "AppProjects.h"
#include "OwedTaskDetails.h"
#include "TaskViewServices.h"

#include "editing/OwedEdits.h"
#include "planning/ProjectsViewModel.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/FireAndForget.h"
#include "support/UuidText.h"
#include "tasks/TaskStore.h"

#include <QtCore/QPointer>
#include <QtCore/QScopedValueRollback>

namespace quorvel {

namespace {

const QString detailSheetTag = QStringLiteral("TaskDetailSheet");

// Writes what is owed for the task; it stays owed until the backend takes it, also after the sheet went.
QCoro::Task<> writeOwed(TaskStore *store, QPointer<OwedEdits> owed, JournalTask task, Json fields)
{
    // Rebuilt from the owed fields, so the result reported below names exactly the fields that
    // were sent.
    const TaskDetailWrite write = writeOfOwedFields(fields);
    std::exception_ptr failure;
    if (write.changesDetails()) {
        QCoro::Task<CallFailure> writing = store->updateDetails(task, write.title, write.description,
                                                                write.scheduledDate, write.priority, write.projectId);
        failure = (co_await std::move(writing)).error;
    }
    // Details and quadrant are two store calls. The quadrant waits for the details to succeed, and
    // a failure of either is reported for the whole edit.
    if (!failure && write.quadrant) {
        QCoro::Task<CallFailure> writing = store->setQuadrant(task, *write.quadrant);
        failure = (co_await std::move(writing)).error;
    }
    // The owed edits may have been destroyed while the calls were suspended, hence the guarded
    // pointer and this check.
    if (!owed)
        co_return;
    if (failure)
        owed->failed(task.id, OwedEdits::taskDetails, failure);
    else
        owed->taken(task.id, OwedEdits::taskDetails, fields);
}

} // namespace

TaskDetailSheetState::TaskDetailSheetState(QObject *parent)
    : TaskDetailSheetState(appTaskViews(), parent)
{
}

TaskDetailSheetState::TaskDetailSheetState(TaskViewServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    // Gives the day properties a real date to show until `load` fills the draft; UTC, like the day
    // of a task.
    m_draft.day = m_services.clock.now().toUTC().date();
    connect(&m_services.store, &TaskStore::tasksChanged, this, &TaskDetailSheetState::storeChanged);
    connect(&m_services.store, &TaskStore::contextsChanged, this, &TaskDetailSheetState::storeChanged);
    connect(&appProjects(), &ProjectsViewModel::projectsChanged, this, &TaskDetailSheetState::projectsChanged);
    // The notice is looked up by task id, so a new id can change it without any owed edit
    // changing.
    connect(this, &TaskDetailSheetState::changed, this, &TaskDetailSheetState::unsavedNoticeChanged);
    // Owed edits are optional: without them there is no notice, and `save` writes directly to the
    // store.
    if (m_services.owedEdits) {
        connect(m_services.owedEdits, &OwedEdits::changed, this, &TaskDetailSheetState::unsavedNoticeChanged);
        // A refusal takes the owed edit back and brings the notice; a success only takes it back.
        connect(m_services.owedEdits, &OwedEdits::changed, this, &TaskDetailSheetState::followOwed);
        connect(m_services.owedEdits, &OwedEdits::noticeChanged, this, &TaskDetailSheetState::followOwed);
    }
}

QString TaskDetailSheetState::unsavedNotice() const
{
    return m_services.owedEdits && m_taskId ? m_services.owedEdits->unsavedNotice(*m_taskId) : QString();
}

QString TaskDetailSheetState::taskIdText() const
{
    return m_taskId ? upperText(*m_taskId) : QString();
}

void TaskDetailSheetState::setTaskIdText(const QString &id)
{
    const std::optional<QUuid> parsed = parseUuidText(id);
    // Setting the same task again must not reset the editors, or edits in progress would be lost.
    if (parsed == m_taskId)
        return;
    // A sheet handed another task writes what was edited to the one it showed, as Done does, and fills its editors
    // from the new one: it never shows one task's values under another's id.
    const bool wasLoaded = m_hasLoaded;
    if (wasLoaded) {
        // Has to come first: `save` finds the task through `m_taskId` and does nothing once
        // `m_hasLoaded` is false.
        save();
        m_hasLoaded = false;
        m_draft = {};
        m_shown = {};
        m_filledFrom.reset();
        m_owedShown = {};
        m_showsOwed = false;
        m_projectTouched = false;
        m_awaitingContext = false;
    }
    // A confirmation opened for the previous task must not delete the next one.
    setShowDeleteConfirm(false);
    m_taskId = parsed;
    Q_EMIT changed();
    load();
    // `load` announces the editors when it fills them. If the store does not have the new task
    // yet, the emptied editors still need announcing.
    if (wasLoaded && !m_hasLoaded)
        Q_EMIT editorsChanged();
}

std::optional<JournalTask> TaskDetailSheetState::task() const
{
    return m_taskId ? m_services.store.taskWithId(*m_taskId) : std::nullopt;
}

std::optional<TaskContext> TaskDetailSheetState::context() const
{
    return m_taskId ? m_services.store.context(*m_taskId) : std::nullopt;
}

void TaskDetailSheetState::storeChanged()
{
    // A task that arrives after the sheet appeared fills the editors then; its context may come a
    // moment after the task.
    if (!m_hasLoaded) {
        load();
    } else if (m_awaitingContext && !m_projectTouched) {
        if (const std::optional<TaskContext> found = context()) {
            m_awaitingContext = false;
            // Both draft and baseline get the late project, so it does not look like a user edit
            // to `save`. This step is skipped once the user or an owed edit has set the project.
            m_draft.projectId = found->projectId;
            m_shown.projectId = found->projectId;
            Q_EMIT editorsChanged();
        }
    }
    followOwed();
    Q_EMIT changed();
}

QString TaskDetailSheetState::heading() const
{
    return isCompleted() ? QStringLiteral("Completed") : QStringLiteral("Action");
}

bool TaskDetailSheetState::isCompleted() const
{
    const auto current = task();
    return current && current->isCompleted;
}

bool TaskDetailSheetState::showsAddToActions() const
{
    const auto current = task();
    return current && !current->addedToTodoList;
}

bool TaskDetailSheetState::showsHandedOverNotice() const
{
    const auto current = task();
    return current && current->belongsToUser(m_services.currentUserId());
}

bool TaskDetailSheetState::hasSourceEntry() const
{
    // Needs the task itself as well as a source entry, since a context could be found without its
    // task.
    const auto found = context();
    return task() && found && found->entryId;
}

QString TaskDetailSheetState::sourceTitle() const
{
    const auto found = context();
    if (found && found->entryTitle)
        return *found->entryTitle;
    return QStringLiteral("Open source entry");
}

void TaskDetailSheetState::setTitle(const QString &title)
{
    if (m_draft.title == title)
        return;
    m_draft.title = title;
    Q_EMIT editorsChanged();
}

void TaskDetailSheetState::setDescription(const QString &description)
{
    if (m_draft.description == description)
        return;
    m_draft.description = description;
    Q_EMIT editorsChanged();
}

void TaskDetailSheetState::setDay(const QDate &day)
{
    if (!day.isValid() || m_draft.day == day)
        return;
    m_draft.day = day;
    Q_EMIT editorsChanged();
}

void TaskDetailSheetState::pickDay(int year, int monthFromZero, int day)
{
    // A day that does not exist is ignored by `setDay`: year 2025, month 1, day 30 becomes 30
    // February, which is invalid, and the old day stays.
    setDay(QDate(year, monthFromZero + 1, day));
}

QString TaskDetailSheetState::dayText() const
{
    // Built and formatted in UTC; formatting this midnight in a zone behind UTC would show the day
    // before.
    const QDateTime midnight(m_draft.day, QTime(0, 0), QTimeZone::utc());
    return DateCoding::CldrDateFormat::mediumDate(DateCoding::CldrDateFormat::currentLocaleId(), QStringLiteral("UTC"))
        .format(midnight);
}

void TaskDetailSheetState::setPriorityIndex(int index)
{
    // The index is cast straight to the enum, so `priorityLabels` must stay in enum order with
    // `minimal` last.
    if (index < 0 || index > int(TaskPriority::minimal) || index == priorityIndex())
        return;
    m_draft.priority = TaskPriority(index);
    Q_EMIT editorsChanged();
}

void TaskDetailSheetState::setQuadrantIndex(int index)
{
    // Same contract as the priority: `quadrantLabels` follows the enum order, and `q4` is the
    // upper bound.
    if (index < 0 || index > int(EisenhowerQuadrant::q4) || index == quadrantIndex())
        return;
    m_draft.quadrant = EisenhowerQuadrant(index);
    Q_EMIT editorsChanged();
}

QList<QUuid> TaskDetailSheetState::projectIds() const
{
    // Same source and order as `projectChoices`, which has one extra entry in front; the index
    // conversions depend on that offset of one.
    QList<QUuid> ids;
    for (const Project &project : appProjects().projects())
        ids.append(project.id);
    return ids;
}

int TaskDetailSheetState::projectIndex() const
{
    if (!m_draft.projectId)
        return 0;
    const qsizetype found = projectIds().indexOf(*m_draft.projectId);
    // A project missing from the list still stands as chosen; the picker shows "No project" for it.
    return found < 0 ? 0 : int(found) + 1;
}

void TaskDetailSheetState::setProjectIndex(int index)
{
    const QList<QUuid> ids = projectIds();
    // The size itself is a valid index because 0 means no project: with three projects, 0 to 3 are
    // accepted and 3 picks `ids[2]`.
    if (index < 0 || index > ids.size())
        return;
    const std::optional<QUuid> chosen = index == 0 ? std::nullopt : std::optional(ids.at(index - 1));
    // Compared by id, not by index. A chosen project missing from the list shows as index 0, and
    // picking "No project" then still clears it.
    if (chosen == m_draft.projectId)
        return;
    m_draft.projectId = chosen;
    // Keeps a context that arrives later from replacing the choice.
    m_projectTouched = true;
    Q_EMIT editorsChanged();
}

QStringList TaskDetailSheetState::priorityLabels() const
{
    return {QStringLiteral("High"), QStringLiteral("Medium"), QStringLiteral("Low"), QStringLiteral("Minimal")};
}

QStringList TaskDetailSheetState::quadrantLabels() const
{
    return {QStringLiteral("DO"), QStringLiteral("SCHEDULE"), QStringLiteral("DELEGATE"), QStringLiteral("ELIMINATE")};
}

QStringList TaskDetailSheetState::projectChoices() const
{
    QStringList choices{QStringLiteral("No project")};
    for (const Project &project : appProjects().projects())
        choices.append(project.emoji + QLatin1Char(' ') + project.name);
    return choices;
}

void TaskDetailSheetState::setShowDeleteConfirm(bool show)
{
    if (m_showDeleteConfirm == show)
        return;
    m_showDeleteConfirm = show;
    Q_EMIT showDeleteConfirmChanged();
}

void TaskDetailSheetState::load()
{
    // Fills once per task, so repeated calls, such as from each store change, do not overwrite
    // what the user typed.
    if (m_hasLoaded)
        return;
    const std::optional<JournalTask> current = task();
    if (!current)
        return;
    const std::optional<TaskContext> found = context();
    // Kept as a full record because `save` needs the stored columns the editors were filled from,
    // which the draft does not carry in that form.
    m_filledFrom = current;
    m_shown = TaskDetailDraft::of(*current, found);
    m_draft = m_shown;
    // Without a context the project reads as none for now; `storeChanged` supplies it when the
    // context arrives.
    m_awaitingContext = !found;
    if (m_services.owedEdits) {
        // The newest values the user gave, not the server's older ones the store put back.
        if (const std::optional<Json> owed = m_services.owedEdits->owed(current->id, OwedEdits::taskDetails)) {
            const TaskDetailWrite write = writeOfOwedFields(*owed);
            // Laid over the draft but not over `m_shown`, so owed values differ from the baseline
            // and the next `save` keeps them as edits.
            m_draft = withWrite(m_draft, write);
            m_owedShown = write;
            m_showsOwed = true;
            // An owed project counts as the user's choice, so a late context must not replace it.
            if (write.projectId)
                m_projectTouched = true;
        }
    }
    m_hasLoaded = true;
    Q_EMIT editorsChanged();
}

void TaskDetailSheetState::followOwed()
{
    // Applies just while the editors show an owed edit. `m_saving` keeps signals raised while
    // `save` is recording an edit from refilling the editors halfway through.
    if (!m_hasLoaded || !m_showsOwed || m_saving || !m_services.owedEdits)
        return;
    const std::optional<JournalTask> current = task();
    if (!current)
        return;
    // With nothing owed, an empty object stands in, so each field still marked as shown owed is
    // let go below.
    const TaskDetailWrite owedNow =
        writeOfOwedFields(m_services.owedEdits->owed(current->id, OwedEdits::taskDetails).value_or(Json::object()));
    // Both writes are laid over the same baseline, so their values can be compared with
    // `sameField`.
    const TaskDetailDraft shownOwed = withWrite(m_shown, m_owedShown);
    const TaskDetailDraft stillOwed = withWrite(m_shown, owedNow);
    QList<TaskDetailField> letGo;
    for (TaskDetailField field : taskDetailFields) {
        // A field is let go when it is no longer owed or is now owed with another value than the
        // one the editors were filled with.
        if (writesField(m_owedShown, field) && !(writesField(owedNow, field) && sameField(shownOwed, stillOwed, field)))
            letGo.append(field);
    }
    if (letGo.isEmpty())
        return;
    const TaskDetailDraft stored = TaskDetailDraft::of(*current, context());
    for (TaskDetailField field : taskDetailFields) {
        // Example: stored title "A", owed title "B" shown, then let go. A draft still at "B" takes
        // the store's title; if the user has typed "C" it matches neither "B" nor "A", so it
        // stays.
        const bool showsLetGo = letGo.contains(field) && sameField(m_draft, shownOwed, field);
        // What the user typed in this sheet since it opened stays theirs.
        if (!showsLetGo && !sameField(m_draft, m_shown, field))
            continue;
        // Draft, baseline and record move together. Were one left behind, the refreshed field
        // would look like a user edit, or the next write would be made over an outdated value.
        takeField(m_draft, stored, field);
        takeField(m_shown, stored, field);
        takeField(*m_filledFrom, *current, field);
    }
    // Also covers fields the user has typed over: they are ordinary edits from here on.
    for (TaskDetailField field : letGo)
        dropField(m_owedShown, field);
    // Once no owed field is left on show, the next `save` stops treating the editors as the whole
    // of what is owed.
    m_showsOwed = !m_owedShown.isEmpty();
    Q_EMIT editorsChanged();
}

void TaskDetailSheetState::save()
{
    // Editors never filled hold placeholders, not the user's edits.
    if (!m_hasLoaded)
        return;
    // Without a stored task there is nothing to compare with, so nothing is written.
    const std::optional<JournalTask> current = task();
    if (!current)
        return;
    // A field the user left alone is not written, whatever the store holds now.
    const TaskDetailWrite write = onlyEdited(TaskDetailWrite::diff(*current, context(), m_draft), m_shown, m_draft);
    TaskStore &store = m_services.store;
    if (OwedEdits *owed = m_services.owedEdits) {
        // Resets `m_saving` on each way out of this block, including the early returns.
        const QScopedValueRollback saving(m_saving, true);
        // An edit of this task that failed is still owed: this write resends it, over its version. So does a
        // field the task took another value of since the sheet showed it: written only over what it showed.
        const Json written = owedFieldsOf(write);
        // Looks just at the fields being written. With an edited title shown as "A" and now stored
        // as "B" this is true; a priority that changed elsewhere does not matter unless it is
        // written too.
        const bool changedSince = m_filledFrom && storedFieldsOf(*m_filledFrom, written) != storedFieldsOf(*current, written);
        const bool resends =
            changedSince || (owed->isFailing(current->id) && owed->owed(current->id, OwedEdits::taskDetails).has_value());
        Json fields;
        // Made over the task as this sheet showed it stored, not as the store may hold it since.
        OwedEdits::Basis basis;
        basis.was = storedFieldsOf(m_filledFrom.value_or(*current), written);
        basis.name = current->title;
        if (m_showsOwed) {
            // The editors showed what was owed, so a field brought back to the stored value is no longer owed.
            if (write.isEmpty()) {
                // Example: the owed title was "B" and the user typed the stored "A" again. Nothing
                // differs any more, so the owed edit is withdrawn instead of sent.
                owed->settle(current->id, OwedEdits::taskDetails);
                return;
            }
            // The editors showed the owed edit, so `written` already holds all of it and replaces
            // the earlier record.
            fields = written;
            owed->owe(current->id, OwedEdits::taskDetails, fields, basis);
        } else {
            if (write.isEmpty())
                return;
            // Here the sheet did not show an owed edit, so it passes just its own fields; the set
            // that comes back, not `written`, is what gets sent.
            fields = owed->oweFields(current->id, OwedEdits::taskDetails, written, basis);
        }
        // `writeOwed` sends over the store's current copy of the task. A resend goes through the
        // owed edits instead, which were given the basis the sheet showed.
        if (resends)
            fireAndForget(owed->sendNow(current->id, OwedEdits::taskDetails), detailSheetTag);
        else
            fireAndForget(writeOwed(&store, owed, *current, fields), detailSheetTag);
        return;
    }
    // Without owed edits nothing records a failure here, and the two calls are started
    // independently: the quadrant does not wait for the details.
    if (write.changesDetails())
        fireAndForget(store.updateDetails(*current, write.title, write.description, write.scheduledDate, write.priority,
                                          write.projectId),
                      detailSheetTag);
    if (write.quadrant)
        fireAndForget(store.setQuadrant(*current, *write.quadrant), detailSheetTag);
}

void TaskDetailSheetState::done()
{
    // Starts the write without waiting for it, so the sheet closes at once.
    save();
    Q_EMIT closeRequested();
}

void TaskDetailSheetState::toggleCompleted()
{
    // Inverts the store's current flag and leaves the draft alone, so unsaved edits stay in the
    // editors.
    if (const std::optional<JournalTask> current = task())
        fireAndForget(m_services.store.setCompleted(*current, !current->isCompleted), detailSheetTag);
}

void TaskDetailSheetState::addToActions()
{
    if (const std::optional<JournalTask> current = task())
        fireAndForget(m_services.store.setOnTodoList(*current, true), detailSheetTag);
}

void TaskDetailSheetState::confirmDelete()
{
    // Edits in the draft are not saved before the delete, and the sheet closes even when the task
    // has already gone.
    setShowDeleteConfirm(false);
    if (const std::optional<JournalTask> current = task())
        fireAndForget(m_services.store.deleteTask(current->id), detailSheetTag);
    Q_EMIT closeRequested();
}

void TaskDetailSheetState::openSource()
{
    // Source and task id are read before saving and closing, because a listener to
    // `closeRequested` may give the sheet another task. Without a source entry the sheet still
    // saves and closes, but no note is requested.
    const std::optional<TaskContext> found = context();
    const QString taskId = taskIdText();
    save();
    Q_EMIT closeRequested();
    if (found && found->entryId)
        Q_EMIT openEntryRequested(upperText(*found->entryId), taskId);
}

} // namespace quorvel
