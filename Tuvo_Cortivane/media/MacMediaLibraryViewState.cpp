/*
 * Turns page events (shown, typed search, chosen project, account, activation) into calls on one
 * `MediaLibraryViewModel`, and its signals back into properties for QML. Query changes wait in
 * `scheduleQueryLoad`, while a refresh, an activation and an account change go straight to
 * `loadNow`. Changed items run through `syncItems` into the card model and then into the open
 * sheet. Until `appear()` sets `m_shown`, query changes and activation load nothing.
 */
#include "MacMediaLibraryViewState.h"

#include "MacMediaDetailViewState.h"
#include "MediaCardListModel.h"

#include "AppProjects.h"
#include "gateway/SupabaseService.h"
#include "planning/ProjectsViewModel.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/UuidText.h"

#include <QtGui/QGuiApplication>

namespace quorvel {

namespace {

std::optional<MacMediaLibraryViewState::Collaborators> &replacedLibraryCollaborators()
{
    static std::optional<MacMediaLibraryViewState::Collaborators> replaced;
    return replaced;
}

std::optional<QUuid> parseId(const QString &text)
{
    const QUuid id = QUuid::fromString(text);
    // Text that is no UUID parses to the null id, so "" and malformed text both come out as "no
    // id".
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

} // namespace

void MacMediaLibraryViewState::replaceAppCollaborators(std::optional<Collaborators> collaborators)
{
    replacedLibraryCollaborators() = std::move(collaborators);
}

MacMediaLibraryViewState::Collaborators MacMediaLibraryViewState::appCollaborators()
{
    if (replacedLibraryCollaborators())
        return *replacedLibraryCollaborators();
    // Static, so the captureless lambdas below can use it, and never deleted, so it outlives every
    // page holding them.
    static MediaLibraryService *const service = new MediaLibraryService(SupabaseService::shared());
    return {[]() -> std::optional<QString> {
                const std::optional<QUuid> user = SupabaseService::shared().currentUserId();
                return user ? std::optional<QString>(upperText(*user)) : std::nullopt;
            },
            [](MediaLibraryQuery query, qint64 offset) { return service->fetchPage(std::move(query), offset); },
            [](QUuid entryId, bool refresh) { return service->fetchPreview(entryId, refresh); },
            &Clock::system(),
            [] {
                QList<QPair<QUuid, QString>> projects;
                for (const Project &project : appProjects().projects())
                    projects.append({project.id, project.name});
                return projects;
            },
            &MediaLibraryViewModel::KeptPages::shared()};
}

MacMediaLibraryViewState::MacMediaLibraryViewState(QObject *parent)
    : MacMediaLibraryViewState(appCollaborators(), parent)
{
    // With replaced collaborators the app's projects are left alone, so `projectOptionsChanged` is
    // not wired to them.
    if (replacedLibraryCollaborators())
        return;
    connect(&appProjects(), &ProjectsViewModel::projectsChanged, this, &MacMediaLibraryViewState::projectOptionsChanged);
}

MacMediaLibraryViewState::MacMediaLibraryViewState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_library(std::make_unique<MediaLibraryViewModel>(m_collaborators.currentUserID, m_collaborators.fetchPage,
                                                        m_collaborators.fetchPreview))
    , m_cards(new MediaCardListModel(this))
    , m_detail(new MacMediaDetailViewState(this))
{
    // `scheduleQueryLoad` dereferences the clock unchecked, so a null one is replaced here.
    if (!m_collaborators.clock)
        m_collaborators.clock = &Clock::system();
    m_library->keepLoadsIn(m_collaborators.keptPages);
    MediaLibraryViewModel *library = m_library.get();
    // Connected before `stateChanged` below: direct connections run in connection order, so the
    // cards are up to date when QML re-reads `contentState`.
    connect(library, &MediaLibraryViewModel::itemsChanged, this, &MacMediaLibraryViewState::syncItems);
    connect(library, &MediaLibraryViewModel::previewFailuresChanged, this, &MacMediaLibraryViewState::syncDetail);
    for (auto signal : {&MediaLibraryViewModel::itemsChanged, &MediaLibraryViewModel::isLoadingChanged,
                        &MediaLibraryViewModel::hasMoreChanged, &MediaLibraryViewModel::errorMessageChanged,
                        &MediaLibraryViewModel::pagingRevisionChanged, &MediaLibraryViewModel::previewRevisionChanged})
        connect(library, signal, this, &MacMediaLibraryViewState::stateChanged);
    connect(m_detail, &MacMediaDetailViewState::retry, this, [this] {
        if (m_selected)
            m_library->requestPreview(*m_selected, true);
    });
    connect(m_detail, &MacMediaDetailViewState::openEntryRequested, this, &MacMediaLibraryViewState::openNoteFromSheet);
    // Null when no GUI application exists; activation then arrives only through a direct call of
    // `sceneBecameActive()`.
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                sceneBecameActive();
        });
    }
}

// Defaulted here because the header only forward-declares `ClockTimer`, and `unique_ptr` needs the
// complete type to delete it.
MacMediaLibraryViewState::~MacMediaLibraryViewState() = default;

MediaLibraryQuery MacMediaLibraryViewState::query() const
{
    MediaLibraryQuery query;
    if (m_projectID)
        query.projectIDs = {*m_projectID};
    // Trimmed here and not in `setSearch`, so the field keeps the spaces being typed while "cat"
    // and "cat " ask for the same thing.
    query.search = m_search.trimmed();
    return query;
}

void MacMediaLibraryViewState::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    Q_EMIT queryChanged();
    scheduleQueryLoad();
}

QString MacMediaLibraryViewState::projectID() const
{
    return m_projectID ? upperText(*m_projectID) : QString();
}

void MacMediaLibraryViewState::setProjectID(const QString &projectID)
{
    // "" or unreadable text gives no id, which means all projects.
    const std::optional<QUuid> id = parseId(projectID);
    if (m_projectID == id)
        return;
    m_projectID = id;
    Q_EMIT queryChanged();
    scheduleQueryLoad();
}

void MacMediaLibraryViewState::setAccountId(const QString &accountId)
{
    // The first id is only recorded, since `appear()` does the first load. With "A" then "B", the
    // second call has `changed` true and resets the page; a repeated "B" returns early.
    const bool changed = m_accountKnown && accountId != m_accountId;
    if (m_accountKnown && !changed)
        return;
    m_accountId = accountId;
    m_accountKnown = true;
    Q_EMIT accountIdChanged();
    if (changed)
        accountChanged();
}

bool MacMediaLibraryViewState::isFiltered() const
{
    return !m_search.trimmed().isEmpty() || m_projectID.has_value();
}

QVariantList MacMediaLibraryViewState::projectOptions() const
{
    // The empty id goes back through `setProjectID` as no filter.
    QVariantList options{QVariantMap{{QStringLiteral("id"), QString()}, {QStringLiteral("name"), tr("All projects")}}};
    if (m_collaborators.projects) {
        for (const auto &[id, name] : m_collaborators.projects())
            options.append(QVariantMap{{QStringLiteral("id"), upperText(id)}, {QStringLiteral("name"), name}});
    }
    return options;
}

QString MacMediaLibraryViewState::contentState() const
{
    // Cards win over loading and error, so a refresh or a failed page never takes the grid away.
    if (!m_library->items().isEmpty())
        return QStringLiteral("grid");
    if (m_library->isLoading())
        return QStringLiteral("loading");
    if (m_library->errorMessage())
        return QStringLiteral("error");
    return QStringLiteral("empty");
}

bool MacMediaLibraryViewState::showsErrorBelowGrid() const
{
    // `firstPageFailed()` splits the two places: a failed first page is told above the cards, any
    // other error below, never both.
    return !m_library->items().isEmpty() && m_library->errorMessage().has_value() && !m_library->firstPageFailed();
}

bool MacMediaLibraryViewState::showsErrorAboveGrid() const
{
    return !m_library->items().isEmpty() && m_library->firstPageFailed();
}

bool MacMediaLibraryViewState::showsSentinel() const
{
    // Hidden while an error stands, so scrolling does not ask for the next page again;
    // `tryAgain()` is the way on.
    return !m_library->items().isEmpty() && !m_library->errorMessage() && m_library->hasMore();
}

QString MacMediaLibraryViewState::emptyTitle() const
{
    return isFiltered() ? tr("No matching media") : tr("A home for what catches your eye");
}

QString MacMediaLibraryViewState::emptyText() const
{
    return isFiltered() ? tr("Try a different search or project.")
                        : tr("Photos and posts saved to your dodor on any device will appear here.");
}

void MacMediaLibraryViewState::appear()
{
    m_shown = true;
    // Forgets the last query, or `scheduleQueryLoad` would see it unchanged and skip the load when
    // the page is shown again.
    m_scheduledQuery.reset();
    scheduleQueryLoad();
}

void MacMediaLibraryViewState::disappear()
{
    m_shown = false;
    // `loadNow` does not check `m_shown`, so a wait still running is given up before the library
    // is reset.
    m_queryTimer.reset();
    m_scheduledQuery.reset();
    m_library->reset();
}

// The query task: one load once the query has held still for the debounce; a change restarts the wait.
void MacMediaLibraryViewState::scheduleQueryLoad()
{
    if (!m_shown)
        return;
    const MediaLibraryQuery current = query();
    // Compares with the last query scheduled, which stays set after its load. Typing "cat " after
    // "cat" therefore neither reloads nor restarts the wait, but "cats" and back to "cat" within
    // the wait schedules "cat" anew.
    if (m_scheduledQuery == current)
        return;
    m_scheduledQuery = current;
    // Assigning the new timer replaces the previous one. The query is not captured: `loadNow`
    // builds it when the wait ends.
    m_queryTimer = m_collaborators.clock->singleShot(searchDebounce, [this] { loadNow(); });
}

void MacMediaLibraryViewState::loadNow()
{
    fireAndForget(m_library->load(query()), QStringLiteral("media library load"));
}

void MacMediaLibraryViewState::refresh()
{
    loadNow();
}

void MacMediaLibraryViewState::tryAgain()
{
    fireAndForget(m_library->retry(), QStringLiteral("media library retry"));
}

void MacMediaLibraryViewState::loadMore()
{
    fireAndForget(m_library->loadMore(), QStringLiteral("media library next page"));
}

void MacMediaLibraryViewState::requestPreview(const QString &entryId)
{
    // `false` asks without forcing a refresh; the sheet's retry passes `true`.
    if (const std::optional<QUuid> id = parseId(entryId))
        m_library->requestPreview(*id, false);
}

void MacMediaLibraryViewState::clearFilters()
{
    if (m_search.isEmpty() && !m_projectID)
        return;
    // Both filters are cleared before the one signal, so listeners never see half the change and
    // one load is scheduled. A search of spaces only is emptied too, but leaves the query as it
    // was, so nothing loads.
    m_search.clear();
    m_projectID.reset();
    Q_EMIT queryChanged();
    scheduleQueryLoad();
}

void MacMediaLibraryViewState::sceneBecameActive()
{
    if (m_shown)
        loadNow();
}

void MacMediaLibraryViewState::accountChanged()
{
    m_library->reset();
    // Dropped before the sheet is told to close: a `sheetClosed()` that follows would otherwise
    // open a note of the previous account.
    m_pendingEntryID.reset();
    setSelected(std::nullopt);
    if (m_shown)
        loadNow();
}

// Returns a copy, which stays valid when the library replaces its list.
std::optional<MediaLibraryItem> MacMediaLibraryViewState::itemWithId(const QUuid &id) const
{
    for (const MediaLibraryItem &item : m_library->items()) {
        if (item.id() == id)
            return item;
    }
    return std::nullopt;
}

void MacMediaLibraryViewState::select(const QString &entryId)
{
    const std::optional<QUuid> id = parseId(entryId);
    if (!id)
        return;
    const std::optional<MediaLibraryItem> item = itemWithId(*id);
    if (!item)
        return;
    // The item and the sheet's content are set before `setSelected` emits `sheetChanged`, so the
    // sheet opens already filled. Selecting the open item again only presents it afresh.
    m_selectedItem = item;
    m_detail->present(*item, m_library->previewFailures().contains(*id));
    setSelected(id);
}

void MacMediaLibraryViewState::openNoteNow(const QString &entryId)
{
    if (const std::optional<QUuid> id = parseId(entryId))
        Q_EMIT openEntry(upperText(*id));
}

void MacMediaLibraryViewState::openNoteFromSheet()
{
    if (!m_selected)
        return;
    // Remembered first, because `setSelected` clears `m_selected` and its signal may lead straight
    // to `sheetClosed()`.
    m_pendingEntryID = m_selected;
    setSelected(std::nullopt);
}

void MacMediaLibraryViewState::sheetClosed()
{
    // Does nothing after `openNoteFromSheet`, but clears the selection when the sheet was
    // dismissed directly.
    setSelected(std::nullopt);
    // `std::exchange` empties the pending id before the signal, so a second `sheetClosed()` opens
    // nothing.
    if (const std::optional<QUuid> pending = std::exchange(m_pendingEntryID, std::nullopt))
        Q_EMIT openEntry(upperText(*pending));
}

void MacMediaLibraryViewState::setSelected(std::optional<QUuid> id)
{
    if (m_selected == id)
        return;
    m_selected = id;
    // Keeps `m_selectedItem` from outliving the selection; for a new id, `select` has already
    // stored it.
    if (!id)
        m_selectedItem.reset();
    Q_EMIT sheetChanged();
}

void MacMediaLibraryViewState::syncItems()
{
    m_cards->setItems(m_library->items());
    syncDetail();
}

// The open sheet shows the list's copy of its item, so previews that reach the list reach the sheet.
void MacMediaLibraryViewState::syncDetail()
{
    if (!m_selected || !m_selectedItem)
        return;
    // An item that left the list, say after a new search, keeps showing as the copy taken when it
    // was selected.
    const MediaLibraryItem item = itemWithId(*m_selected).value_or(*m_selectedItem);
    m_detail->update(item, m_library->previewFailures().contains(*m_selected));
}

} // namespace quorvel
