/*
 * Drives one project's page: init builds the notes, tasks, column, header and composer models once
 * and wires their signals to the page's own. User actions start coroutines through fireAndForget;
 * these change the models or the selection, and the signals carry the result to the view. The page
 * may be destroyed while a coroutine waits, so a coroutine that goes on using members after a wait
 * first checks a QPointer to the page. Before init there is no project, and the loading, creating
 * and posting methods do nothing.
 */
#include "ProjectDetailViewState.h"

#include "ChatDetailViewState.h"
#include "ChatsViewModel.h"
#include "EntryDeleteConfirmation.h"
#include "EntryListRowState.h"
#include "ProjectCaptureVoice.h"
#include "ProjectEntriesColumnState.h"
#include "ProjectHeaderBarState.h"
#include "ProjectTasksViewModel.h"
#include "VoiceCaptureCoordinator.h"
#include "MainWindowRequests.h"
#include "EntryOpenRequest.h"

#include "folders/ThemeStore.h"
#include "gateway/SupabaseService.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"
#include "tasks/TaskStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString pageTag = u"ProjectDetailView"_s;

} // namespace

// Parameters by value: a row's callback may be gone before the reload ends.
QCoro::Task<> ProjectDetailViewState::reloadChangedEntry(QPointer<ProjectDetailViewState> self, QUuid entryId)
{
    if (self)
        co_await self->onEntryChanged(entryId);
}

QString ProjectDetailViewState::tabKey(const QUuid &projectId)
{
    return tabKeyPrefix + upperText(projectId);
}

// Leaves the three function hooks at nullptr, so init builds the notes list over the gateway and
// loadTasks goes to the task store.
ProjectDetailViewState::ProjectDetailViewState(QObject *parent)
    : ProjectDetailViewState(Collaborators{SupabaseService::shared(), TaskStore::shared(), ThemeStore::shared(),
                                           SupabaseService::shared().standardPreferences(), NotificationCenter::shared(),
                                           Clock::system(), QCoreApplication::arguments(),
                                           ProjectCaptureVoice::over(VoiceCaptureCoordinator::shared())},
                             parent)
{
}

ProjectDetailViewState::ProjectDetailViewState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_gateway(collaborators.gateway)
    , m_taskStore(collaborators.tasks)
    , m_themes(collaborators.themes)
    , m_preferences(collaborators.preferences)
    , m_notifications(collaborators.notifications)
    , m_clock(collaborators.clock)
    , m_arguments(std::move(collaborators.arguments))
    , m_voice(std::move(collaborators.voice))
    , m_makeChats(std::move(collaborators.makeChats))
    , m_loadTasks(std::move(collaborators.loadTasks))
    , m_createEntry(std::move(collaborators.createEntry))
{
    // selectedEntryRow reads both the selection and the column, and the column first exists when
    // readyChanged fires, so both signals are passed on to its own.
    connect(this, &ProjectDetailViewState::selectionChanged, this, &ProjectDetailViewState::selectedEntryRowChanged);
    connect(this, &ProjectDetailViewState::readyChanged, this, &ProjectDetailViewState::selectedEntryRowChanged);
}

ProjectDetailViewState::~ProjectDetailViewState()
{
    // Takes out the openEntry observer that init registered under this page; the center is held by
    // reference and is not owned here.
    m_notifications.removeObservers(this);
}

void ProjectDetailViewState::init(Project project, std::optional<QUuid> themeId, std::optional<QString> themeName)
{
    // A second init is an edit, not a new page: the models, tab and selection stay, and only the
    // project and the folder's name are taken over. Another project or folder id changes nothing.
    if (m_project) {
        // Another destination makes another page.
        if (project.id != m_project->id || themeId != m_themeId)
            return;
        if (m_themeId)
            m_themeName = std::move(themeName);
        m_header->setProject(project, m_themeName);
        m_composer->setProject(project);
        // Moved last, because the header and the composer still read project in the lines above.
        m_project = std::move(project);
        Q_EMIT projectChanged();
        return;
    }
    // A name without a folder id is dropped, so title shows a folder only when the page has one.
    if (themeId)
        m_themeName = std::move(themeName);
    m_themeId = std::move(themeId);
    // Set directly, not through setSelectedTab, so opening a page writes nothing. With "tasks"
    // stored and "matrix" on the command line the page opens on the matrix, and "tasks" stays
    // stored until the tab is changed.
    m_selectedTab = initialProjectTab(m_arguments, m_preferences.stringValue(tabKey(project.id)));
    // Made first, since the task model and the column below both take a plain pointer to this
    // list.
    m_chats = m_makeChats ? m_makeChats(project.id, m_themeId)
                          : std::make_unique<ChatsViewModel>(
                                ChatsViewModel::Collaborators{.service = m_gateway,
                                                              .keptLists = &ChatsViewModel::KeptLists::shared()},
                                project.id, m_themeId);
    m_tasks = std::make_unique<ProjectTasksViewModel>(
        project, m_chats.get(), m_themeId, ProjectTasksViewModel::Collaborators{m_taskStore, m_preferences, m_clock});
    m_entriesColumn = new ProjectEntriesColumnState(m_chats.get(), this);
    m_header = new ProjectHeaderBarState(project, m_themeName, this);
    // The composer's save can end after the page is gone, so its callback holds a QPointer and
    // drops the note in that case.
    m_composer = new ProjectComposerBarState(
        ProjectComposerBarState::Collaborators{*m_voice, m_themes, m_createEntry}, project, m_themeId,
        [self = QPointer<ProjectDetailViewState>(this)](JournalEntry entry) -> QCoro::Task<> {
            if (self)
                co_await self->onEntryCreated(std::move(entry));
        },
        this);
    // Set only after the models exist: ready() tests this field, so a ready page has its list,
    // column, header and composer.
    m_project = std::move(project);

    // showsSelectedEntry depends on the loaded notes as well as the id, so a changed list must
    // announce the selection again even when the id is the same.
    connect(m_chats.get(), &ListedEntries::entriesChanged, this, &ProjectDetailViewState::selectionChanged);
    connect(m_chats.get(), &ChatsViewModel::isLoadingChanged, this, &ProjectDetailViewState::refreshEnabledChanged);
    connect(m_chats->deleteConfirmation(), &EntryDeleteConfirmation::deleted, this,
            &ProjectDetailViewState::removeDeletedEntry);
    connect(m_entriesColumn, &ProjectEntriesColumnState::listChanged, this, &ProjectDetailViewState::updateCounts);
    // After the view's own bindings on the list: a list view given a new list puts its current row first.
    connect(m_entriesColumn, &ProjectEntriesColumnState::listChanged, this,
            &ProjectDetailViewState::selectedEntryRowChanged);
    connect(m_tasks.get(), &ProjectTasksViewModel::changed, this, &ProjectDetailViewState::updateCounts);
    // Only values after this moment: the phase the page found is not an end of a recording.
    connect(m_voice.get(), &ProjectCaptureVoice::phaseChanged, this, [this] {
        if (m_voice->phase() == ProjectCaptureVoice::Phase::idle)
            reload();
    });
    // A notification that gives no valid request is ignored; the others go through
    // openFromRequest, which decides whether the note belongs here.
    m_notifications.addObserver(MainWindowRequests::openEntry, this, [this](const Notification &notification) {
        if (const std::optional<EntryOpenRequest> request = EntryOpenRequest::from(notification))
            fireAndForget(openFromRequest(*request), pageTag);
    });
    // Counted before readyChanged, so the header already has its numbers when the view first reads
    // it.
    updateCounts();
    Q_EMIT readyChanged();
    Q_EMIT projectChanged();
    Q_EMIT selectedTabChanged();
}

QString ProjectDetailViewState::projectIdText() const
{
    return m_project ? upperText(m_project->id) : QString();
}

QString ProjectDetailViewState::titleFor(const QString &projectName, const std::optional<QString> &themeName)
{
    return themeName ? projectName + u" \u00B7 "_s + *themeName : projectName;
}

QString ProjectDetailViewState::title() const
{
    return m_project ? titleFor(m_project->name, m_themeName) : QString();
}

QString ProjectDetailViewState::newFolderToolTip() const
{
    return u"Create a folder in \u201C"_s + projectName() + u"\u201D"_s;
}

void ProjectDetailViewState::setSelectedTab(ProjectDetailTab tab)
{
    if (tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    // Without a project there is no key to store under: the tab changes in memory only, and init
    // then replaces it.
    if (m_project)
        m_preferences.setValue(tabKey(m_project->id), toString(tab));
    Q_EMIT selectedTabChanged();
}

void ProjectDetailViewState::setSelectedTabName(const QString &name)
{
    if (const std::optional<ProjectDetailTab> tab = parseProjectDetailTab(name))
        setSelectedTab(*tab);
}

void ProjectDetailViewState::setSelectedEntryId(std::optional<QUuid> id)
{
    if (m_selectedEntryId == id)
        return;
    m_selectedEntryId = id;
    Q_EMIT selectionChanged();
}

QString ProjectDetailViewState::selectedEntryIdText() const
{
    return m_selectedEntryId ? upperText(*m_selectedEntryId) : QString();
}

void ProjectDetailViewState::setSelectedEntryIdText(const QString &id)
{
    // Text that does not parse as an id clears the selection.
    setSelectedEntryId(parseUuidText(id));
}

int ProjectDetailViewState::selectedEntryRow() const
{
    if (!m_entriesColumn || !m_selectedEntryId)
        return -1;
    // indexOf compares exact text, so visibleIds has to hold ids in the form upperText gives. A
    // selected note that is not among the visible ids yields -1, the same answer as no selection.
    return int(m_entriesColumn->visibleIds().indexOf(selectedEntryIdText()));
}

QString ProjectDetailViewState::highlightedTaskIdText() const
{
    return m_highlightedTaskId ? upperText(*m_highlightedTaskId) : QString();
}

// Searches the loaded notes from the front and returns a copy, which stays valid when the list
// changes later. Nothing comes back before init or for a note that is not loaded.
std::optional<JournalEntry> ProjectDetailViewState::loadedEntry(const QUuid &id) const
{
    if (!m_chats)
        return std::nullopt;
    const QList<JournalEntry> listedEntries = m_chats->entries();
    for (const JournalEntry &entry : listedEntries) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

bool ProjectDetailViewState::showsSelectedEntry() const
{
    // An id can be selected while its note is not loaded, so the id alone is not enough.
    return m_selectedEntryId && loadedEntry(*m_selectedEntryId);
}

void ProjectDetailViewState::setShowAsk(bool show)
{
    if (m_showAsk == show)
        return;
    m_showAsk = show;
    Q_EMIT showAskChanged();
}

bool ProjectDetailViewState::refreshEnabled() const
{
    return m_chats && !m_chats->isLoading();
}

void ProjectDetailViewState::setIsCreatingEntry(bool creating)
{
    m_isCreatingEntry = creating;
    Q_EMIT isCreatingEntryChanged();
}

void ProjectDetailViewState::updateCounts()
{
    if (!m_header)
        return;
    // Tasks count while not completed, and meetings are counted over the loaded notes. Two tasks
    // with one completed, and three notes with one meeting, give 1 and 1 beside the column's own
    // entry count.
    int openTasks = 0;
    for (const JournalTask &task : m_tasks->projectTasks()) {
        if (!task.isCompleted)
            ++openTasks;
    }
    int meetings = 0;
    const QList<JournalEntry> listedEntries = m_chats->entries();
    for (const JournalEntry &entry : listedEntries) {
        if (entry.sourceType == EntrySourceType::meeting)
            ++meetings;
    }
    m_header->setCounts(int(m_entriesColumn->entries().size()), openTasks, meetings);
}

QCoro::Task<> ProjectDetailViewState::loadTasks(bool force)
{
    if (m_loadTasks) {
        // Copied into the coroutine's frame: the member goes with the page, and a lambda
        // coroutine's captures live in the function object, which must last until the load ends.
        std::function<QCoro::Task<>(bool)> load = m_loadTasks;
        co_await load(force);
    } else {
        co_await m_taskStore.load(force);
    }
}

void ProjectDetailViewState::appeared()
{
    fireAndForget(appearing(), pageTag);
}

QCoro::Task<> ProjectDetailViewState::appearing()
{
    if (!m_project)
        co_return;
    QPointer<ProjectDetailViewState> self(this);
    co_await m_chats->refresh();
    // Each wait can outlive the page, so the check is repeated before members are used again.
    if (!self)
        co_return;
    co_await loadTasks(false);
    if (!self)
        co_return;
    const qsizetype at = m_arguments.indexOf(u"--open-entry"_s);
    // With three arguments and the switch at index 1, the id is read at index 2. A switch standing
    // last has no value and ends the work here.
    if (at < 0 || at + 1 >= m_arguments.size())
        co_return;
    const std::optional<QUuid> id = parseUuidText(m_arguments.at(at + 1));
    if (!id)
        co_return;
    // A note of another project is not pulled into this page.
    const bool ours = co_await m_chats->reloadEntryInScope(*id);
    if (self && ours)
        setSelectedEntryId(id);
}

void ProjectDetailViewState::reload()
{
    fireAndForget(reloadProject(), pageTag);
}

QCoro::Task<> ProjectDetailViewState::reloadProject()
{
    if (!m_project)
        co_return;
    QPointer<ProjectDetailViewState> self(this);
    co_await m_chats->refresh();
    if (self)
        co_await loadTasks(true);
}

void ProjectDetailViewState::onCreateBlank()
{
    // creatingBlankNote raises the flag before its first wait, so a second press while a note is
    // being made starts nothing.
    if (!m_project || m_isCreatingEntry)
        return;
    fireAndForget(creatingBlankNote(), pageTag);
}

QCoro::Task<> ProjectDetailViewState::creatingBlankNote()
{
    QPointer<ProjectDetailViewState> self(this);
    setIsCreatingEntry(true);
    const std::optional<JournalEntry> created = co_await m_chats->createBlankEntry();
    if (!self)
        co_return;
    if (created) {
        // Cleared before the new note is selected, so that a filter does not keep it out of the
        // column.
        m_entriesColumn->clearFilters();
        setSelectedEntryId(created->id);
    }
    // Lowered after a failed creation too; otherwise onCreateBlank would refuse every later press.
    setIsCreatingEntry(false);
}

QCoro::Task<> ProjectDetailViewState::onEntryCreated(JournalEntry entry)
{
    // Put in the list before it is selected, so loadedEntry already finds it when selectionChanged
    // goes out. Nothing is awaited; the method is a coroutine to fit the composer's callback.
    m_chats->prependEntry(entry);
    setSelectedEntryId(entry.id);
    co_return;
}

QCoro::Task<> ProjectDetailViewState::onEntryChanged(QUuid entryId)
{
    if (m_chats)
        co_await m_chats->reloadEntry(entryId);
}

void ProjectDetailViewState::prepareRow(EntryListRowState *row)
{
    const std::optional<QUuid> id = row ? parseUuidText(row->entryIdText()) : std::nullopt;
    if (!id)
        return;
    // The callback is a plain lambda that hands its captures to a static coroutine as parameters.
    // They are copied into that coroutine's frame, so the reload does not depend on the row or its
    // callback staying alive.
    row->setOnChanged([self = QPointer<ProjectDetailViewState>(this), entryId = *id] {
        return reloadChangedEntry(self, entryId);
    });
}

void ProjectDetailViewState::requestDeleteSelected()
{
    if (!m_selectedEntryId)
        return;
    // Only asks the question. The note leaves the list in removeDeletedEntry, once the
    // confirmation emits deleted.
    if (const std::optional<JournalEntry> entry = loadedEntry(*m_selectedEntryId))
        m_chats->deleteConfirmation()->askToDelete(*entry);
}

void ProjectDetailViewState::removeDeletedEntry(const QUuid &id)
{
    m_chats->removeEntry(id);
    // Deleting a note other than the selected one keeps the selection.
    if (m_selectedEntryId == id)
        setSelectedEntryId(std::nullopt);
}

void ProjectDetailViewState::postNewFolder()
{
    if (m_project)
        m_notifications.post(MainWindowRequests::newFolder, nullptr, MainWindowRequests::withPayload(m_project->id));
}

void ProjectDetailViewState::postEditProject()
{
    if (m_project)
        m_notifications.post(MainWindowRequests::editProject, nullptr, MainWindowRequests::withPayload(m_project->id));
}

void ProjectDetailViewState::preparePage(ChatDetailViewState *page) const
{
    if (!page || !m_selectedEntryId)
        return;
    // The page gets the list before its note. If the selected note is not loaded, it gets the list
    // alone and init is not called.
    page->setChats(m_chats.get());
    if (const std::optional<JournalEntry> entry = loadedEntry(*m_selectedEntryId))
        page->init(*entry, m_highlightedTaskId);
}

QCoro::Task<> ProjectDetailViewState::openFromRequest(EntryOpenRequest request)
{
    // Each request takes the next number and acts only if it is still the newest after the wait.
    // If request 1 is overtaken by request 2, the answer to 1 is dropped, whichever arrives last,
    // and it does not emit entryRequestedElsewhere either.
    const quint64 generation = ++m_openGeneration;
    QPointer<ProjectDetailViewState> self(this);
    const bool ours = co_await m_chats->reloadEntryInScope(request.entryId);
    if (!self || generation != m_openGeneration)
        co_return;
    if (!ours) {
        Q_EMIT entryRequestedElsewhere(upperText(request.entryId), request.taskId ? upperText(*request.taskId) : QString());
        co_return;
    }
    m_entriesColumn->clearFilters();
    // Goes through the setter, so a request that changes the tab also stores "entries" for this
    // project.
    setSelectedTab(ProjectDetailTab::entries);
    // Both fields are set before one signal, so the view does not see the new note with the old
    // task. The signal is sent even for the note already selected, which lets a request for
    // another task in it take effect.
    m_selectedEntryId = request.entryId;
    m_highlightedTaskId = request.taskId;
    Q_EMIT selectionChanged();
}

} // namespace quorvel
