/*
 * Turns the Actions model into what the page binds to: flat rows, header and empty texts, the
 * draft of a new task, the open detail and the drag state. A change of the model or the end of a
 * load leads to modelChanged, which takes one Listing, rebuilds the rows from it and emits
 * listChanged only if its text form differs from m_shownList. Calls from the page carry ids as
 * text, and those that don't parse are mostly ignored. Work that waits on the store or backend
 * runs in coroutines started through fireAndForget. Drops and key moves both end in moveInto.
 */
#include "ActionsViewState.h"

#include "gateway/LoadFailure.h"

#include "EntryOpenRequest.h"
#include "MainWindowRequests.h"
#include "TaskViewServices.h"

#include "ActionsDemoSwitch.h"

#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"
#include "tasks/TaskDateBucket.h"
#include "tasks/TaskStore.h"

#include <QtCore/QSet>

#include <algorithm>

namespace quorvel {

namespace {

const QString actionsViewTag = QStringLiteral("ActionsView");

// Keeps the order of the tasks and writes ids in the upper-case form the rows use, so neighbourRow
// can find a row by comparing text.
QStringList idsOf(const QList<JournalTask> &tasks)
{
    QStringList ids;
    for (const JournalTask &task : tasks)
        ids.append(upperText(task.id));
    return ids;
}

// Gives the model the same store, clock and notification centre this state uses, so both judge
// "now" by one clock.
std::unique_ptr<ActionsViewModel> defaultModel(TaskViewServices &services)
{
    return std::make_unique<ActionsViewModel>(ActionsViewModel::Collaborators{
        services.store, services.actions, services.preferences, &services.notifications, &services.clock,
        services.currentUserId, services.zone});
}

// Above the previous row, or below the next one, as a drop there would give; nothing at a group's edge
// or in Overdue (a drop there sends a task to Today).
std::optional<int> keyMoveIndex(const QList<ActionListSection> &sections, const QUuid &taskId, bool up)
{
    for (const ActionListSection &section : sections) {
        for (qsizetype at = 0; at < section.tasks.size(); ++at) {
            if (section.tasks.at(at).id != taskId)
                continue;
            // The first row can't go up and the last can't go down, so a group of one task has no
            // key move at all.
            if (section.bucket == TaskDateBucket::overdue || (up && at == 0) || (!up && at == section.tasks.size() - 1))
                return std::nullopt;
            // Positions count the moving row itself. In A, B, C, moving B up gives 0, the place
            // above A; moving A down gives 2, the place below B, because 1 would be the place A
            // already has.
            return int(up ? at - 1 : at + 2);
        }
    }
    return std::nullopt;
}

} // namespace

// The list as one read of the model makes it: what a change of the store, the filters or the
// assistant's completions is compared by and the rows are built from.
struct ActionsViewState::Listing
{
    QList<ActionListSection> sections;
    QList<JournalTask> doneByTuvo;
    QList<JournalTask> completed;
    // Tasks whose completion can still be undone at the moment the listing was taken.
    QSet<QUuid> undoable;
    int pending = 0;
    // Counts both completed lists, so it equals the sizes of doneByTuvo and completed together.
    int completedCount = 0;

    bool isEmpty() const { return sections.isEmpty() && doneByTuvo.isEmpty() && completed.isEmpty(); }
};

ActionsViewState::ActionsViewState(QObject *parent)
    : ActionsViewState(appTaskViews(), nullptr, parent)
{
}

// The services are held by reference and must outlive this state. A null model is replaced by one
// built from them.
ActionsViewState::ActionsViewState(TaskViewServices &services, std::unique_ptr<ActionsViewModel> model, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_model(model ? std::move(model) : defaultModel(services))
    , m_rows(new ActionsListModel(this))
{
    connect(m_model.get(), &ActionsViewModel::changed, this, &ActionsViewState::modelChanged);
    // A new set of completions makes the model send both signals, so modelChanged runs twice; the
    // second run normally finds the same listing and announces nothing.
    connect(m_model.get(), &ActionsViewModel::tuvoCompletionsChanged, this, &ActionsViewState::modelChanged);
    connect(m_model.get(), &ActionsViewModel::tuvoUndoNoteChanged, this, [this] {
        // The note isn't part of the text listed() makes, so modelChanged wouldn't notice it; this
        // handler rebuilds the rows and announces the change itself.
        refreshRows(listing());
        Q_EMIT listChanged();
    });
    connect(m_model.get(), &ActionsViewModel::filterProjectIdChanged, this, &ActionsViewState::listChanged);
    connect(&m_services.store, &TaskStore::isLoadingChanged, this, &ActionsViewState::loadingChanged);
    connect(&m_services.store, &TaskStore::errorMessageChanged, this, &ActionsViewState::loadingChanged);
    // listed() leaves the header text empty until the store has loaded, so a load that brings no
    // tasks still changes what is listed and has to be compared.
    connect(&m_services.store, &TaskStore::isLoadingChanged, this, &ActionsViewState::modelChanged);
    // Whether the empty state shows depends on the tasks as well as on loading, so a change of the
    // list sends this signal too.
    connect(m_model.get(), &ActionsViewModel::changed, this, &ActionsViewState::loadingChanged);
    // The first rows and the text to compare with are set without a signal, so the first
    // modelChanged announces only a real difference from this state.
    const Listing shown = listing();
    refreshRows(shown);
    m_shownList = listed(shown);
}

ActionsViewState::~ActionsViewState() = default;

QString ActionsViewState::headerSummary(int pending, int completed)
{
    // Both zero must be tested first, or an empty list would read "All caught up · 0 completed".
    // With 0 and 4 the text is "All caught up · 4 completed", with 3 and 2 it is "3 pending · 2
    // completed".
    if (pending == 0 && completed == 0)
        return QStringLiteral("Nothing here yet");
    if (pending == 0)
        return QStringLiteral("All caught up · %1 completed").arg(completed);
    return QStringLiteral("%1 pending · %2 completed").arg(pending).arg(completed);
}

ActionsViewState::Listing ActionsViewState::listing() const
{
    Listing listing;
    const QList<JournalTask> visible = m_model->visibleTasks();
    // One moment serves the whole listing, so the groups and the undo marks can't disagree about
    // the time.
    const QDateTime now = m_services.clock.now();
    const QHash<QUuid, TuvoAction> &completions = m_model->tuvoCompletions();
    for (const JournalTask &task : visible) {
        if (task.isCompleted) {
            ++listing.completedCount;
            (completions.contains(task.id) ? listing.doneByTuvo : listing.completed).append(task);
        } else {
            ++listing.pending;
        }
        // The lookup in the completions comes first because undoableTuvoAction reads the task from
        // the store again, which most tasks don't need.
        if (completions.contains(task.id) && m_model->undoableTuvoAction(task, now))
            listing.undoable.insert(task.id);
    }
    listing.sections = TaskDateBuckets::sections(visible, now, m_services.calendar());
    return listing;
}

void ActionsViewState::modelChanged()
{
    // Rows follow their own tasks; the list announces itself only when what it lists changed.
    const Listing now = listing();
    // Done before the comparison and the signal, so a listener of listChanged finds the rows
    // already up to date.
    refreshRows(now);
    const QString shown = listed(now);
    if (shown == m_shownList)
        return;
    m_shownList = shown;
    Q_EMIT listChanged();
}

// Writes the listing as one text, so two listings can be compared without keeping the older one.
// It holds ids and groups but no titles, so a renamed task alone doesn't count as a change. With
// one assistant completion X that can be undone and no others, the text ends in "X||X|0".
QString ActionsViewState::listed(const Listing &listing) const
{
    const bool known = listing.pending > 0 || listing.completedCount > 0 || m_services.store.hasLoaded();
    QString shown = (known ? headerSummary(listing.pending, listing.completedCount) : QString()) + QLatin1Char('|') +
                    emptyTitle() + QLatin1Char('|');
    for (const ActionListSection &section : listing.sections)
        shown += toString(section.bucket) + QLatin1Char(':') + idsOf(section.tasks).join(QLatin1Char(',')) +
                 QLatin1Char(';');
    QStringList undoable;
    for (const QUuid &id : listing.undoable)
        undoable.append(upperText(id));
    // A QSet has no fixed order, so without sorting the same ids could give a different text and a
    // needless listChanged.
    undoable.sort();
    shown += idsOf(listing.doneByTuvo).join(QLatin1Char(',')) + QLatin1Char('|') +
             idsOf(listing.completed).join(QLatin1Char(',')) + QLatin1Char('|') + undoable.join(QLatin1Char(',')) +
             QLatin1Char('|') + QString::number(listing.isEmpty());
    return shown;
}

void ActionsViewState::refreshRows(const Listing &listing)
{
    QList<ActionsListRow> rows;
    // Appends one row per task in the given order. The place in the card comes from the index, so
    // a group of one task is both first and last; outside a card both flags stay false.
    const auto addTasks = [&](const QList<JournalTask> &tasks, const QString &bucket, bool inCard, bool dropTarget) {
        for (qsizetype at = 0; at < tasks.size(); ++at) {
            ActionsListRow row;
            row.kind = ActionsListRow::Kind::task;
            row.taskId = upperText(tasks.at(at).id);
            row.bucket = bucket;
            row.canUndo = listing.undoable.contains(tasks.at(at).id);
            row.dropTarget = dropTarget;
            row.inCard = inCard;
            row.firstInCard = inCard && at == 0;
            row.lastInCard = inCard && at == tasks.size() - 1;
            rows.append(std::move(row));
        }
    };
    if (!listing.isEmpty()) {
        // Room for about as many rows as are shown now, plus a few new ones; the list still grows
        // past it.
        rows.reserve(m_rows->rowCount() + 8);
        for (const ActionListSection &section : listing.sections) {
            ActionsListRow heading;
            heading.kind = ActionsListRow::Kind::groupHeading;
            heading.bucket = toString(section.bucket);
            heading.label = label(section.bucket);
            heading.count = int(section.tasks.size());
            rows.append(heading);
            addTasks(section.tasks, heading.bucket, true, true);
        }
        const QString done = QStringLiteral("done");
        // The heading also appears for the note alone, as when a refused undo has just taken the
        // last task out of this group.
        if (!listing.doneByTuvo.isEmpty() || m_model->tuvoUndoNote().has_value()) {
            rows.append(ActionsListRow{.kind = ActionsListRow::Kind::doneHeading, .bucket = done});
            addTasks(listing.doneByTuvo, done, true, false);
            if (!m_model->tuvoUndoNoteText().isEmpty())
                rows.append(ActionsListRow{.kind = ActionsListRow::Kind::undoNote, .bucket = done});
        }
        if (!listing.completed.isEmpty()) {
            const QString completed = QStringLiteral("completed");
            rows.append(ActionsListRow{.kind = ActionsListRow::Kind::completedHeading,
                                       .bucket = completed,
                                       .count = int(listing.completed.size()),
                                       .expanded = m_completedExpanded});
            // A collapsed group keeps its heading and count but adds no task rows. With Today
            // holding A and B and one completed task, collapsed gives four rows and expanded five.
            if (m_completedExpanded)
                addTasks(listing.completed, completed, false, false);
        }
    }
    // Also reached with an empty listing, which replaces the old rows with none.
    m_rows->setRows(std::move(rows));
}

QString ActionsViewState::filterProjectId() const
{
    const auto &id = m_model->filterProjectId();
    return id ? upperText(*id) : QString();
}

void ActionsViewState::setFilterProjectId(const QString &id)
{
    // Text that gives no id removes the filter instead of being ignored.
    m_model->setFilterProjectId(parseUuidText(id));
}

QString ActionsViewState::headerSummary() const
{
    int pending = 0;
    int completed = 0;
    // The condition picks the counter and the increment applies to that one.
    for (const JournalTask &task : m_model->visibleTasks())
        ++(task.isCompleted ? completed : pending);
    // Before a load succeeded nothing is known to be empty.
    if (pending == 0 && completed == 0 && !m_services.store.hasLoaded())
        return QString();
    return headerSummary(pending, completed);
}

QList<ActionListSection> ActionsViewState::sections() const
{
    return TaskDateBuckets::sections(m_model->visibleTasks(), m_services.clock.now(), m_services.calendar());
}

QVariantList ActionsViewState::groups() const
{
    QVariantList list;
    for (const ActionListSection &section : sections())
        list.append(QVariantMap{{QStringLiteral("bucket"), toString(section.bucket)},
                                {QStringLiteral("label"), label(section.bucket)},
                                {QStringLiteral("count"), int(section.tasks.size())},
                                {QStringLiteral("ids"), idsOf(section.tasks)}});
    return list;
}

QStringList ActionsViewState::doneByTuvoIds() const
{
    return idsOf(m_model->doneByTuvoToday());
}

QStringList ActionsViewState::completedIds() const
{
    return idsOf(m_model->completedTasks());
}

QStringList ActionsViewState::undoableIds() const
{
    QStringList ids;
    const QDateTime now = m_services.clock.now();
    for (const JournalTask &task : m_model->visibleTasks())
        if (m_model->undoableTuvoAction(task, now))
            ids.append(upperText(task.id));
    return ids;
}

bool ActionsViewState::showsDoneByTuvo() const
{
    // The same condition under which refreshRows adds the heading of this group; the two have to
    // stay alike.
    return !m_model->doneByTuvoToday().isEmpty() || m_model->tuvoUndoNote().has_value();
}

bool ActionsViewState::isLoading() const
{
    return m_services.store.isLoading();
}

bool ActionsViewState::showsEmptyState() const
{
    // An empty list proves nothing while a load runs or before one has succeeded, so the empty
    // state waits for both.
    return !isLoading() && isEmpty() && m_services.store.hasLoaded();
}

QString ActionsViewState::loadError() const
{
    const std::exception_ptr &failure = m_services.store.loadFailure();
    // A failure from an earlier load is held back while a new one runs, so the page doesn't show
    // an error and a running load together.
    if (isLoading() || !failure)
        return {};
    // The tasks already shown stay under the sentence.
    return loadFailureSentence(m_services.store.hasLoaded() ? QStringLiteral("Couldn't refresh your tasks.")
                                                            : QStringLiteral("Couldn't load your tasks."),
                               failure);
}

QString ActionsViewState::emptyTitle() const
{
    return m_model->filterProjectId() ? QStringLiteral("Nothing in this project") : QStringLiteral("Nothing on the list");
}

void ActionsViewState::setDraftTask(const QString &text)
{
    if (m_draftTask == text)
        return;
    m_draftTask = text;
    Q_EMIT draftChanged();
}

void ActionsViewState::setDraftDue(int due)
{
    // The number comes from outside, so it is checked before the cast: 0 to 2 name a choice, while
    // -1 or 3 leaves the present one.
    if (due < 0 || due > int(ActionsViewModel::NewTaskDue::nextWeek) || due == int(m_draftDue))
        return;
    m_draftDue = ActionsViewModel::NewTaskDue(due);
    Q_EMIT draftChanged();
}

QStringList ActionsViewState::dueLabels() const
{
    return {ActionsViewModel::toString(ActionsViewModel::NewTaskDue::today),
            ActionsViewModel::toString(ActionsViewModel::NewTaskDue::tomorrow),
            ActionsViewModel::toString(ActionsViewModel::NewTaskDue::nextWeek)};
}

void ActionsViewState::setCompletedExpanded(bool expanded)
{
    if (m_completedExpanded == expanded)
        return;
    m_completedExpanded = expanded;
    // The rows are rebuilt before the signal, so whoever reacts to it already sees the group
    // opened or closed.
    refreshRows(listing());
    Q_EMIT completedExpandedChanged();
}

QString ActionsViewState::detailTaskId() const
{
    return m_detail ? upperText(*m_detail) : QString();
}

QString ActionsViewState::targetedEdgeId() const
{
    return m_edgeId ? upperText(*m_edgeId) : QString();
}

void ActionsViewState::submitDraft()
{
    fireAndForget(submitting(), actionsViewTag);
}

QCoro::Task<> ActionsViewState::submitting()
{
    const QString title = m_draftTask.trimmed();
    if (title.isEmpty())
        co_return;
    // The title and the due choice are taken before the field is cleared, so whatever the user
    // types or picks during the wait belongs to the next task. The due choice itself stays as it
    // was.
    const ActionsViewModel::NewTaskDue due = m_draftDue;
    m_draftTask.clear();
    m_addFailed = false;
    Q_EMIT draftChanged();
    Q_EMIT addFieldFocusRequested();
    co_await submit(this, title, due);
}

// Works through a QPointer rather than the object, because the page may close while the store is
// still adding. The pointer must be valid at the call; it is tested after the wait, before its
// first use there.
QCoro::Task<> ActionsViewState::submit(QPointer<ActionsViewState> self, QString title, ActionsViewModel::NewTaskDue due)
{
    const bool added = co_await self->m_model->addTask(title, due);
    if (!self || added)
        co_return;
    self->m_addFailed = true;
    // Said beside the field, so not in the page's notice as well.
    self->m_addFailure = QStringLiteral("Couldn't add that task. ") + loadFailureReason(self->m_services.store.writeFailureCause());
    self->m_services.store.dismissWriteFailure();
    // Text typed meanwhile is the user's; only an empty field gets the title back.
    if (self->m_draftTask.isEmpty())
        self->m_draftTask = title;
    Q_EMIT self->draftChanged();
}

void ActionsViewState::escapeDraft()
{
    setDraftTask(QString());
    Q_EMIT addFieldFocusReleased();
}

void ActionsViewState::focusAddField()
{
    Q_EMIT addFieldFocusRequested();
}

void ActionsViewState::appeared()
{
    fireAndForget(appearing(), actionsViewTag);
}

QCoro::Task<> ActionsViewState::appearing()
{
    if (const auto &started = ActionsDemo::hooks().actionsPageAppeared)
        started();
    // The page can go away during the load, and the model goes with it, so self is checked before
    // the completions are asked for. They come second so that they are matched against loaded
    // tasks.
    QPointer<ActionsViewState> self(this);
    co_await m_services.store.load(false);
    if (!self)
        co_return;
    co_await m_model->loadTuvoCompletions(m_services.clock.now());
}

bool ActionsViewState::reportsRowFrames()
{
    return ActionsDemo::mode().has_value();
}

void ActionsViewState::becameActive()
{
    // Only the completions are fetched here; the tasks themselves are reloaded by refresh.
    fireAndForget(m_model->loadTuvoCompletions(m_services.clock.now()), actionsViewTag);
}

void ActionsViewState::refresh()
{
    // A refresh asked for while a load is running is dropped, not queued.
    if (m_services.store.isLoading())
        return;
    fireAndForget(m_services.store.load(true), actionsViewTag);
}

void ActionsViewState::toggle(const QString &taskId)
{
    const std::optional<QUuid> id = parseUuidText(taskId);
    if (!id)
        return;
    // Flips the state the store holds now, not the one the row was drawn with; a task the store no
    // longer has is left alone.
    if (const std::optional<JournalTask> task = m_services.store.taskWithId(*id))
        fireAndForget(m_services.store.setCompleted(*task, !task->isCompleted), actionsViewTag);
}

void ActionsViewState::undo(const QString &taskId)
{
    const std::optional<QUuid> id = parseUuidText(taskId);
    if (!id)
        return;
    if (const std::optional<JournalTask> task = m_services.store.taskWithId(*id))
        fireAndForget(m_model->undoTuvoAction(*task), actionsViewTag);
}

void ActionsViewState::openDetail(const QString &taskId)
{
    const std::optional<QUuid> id = parseUuidText(taskId);
    // Opening the task already shown sends no signal, so its detail isn't announced twice.
    if (!id || id == m_detail)
        return;
    m_detail = id;
    Q_EMIT detailChanged();
}

void ActionsViewState::closeDetail()
{
    if (!m_detail)
        return;
    m_detail.reset();
    Q_EMIT detailChanged();
}

void ActionsViewState::openProject(const QString &projectId)
{
    const std::optional<QUuid> id = parseUuidText(projectId);
    if (!id)
        return;
    m_services.notifications.post(MainWindowRequests::openProject, nullptr,
                                  MainWindowRequests::withPayload(QVariant::fromValue(*id)));
}

void ActionsViewState::openEntry(const QString &entryId, const QString &taskId)
{
    const std::optional<QUuid> entry = parseUuidText(entryId);
    if (!entry)
        return;
    // Only the entry's id is required. A task id that doesn't parse is passed on as none, and the
    // entry still opens.
    const EntryOpenRequest request{*entry, parseUuidText(taskId)};
    m_services.notifications.post(MainWindowRequests::openEntry, nullptr,
                                  MainWindowRequests::withPayload(QVariant::fromValue(request)));
}

bool ActionsViewState::canDrag(const QString &taskId) const
{
    const std::optional<QUuid> id = parseUuidText(taskId);
    const std::optional<JournalTask> task = id ? m_services.store.taskWithId(*id) : std::nullopt;
    return task && m_model->canDrag(*task);
}

void ActionsViewState::setRowHeight(const QString &taskId, double height)
{
    // A height of zero or less is not a measurement, so an earlier one is kept.
    if (const std::optional<QUuid> id = parseUuidText(taskId); id && height > 0)
        m_rowHeights.insert(*id, height);
}

// Decides by the middle of the row, which itself counts as below: in a row 40 high, 19 is above
// and 20 is below. A row not measured yet is judged by unmeasuredRowHeight.
bool ActionsViewState::isAbove(const QString &taskId, double y) const
{
    const std::optional<QUuid> id = parseUuidText(taskId);
    const double height = id ? m_rowHeights.value(*id, unmeasuredRowHeight) : unmeasuredRowHeight;
    return y < height * 0.5;
}

void ActionsViewState::hoverRow(const QString &taskId, double y)
{
    const std::optional<QUuid> id = parseUuidText(taskId);
    if (!id)
        return;
    const bool above = isAbove(taskId, y);
    // Hovering reports many positions within one row; a signal goes out only when the row or the
    // half changes.
    if (m_edgeId == id && m_edgeAbove == above)
        return;
    m_edgeId = id;
    m_edgeAbove = above;
    Q_EMIT targetedEdgeChanged();
}

void ActionsViewState::exitRow(const QString &taskId)
{
    // The next row's hover may already have arrived; only this row's edge is cleared.
    if (!m_edgeId || m_edgeId != parseUuidText(taskId))
        return;
    m_edgeId.reset();
    Q_EMIT targetedEdgeChanged();
}

void ActionsViewState::dropOnRow(const QString &text, const QString &taskId, double y)
{
    const std::optional<QUuid> target = parseUuidText(taskId);
    // The side is worked out afresh from the drop position, not taken from m_edgeAbove, which may
    // belong to another row.
    const bool above = isAbove(taskId, y);
    // The edge mark goes away whatever becomes of the drop, even if the dropped text turns out to
    // be no task.
    if (m_edgeId) {
        m_edgeId.reset();
        Q_EMIT targetedEdgeChanged();
    }
    if (target)
        fireAndForget(handleDrop(text, above, *target), actionsViewTag);
}

QCoro::Task<bool> ActionsViewState::handleDrop(QString text, bool above, QUuid targetId)
{
    // Dropped text can come from anywhere, so it has to parse as an id and name a task in the
    // store.
    const std::optional<QUuid> dragged = parseUuidText(text.trimmed());
    if (!dragged || !m_services.store.taskWithId(*dragged))
        co_return false;
    for (const ActionListSection &section : sections()) {
        for (qsizetype i = 0; i < section.tasks.size(); ++i) {
            if (section.tasks.at(i).id != targetId)
                continue;
            // The place is counted with the dragged task still in the list: a drop on the lower
            // half of row 2 gives 3. Only the due groups are searched, so a completed row as
            // target ends in false.
            const int index = int(above ? i : i + 1);
            co_return co_await moveInto(*dragged, index, targetId);
        }
    }
    co_return false;
}

// Names the group by one of its rows instead of its bucket, so the group and its tasks are read at
// the moment of the move. The index must be a position in that group as sections() lists it now.
QCoro::Task<bool> ActionsViewState::moveInto(QUuid taskId, int index, QUuid rowInGroup)
{
    const std::optional<JournalTask> task = m_services.store.taskWithId(taskId);
    if (!task)
        co_return false;
    for (const ActionListSection &section : sections()) {
        for (const JournalTask &row : section.tasks) {
            if (row.id == rowInGroup)
                co_return co_await m_services.store.moveTask(*task, index, section.bucket, section.tasks, startOfToday());
        }
    }
    co_return false;
}

// The answer means that a move was started, not that the store carried it out. It is false for a
// task that can't be dragged, at a group's edge and in Overdue.
bool ActionsViewState::moveByKey(const QString &taskId, bool up)
{
    const std::optional<QUuid> id = parseUuidText(taskId);
    if (!id || !canDrag(taskId) || !keyMoveIndex(sections(), *id, up))
        return false;
    fireAndForget(movingByKey(*id, up), actionsViewTag);
    return true;
}

QCoro::Task<bool> ActionsViewState::movingByKey(QUuid taskId, bool up)
{
    const std::optional<int> index = keyMoveIndex(sections(), taskId, up);
    if (!index)
        co_return false;
    // The moving task also names the group, so a key move stays within its own group.
    co_return co_await moveInto(taskId, *index, taskId);
}

QString ActionsViewState::neighbourRow(const QString &taskId, int step) const
{
    // The order must match the one refreshRows draws: due groups, the assistant's group, then the
    // completed tasks if they are expanded. Otherwise the keys would jump or land on hidden rows.
    QStringList order;
    for (const ActionListSection &section : sections())
        order += idsOf(section.tasks);
    order += doneByTuvoIds();
    if (m_completedExpanded)
        order += completedIds();
    // The ids in the list are upper case, so the given one is brought to that form. An unknown or
    // empty id starts at the first row.
    const qsizetype at = order.indexOf(taskId.toUpper());
    if (at < 0)
        return order.isEmpty() ? QString() : order.first();
    // A page or an end past the list stops at its last row; a row already there has none to go to.
    const qsizetype next = std::clamp<qsizetype>(at + qsizetype(step), 0, order.size() - 1);
    return next == at ? QString() : order.at(next);
}

QDateTime ActionsViewState::startOfToday() const
{
    const QTimeZone zone = m_services.calendar();
    // startOfDay gives the first moment that exists on that day, which matters in zones where a
    // clock change skips midnight.
    return m_services.clock.now().toTimeZone(zone).date().startOfDay(zone);
}

} // namespace quorvel
