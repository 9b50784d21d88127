/*
 * Keeps a list model and a note selection in step and exposes both to QML as text, row numbers and
 * state names. Changes in the model arrive as signals and pass through announceList, which
 * rebuilds the cached ids, updates the rows and then tells the bindings. Open requests, launch
 * arguments and new notes run as coroutines that wait for the model and then set the selection.
 * Deletion goes the other way: the model's confirmation reports a finished delete, and the note is
 * then taken out of the model and out of the selection. The notification centre is held by
 * reference and must outlive this object.
 */
#include "ChatsViewState.h"

#include "ChatDetailViewState.h"

#include "EntryDeleteConfirmation.h"
#include "EntryOpenRequest.h"
#include "PendingEntryOpen.h"

#include "gateway/SupabaseService.h"
#include "semantic/EntrySearchService.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString chatsViewTag = u"ChatsView"_s;

// Holds a copy: the collaborators name their gateway by reference, so they are made again, never assigned.
std::optional<ChatsViewModel::Collaborators> &replacedCollaborators()
{
    // Built on first use and shared by the reader and the writer below, so both see the same
    // replacement.
    static std::optional<ChatsViewModel::Collaborators> replaced;
    return replaced;
}

ChatsViewModel::Collaborators appCollaborators()
{
    if (replacedCollaborators())
        return *replacedCollaborators();
    return {.service = SupabaseService::shared(),
            .keptLists = &ChatsViewModel::KeptLists::shared(),
            .noteSearch = &EntrySearchService::shared()};
}

} // namespace

// The default constructor reads the replacement when it runs, so a view state that already exists
// keeps the collaborators it was built with. Passing nullopt brings back the app's own.
void ChatsViewState::replaceAppCollaborators(std::optional<ChatsViewModel::Collaborators> collaborators)
{
    if (collaborators)
        replacedCollaborators().emplace(*collaborators);
    else
        replacedCollaborators().reset();
}

ChatsViewState::ChatsViewState(QObject *parent)
    : ChatsViewState(std::make_unique<ChatsViewModel>(appCollaborators()), NotificationCenter::shared(),
                     QCoreApplication::arguments(), parent)
{
}

ChatsViewState::ChatsViewState(std::unique_ptr<ChatsViewModel> model, NotificationCenter &notifications,
                               QStringList arguments, QObject *parent)
    : QObject(parent)
    , m_model(std::move(model))
    , m_notifications(notifications)
    , m_arguments(std::move(arguments))
{
    // A new selection also moves the row, so selectedRow's bindings are told through this link and
    // setSelectedEntryId need not emit both signals.
    connect(this, &ChatsViewState::selectionChanged, this, &ChatsViewState::selectedRowChanged);
    ChatsViewModel *list = m_model.get();
    connect(list, &ListedEntries::entriesChanged, this, &ChatsViewState::announceList);
    for (auto signal : {&ChatsViewModel::isLoadingChanged,
                        &ChatsViewModel::searchTextChanged, &ChatsViewModel::selectedSourceChanged,
                        &ChatsViewModel::hideSharedWithMeChanged, &ChatsViewModel::filterProjectIdChanged,
                        &ChatsViewModel::hasMoreChanged, &ChatsViewModel::searchHitsChanged})
        connect(list, signal, this, &ChatsViewState::announceList);
    // Connected after announceList on purpose: Qt runs slots in the order they were connected, so
    // the id cache is already renewed when selectionChanged makes bindings read showsSelectedEntry
    // and selectedRow again.
    connect(list, &ListedEntries::entriesChanged, this, &ChatsViewState::selectionChanged);
    connect(list, &ChatsViewModel::searchHitsChanged, this, &ChatsViewState::selectionChanged);
    connect(list->deleteConfirmation(), &EntryDeleteConfirmation::deleted, this, &ChatsViewState::removeDeletedEntry);
    // The model may already hold notes, and no signal will announce those, so the rows are filled
    // once by hand.
    m_rows->setIds(visibleIds());
    PendingEntryOpen &opening = PendingEntryOpen::of(m_notifications);
    // Handles requests posted while this page exists. The request is marked as taken before the
    // task starts, and the task gets its own copy because it goes on after this call returns.
    connect(&opening, &PendingEntryOpen::requested, this, [this, &opening](const EntryOpenRequest &request) {
        opening.markTaken();
        fireAndForget(openFromRequest(request), chatsViewTag);
    });
    // Asked for before this list existed (Ask, the palette or a link switched to Notes just now).
    if (const std::optional<EntryOpenRequest> request = opening.take())
        fireAndForget(openFromRequest(*request), chatsViewTag);
}

ChatsViewState::~ChatsViewState()
{
    m_notifications.removeObservers(this);
}

void ChatsViewState::announceList()
{
    // QML's bindings hear a signal before any slot connected to it, so the ids made for the list before
    // this change are dropped before it is announced.
    m_visibleIds.reset();
    // Reading visibleIds here fills the cache again, so the bindings woken by listChanged share
    // one list instead of each building its own. The rows are brought up to date before
    // listChanged goes out.
    m_rows->setIds(visibleIds());
    Q_EMIT listChanged();
    Q_EMIT selectedRowChanged();
}

void ChatsViewState::setInitialEntryID(const QString &id)
{
    if (m_initialEntryID == id)
        return;
    m_initialEntryID = id;
    Q_EMIT initialEntryIDChanged();
}

// Returning early on an equal id stops a QML binding that writes back what it has just read from
// causing another round of signals.
void ChatsViewState::setSelectedEntryId(std::optional<QUuid> id)
{
    if (m_selectedEntryId == id)
        return;
    m_selectedEntryId = id;
    Q_EMIT selectionChanged();
}

QString ChatsViewState::selectedEntryIdText() const
{
    return m_selectedEntryId ? upperText(*m_selectedEntryId) : QString();
}

// Text that yields no id clears the selection.
void ChatsViewState::setSelectedEntryIdText(const QString &id)
{
    setSelectedEntryId(parseUuidText(id));
}

QString ChatsViewState::highlightedTaskIdText() const
{
    return m_highlightedTaskId ? upperText(*m_highlightedTaskId) : QString();
}

std::optional<JournalEntry> ChatsViewState::loadedEntry(const QUuid &id) const
{
    return m_model->shownEntry(id);
}

// A note can be selected without being loaded, for example when its reload brought nothing; this
// is then false while selectedEntryId still holds the id.
bool ChatsViewState::showsSelectedEntry() const
{
    return m_selectedEntryId && loadedEntry(*m_selectedEntryId);
}

// Builds the list on the first read after announceList dropped it, which is why the cache is
// mutable. The ids are upper-case text, and selectedRow must look them up in that same form
// because the comparison is case-sensitive.
QStringList ChatsViewState::visibleIds() const
{
    if (!m_visibleIds) {
        QStringList ids;
        for (const JournalEntry &entry : m_model->visibleEntries())
            ids.append(upperText(entry.id));
        m_visibleIds = std::move(ids);
    }
    return *m_visibleIds;
}

// With visible ids A, B, C and B selected the row is 1; a selected note that the filters hide
// gives -1, the same as no selection.
int ChatsViewState::selectedRow() const
{
    return m_selectedEntryId ? int(visibleIds().indexOf(upperText(*m_selectedEntryId))) : -1;
}

QString ChatsViewState::sourceSelection() const
{
    return m_model->selectedSource() ? toString(*m_model->selectedSource()) : QString();
}

// Text that names no source becomes nullopt, which removes the source filter; sourceSelection
// reads that back as an empty string.
void ChatsViewState::setSourceSelection(const QString &source)
{
    m_model->setSelectedSource(parseEntrySourceType(source));
}

QStringList ChatsViewState::availableSources() const
{
    QStringList names;
    for (EntrySourceType source : m_model->availableSources())
        names.append(toString(source));
    return names;
}

QString ChatsViewState::filterProjectId() const
{
    return m_model->filterProjectId() ? upperText(*m_model->filterProjectId()) : QString();
}

void ChatsViewState::setFilterProjectId(const QString &id)
{
    m_model->setFilterProjectId(parseUuidText(id));
}

QString ChatsViewState::content() const
{
    // The spinner stands in for the list just while there is nothing to show; a refresh over
    // loaded notes leaves them on screen.
    if (m_model->isLoading() && m_model->entries().isEmpty())
        return u"spinner"_s;
    if (!m_model->visibleEntries().isEmpty())
        return u"list"_s;
    // Older pages may hold what the filters ask for: never "No matches" while some are unread. The
    // older-entries row alone is listed, and the list reads on until a note matches or none are left.
    if (!m_model->entries().isEmpty() && m_model->hasMore())
        return u"list"_s;
    // "No notes yet" only after a load that succeeded with no rows; a failed one leaves its error line alone.
    if (m_model->entries().isEmpty() && !m_model->hasLoaded())
        return u"none"_s;
    // Two cases reach this point: a load that succeeded with no notes, and loaded notes of which
    // none pass the filters with no page left to read. emptyTitle tells them apart by whether
    // entries is empty.
    return u"empty"_s;
}

QString ChatsViewState::emptyTitle() const
{
    return m_model->entries().isEmpty() ? u"No notes yet"_s : u"No matches"_s;
}

QString ChatsViewState::sharedToggleSymbol() const
{
    return m_model->hideSharedWithMe() ? u"person.crop.circle"_s : u"person.2.fill"_s;
}

QString ChatsViewState::sharedToggleHelp() const
{
    return m_model->hideSharedWithMe() ? u"Showing only your notes — click to include notes shared with you"_s
                                       : u"Showing notes shared with you — click to hide them"_s;
}

// Takes whatever follows the first occurrence of the name. With two arguments and the name at
// index 1, at + 1 is 2, which is not below the size, so a switch without a value gives nullopt.
std::optional<QString> ChatsViewState::argumentAfter(const QString &name) const
{
    const qsizetype at = m_arguments.indexOf(name);
    if (at < 0 || at + 1 >= m_arguments.size())
        return std::nullopt;
    return m_arguments.at(at + 1);
}

void ChatsViewState::appeared()
{
    fireAndForget(appearing(), chatsViewTag);
}

QCoro::Task<> ChatsViewState::appearing()
{
    // The page can be destroyed while a call is awaited, so this guard is checked after each
    // co_await before a member is touched.
    QPointer<ChatsViewState> self(this);
    co_await m_model->refresh();
    if (!self)
        co_return;
    if (const std::optional<QString> search = argumentAfter(u"--demo-search"_s))
        m_model->setSearchText(*search);

    std::optional<QUuid> opening;
    // The initial id shuts out the launch switch even when it does not parse; opening then stays
    // empty and the first visible note is chosen below.
    if (!m_initialEntryID.isEmpty()) {
        opening = parseUuidText(m_initialEntryID);
    } else if (const std::optional<QString> value = argumentAfter(u"--open-entry"_s)) {
        opening = parseUuidText(*value);
    }
    if (opening) {
        // The note may lie outside the loaded pages or the current search, so it is fetched by id
        // before it is selected.
        co_await m_model->reloadEntry(*opening);
        if (self)
            setSelectedEntryId(opening);
        co_return;
    }
    // A selection from an earlier showing is kept. The visible notes are read after the demo
    // search was applied, so the default comes from the filtered list.
    if (!m_selectedEntryId) {
        const QList<JournalEntry> visible = m_model->visibleEntries();
        if (!visible.isEmpty())
            setSelectedEntryId(visible.first().id);
    }
}

void ChatsViewState::becameActive()
{
    m_model->requestRefresh();
}

void ChatsViewState::loadOlder()
{
    m_model->requestLoadMore();
}

void ChatsViewState::clearSearch()
{
    m_model->setSearchText(QString());
}

void ChatsViewState::toggleShared()
{
    m_model->setHideSharedWithMe(!m_model->hideSharedWithMe());
}

QCoro::Task<> ChatsViewState::openFromRequest(EntryOpenRequest request)
{
    QPointer<ChatsViewState> self(this);
    co_await m_model->reloadEntry(request.entryId);
    if (!self)
        co_return;
    // The note must not stay hidden by the search or the source; the project and the shared switch stay.
    m_model->setSearchText(QString());
    m_model->setSelectedSource(std::nullopt);
    m_highlightedTaskId = request.taskId;
    // Set directly rather than through setSelectedEntryId, which returns early when the note is
    // already selected; a request for another task in the same note would then go unannounced. One
    // signal covers both values.
    m_selectedEntryId = request.entryId;
    Q_EMIT selectionChanged();
}

void ChatsViewState::createBlankNote()
{
    // A second press while a note is being created is ignored, so it does not make a second blank
    // note.
    if (m_model->isCreatingEntry())
        return;
    fireAndForget(creatingBlankNote(), chatsViewTag);
}

QCoro::Task<> ChatsViewState::creatingBlankNote()
{
    QPointer<ChatsViewState> self(this);
    // An empty result leaves the selection as it was.
    const std::optional<JournalEntry> created = co_await m_model->createBlankEntry();
    if (self && created)
        setSelectedEntryId(created->id);
}

// Only opens the question. The note goes away later, when the confirmation emits deleted and
// removeDeletedEntry runs.
void ChatsViewState::requestDeleteSelected()
{
    if (!m_selectedEntryId)
        return;
    if (const std::optional<JournalEntry> entry = loadedEntry(*m_selectedEntryId))
        m_model->deleteConfirmation()->askToDelete(*entry);
}

// The page receives a plain pointer to the model, which this object still owns. If the selected
// note is not loaded, the page gets the list but no note.
void ChatsViewState::preparePage(ChatDetailViewState *page) const
{
    if (!page || !m_selectedEntryId)
        return;
    page->setChats(m_model.get());
    if (const std::optional<JournalEntry> entry = loadedEntry(*m_selectedEntryId))
        page->init(*entry, m_highlightedTaskId);
}

// Runs after the backend has confirmed. If another note was selected while the delete was under
// way, that selection stays.
void ChatsViewState::removeDeletedEntry(const QUuid &id)
{
    m_model->removeEntry(id);
    if (m_selectedEntryId == id)
        setSelectedEntryId(std::nullopt);
}

} // namespace quorvel
