#include "ManualTaskRowState.h"

#include "PageModelWatch.h"

#include "ChatDetailViewModel.h"
#include "EntryPageDemo.h"

#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"
#include "tasks/TaskStore.h"

namespace quorvel {

namespace {

QCoro::Task<> runCompletion(std::shared_ptr<ChatDetailViewModel> page, QUuid id, bool done)
{
    QCoro::Task<bool> saving = page->tasks().setTaskCompleted(id, done);
    co_await std::move(saving);
}

QCoro::Task<> runDelete(std::shared_ptr<ChatDetailViewModel> page, QUuid id)
{
    QCoro::Task<bool> deleting = page->tasks().deleteTask(id);
    co_await std::move(deleting);
}

// The page model is kept alive by whoever holds it; a save started by a row that is going must not
// outlive a page that is gone.
std::shared_ptr<ChatDetailViewModel> held(ChatDetailViewModel *page)
{
    if (!page)
        return nullptr;
    return page->weak_from_this().lock();
}

} // namespace

ManualTaskRowState::ManualTaskRowState(QObject *parent)
    : QObject(parent)
{
}

ManualTaskRowState::~ManualTaskRowState()
{
    leave();
}

void ManualTaskRowState::setTaskStore(const TaskStore *store)
{
    m_store = store;
    m_storeGiven = true;
}

QObject *ManualTaskRowState::pageObject() const
{
    return m_page.data();
}

void ManualTaskRowState::setPage(ChatDetailViewModel *page)
{
    setPageObject(page);
}

void ManualTaskRowState::setPageObject(QObject *page)
{
    if (!watchPage(m_page, page, this, {&ChatDetailViewModel::entryChanged}, &ManualTaskRowState::taskChanged))
        return;
    loadTexts();
    Q_EMIT pageChanged();
    Q_EMIT taskChanged();
}

void ManualTaskRowState::setTaskIdText(const QString &id)
{
    const QUuid parsed = QUuid::fromString(id);
    if (parsed == m_taskId)
        return;
    // A kept row may be handed another to-do when the list above it changes: what was typed for the one it stood
    // for is written to that one now, and the row then shows its new record's texts.
    leave();
    m_taskId = parsed;
    m_loaded = false;
    m_initial.reset();
    loadTexts();
    Q_EMIT taskChanged();
}

void ManualTaskRowState::loadTexts()
{
    // The fields take the task's texts once for each to-do the row stands for; afterwards they are the row's own.
    if (m_loaded || !m_page || m_taskId.isNull())
        return;
    for (const JournalTask &task : m_page->entry().generatedTasks) {
        if (task.id == m_taskId) {
            m_initial = task;
            break;
        }
    }
    if (!m_initial)
        return;
    m_loaded = true;
    m_title = m_initial->title;
    m_description = m_initial->description.value_or(QString());
    Q_EMIT titleChanged();
    Q_EMIT descriptionChanged();
}

JournalTask ManualTaskRowState::currentTask() const
{
    JournalTask task = m_initial.value_or(JournalTask{});
    if (m_page) {
        for (const JournalTask &candidate : m_page->entry().generatedTasks) {
            if (candidate.id == m_taskId) {
                task = candidate;
                break;
            }
        }
    }
    const TaskStore *store = m_storeGiven ? m_store.data() : &TaskStore::shared();
    if (store && !m_taskId.isNull()) {
        if (const std::optional<JournalTask> shared = store->taskWithId(m_taskId)) {
            task.assignedToUserId = shared->assignedToUserId;
            task.assignedAt = shared->assignedAt;
            task.assignedByUserId = shared->assignedByUserId;
            task.assigneeInfo = shared->assigneeInfo;
        }
    }
    return task;
}

QString ManualTaskRowState::assigneeName() const
{
    const JournalTask task = currentTask();
    return task.assigneeInfo ? task.assigneeInfo->name : QString();
}

QString ManualTaskRowState::assigneeInitials() const
{
    const JournalTask task = currentTask();
    return task.assigneeInfo ? task.assigneeInfo->initials : QString();
}

bool ManualTaskRowState::demoRunning()
{
    return EntryPageDemo::requestedMode().has_value();
}

void ManualTaskRowState::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
    scheduleSave();
}

void ManualTaskRowState::setDescription(const QString &description)
{
    if (m_description == description)
        return;
    m_description = description;
    Q_EMIT descriptionChanged();
    scheduleSave();
}

bool ManualTaskRowState::hasPendingSave() const
{
    return m_saveTimer && m_saveTimer->isActive();
}

void ManualTaskRowState::scheduleSave()
{
    Clock &clock = m_clock ? *m_clock : Clock::system();
    // Replacing the timer cancels the waiting save; the fired one is never replaced from its own callback.
    m_saveTimer = clock.singleShot(std::chrono::milliseconds(saveDelayMs), [this] { saveIfChanged(); });
}

void ManualTaskRowState::saveNow()
{
    saveIfChanged();
}

void ManualTaskRowState::leave()
{
    if (!hasPendingSave())
        return;
    m_saveTimer->stop();
    saveIfChanged();
}

QCoro::Task<> ManualTaskRowState::runSave(std::shared_ptr<ChatDetailViewModel> page, QPointer<ManualTaskRowState> row,
                                           QUuid id, std::optional<QString> title, FieldChange<QString> description)
{
    QCoro::Task<bool> saving = page->tasks().saveTaskFields(id, title, description);
    const bool saved = co_await std::move(saving);
    // A row handed another to-do meanwhile keeps what it took of that one.
    if (!saved || !row || !row->m_initial || row->m_taskId != id)
        co_return;
    // What the row wrote is what it has taken from now on.
    if (title)
        row->m_initial->title = *title;
    if (description)
        row->m_initial->description = *description;
}

void ManualTaskRowState::saveIfChanged()
{
    const QString trimmed = trimmedWhitespaceAndNewlines(m_title);
    if (trimmed.isEmpty() || !m_page || !m_initial)
        return;
    // Only what the user changed from what the row took: a field left alone keeps what the note got from
    // another device meanwhile.
    std::optional<QString> title;
    if (trimmed != trimmedWhitespaceAndNewlines(m_initial->title))
        title = trimmed;
    FieldChange<QString> description;
    if (m_description != m_initial->description.value_or(QString()))
        description = FieldChange<QString>(std::in_place, m_description);
    if (!title && !description)
        return;
    if (auto page = held(m_page))
        fireAndForget(runSave(page, this, m_taskId, title, description), QStringLiteral("todo save"));
}

void ManualTaskRowState::toggleCompleted()
{
    const JournalTask current = currentTask();
    if (auto page = held(m_page))
        fireAndForget(runCompletion(page, current.id, !current.isCompleted), QStringLiteral("todo completion"));
}

void ManualTaskRowState::deleteTodo()
{
    if (auto page = held(m_page))
        fireAndForget(runDelete(page, currentTask().id), QStringLiteral("todo delete"));
}

} // namespace quorvel
