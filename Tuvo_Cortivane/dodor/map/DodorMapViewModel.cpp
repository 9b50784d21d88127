/*
 * Wires the map model to its services, hands heavy builds to worker threads and keeps the simpler
 * setters and the account reset. Services::over turns the gateway, boards and links into
 * callables; createOver builds a model on them and connects the gateway's user signal to
 * signedInUserChanged. A new account leads to resetToEmpty, which moves the generation and epoch
 * counters on, empties the data and announces it. Worker builds own their inputs, so they do not
 * read the model while they run. Setters that affect the exploration hold an Operation, which puts
 * the rebuild off until the outermost one ends.
 */
#include "DodorMapViewModel.h"

#include "boards/BoardService.h"
#include "dodormap/DodorMapService.h"
#include "gateway/SupabaseService.h"
#include "semantic/EntrySearchService.h"
#include "notes/JournalEntry.h"
#include "notes/NoteRowGateway.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"
#include "support/OffThread.h"
#include "support/TextRules.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QVariantMap>
#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace quorvel {

namespace {

// Keeps the row gateway alive until its fetch ends, even when the model that asked is gone by then.
QCoro::Task<QList<JournalEntry>> fetchEntriesKeepingGateway(std::shared_ptr<NoteRowGateway> rows, QList<QUuid> ids)
{
    // The by-value pointer lives in this coroutine's frame until the fetch returns; handing the
    // inner task straight back would release it at once.
    co_return co_await rows->fetchEntries(std::move(ids));
}

// Touches no model: the worker reads only the copies it was handed.
QCoro::Task<DodorMapNetwork> layOutOnWorker(HomeBoard home, QHash<QString, ProjectBoard> boards,
                                            QList<DodorEntryLink> links, DocumentFilter filter, QDateTime at)
{
    // The time comes in as a value, so the layout uses the moment the caller chose, not the one at
    // which a worker gets to it.
    co_return co_await resultInALaterTurn(
        QtConcurrent::run([home = std::move(home), boards = std::move(boards), links = std::move(links), filter, at] {
            return DodorMapNetwork::layout(home, boards, links, filter, at);
        }));
}

} // namespace

// Static and given the request by value, so the build neither needs nor extends the model's life.
QCoro::Task<std::optional<DodorMapExploration>>
DodorMapViewModel::Services::exploreOnWorker(DodorMapExplorationRequest request)
{
    // Named: GCC destroys a capturing lambda inside a co_await expression twice.
    QCoro::Task<std::optional<DodorMapExploration>> building =
        runOffThread([request = std::move(request)] { return request.build(); });
    co_return co_await std::move(building);
}

QCoro::Task<DodorMapRecords> DodorMapViewModel::Services::recordsOnWorker(DodorMapRecordsRequest request)
{
    // Named: GCC destroys a capturing lambda inside a co_await expression twice.
    QCoro::Task<DodorMapRecords> building = runOffThread([request = std::move(request)] { return request.build(); });
    co_return co_await std::move(building);
}

QCoro::Task<std::pair<EntryLinkIndex, QList<ProjectBridge>>>
DodorMapViewModel::Services::indexLinksOnWorker(QList<DodorEntryLink> links)
{
    // The task is named here for the same reason as in the two functions above.
    QCoro::Task<std::pair<EntryLinkIndex, QList<ProjectBridge>>> indexing = runOffThread([links = std::move(links)] {
        EntryLinkIndex index = EntryLinkIndex::build(links);
        // Derived from the index while it is still whole; the return below moves it into the pair.
        QList<ProjectBridge> bridges = index.projectBridges();
        return std::pair(std::move(index), std::move(bridges));
    });
    co_return co_await std::move(indexing);
}

DodorMapViewModel::Services DodorMapViewModel::Services::shared()
{
    return over(SupabaseService::shared(), BoardService::shared(), DodorMapService::shared());
}

// The callables capture the gateway, boards and links by reference, so those three must outlive
// each copy of the result. The kept-home functions and the clipboard stay unset, which their
// declarations define as nothing kept and the application's clipboard.
DodorMapViewModel::Services DodorMapViewModel::Services::over(SupabaseService &gateway, BoardService &boards,
                                                              DodorMapService &links)
{
    Services services;
    services.currentUserId = [&gateway] { return gateway.currentUserId(); };
    services.homeBoard = [&boards](QUuid user, bool force) { return boards.homeBoard(user, force); };
    services.themeAreas = [&boards](QUuid user, bool force) { return boards.themeAreas(user, force); };
    services.projectBoard = [&boards](std::optional<QUuid> project, QUuid user, bool force) {
        return boards.projectBoard(project, user, force);
    };
    services.projectLinks = [&links](bool force) { return links.projectLinks(force); };
    services.dodorLinks = [&links](bool force) { return links.dodorLinks(force); };
    services.entryCards = [&links](QStringList ids) { return links.entryCards(std::move(ids)); };
    services.searchNotes = [](QString query, int limit) {
        return EntrySearchService::shared().search(std::move(query), limit);
    };
    // Copies of the callable share this one row gateway, and each running fetch holds it as well.
    auto rows = std::make_shared<NoteRowGateway>(gateway);
    services.fetchEntries = [rows](QList<QUuid> ids) { return fetchEntriesKeepingGateway(rows, std::move(ids)); };
    services.layOutNetwork = [](HomeBoard home, QHash<QString, ProjectBoard> boards, QList<DodorEntryLink> links,
                                DocumentFilter filter, QDateTime at) {
        return layOutOnWorker(std::move(home), std::move(boards), std::move(links), std::move(filter), std::move(at));
    };
    services.makeExploration = &Services::exploreOnWorker;
    services.makeRecords = &Services::recordsOnWorker;
    services.indexLinks = &Services::indexLinksOnWorker;
    services.clock = &Clock::system();
    services.notifications = &NotificationCenter::shared();
    return services;
}

DodorMapViewModel::DodorMapViewModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

DodorMapViewModel::~DodorMapViewModel()
{
    // The running search holds the same flag through its own shared pointer, so it can still read
    // it after the model is gone.
    if (m_searchCancelled)
        *m_searchCancelled = true;
}

DodorMapViewModel *DodorMapViewModel::createShared(QObject *parent)
{
    return createOver(SupabaseService::shared(), BoardService::shared(), DodorMapService::shared(), parent);
}

DodorMapViewModel *DodorMapViewModel::createOver(SupabaseService &gateway, BoardService &boards, DodorMapService &links,
                                                 QObject *parent)
{
    // The two nulls become empty functions, so no home board is kept beyond the map.
    return createOver(gateway, boards, links, nullptr, nullptr, parent);
}

DodorMapViewModel *DodorMapViewModel::createOver(SupabaseService &gateway, BoardService &boards, DodorMapService &links,
                                                 std::function<std::optional<HomeBoard>(QUuid)> keptHome,
                                                 std::function<void(QUuid, const HomeBoard &)> keepHome,
                                                 QObject *parent)
{
    Services services = Services::over(gateway, boards, links);
    services.keptHome = std::move(keptHome);
    services.keepHome = std::move(keepHome);
    auto *model = new DodorMapViewModel(std::move(services), parent);
    // The model is the receiver, so Qt drops the connection when either side is destroyed. Without
    // a parent, the caller owns the returned model.
    connect(&gateway, &SupabaseService::currentUserIdChanged, model, &DodorMapViewModel::signedInUserChanged);
    return model;
}

QDateTime DodorMapViewModel::now() const
{
    // A model made without a clock falls back to the system's time in UTC.
    return m_services.clock ? m_services.clock->now() : QDateTime::currentDateTimeUtc();
}

void DodorMapViewModel::setSelectedNodeId(std::optional<QString> id)
{
    m_selectedNodeId = std::move(id);
    Q_EMIT selectionChanged();
}

void DodorMapViewModel::setSearchQuery(const QString &query)
{
    m_searchQuery = query;
    Q_EMIT searchStateChanged();
}

QStringList DodorMapViewModel::selectedDocumentIdList() const
{
    QStringList ids(m_selectedDocumentIds.begin(), m_selectedDocumentIds.end());
    // A QSet has no dependable order; sorting gives the same list for the same selection, however
    // it was built up.
    std::sort(ids.begin(), ids.end(), [](const QString &a, const QString &b) { return compareCanonical(a, b) < 0; });
    return ids;
}

void DodorMapViewModel::setSelectedDocumentIds(QSet<QString> ids)
{
    m_selectedDocumentIds = std::move(ids);
    Q_EMIT selectionChanged();
}

QVariantList DodorMapViewModel::trailRows() const
{
    QVariantList rows;
    for (const TrailStop &stop : m_trail)
        rows.append(QVariantMap{{QStringLiteral("id"), stop.id}, {QStringLiteral("label"), stop.label}});
    return rows;
}

QVariant DodorMapViewModel::constellationValue() const
{
    // Without a constellation the QVariant is invalid, which QML reads as undefined.
    return m_constellation ? QVariant::fromValue(*m_constellation) : QVariant();
}

QVariant DodorMapViewModel::explorationValue() const
{
    return m_exploration ? QVariant::fromValue(*m_exploration) : QVariant();
}

void DodorMapViewModel::setMapPage(int page)
{
    // A negative page becomes 0, so -3 shows the first page. There is no upper limit here.
    m_mapPage = std::max(0, page);
    Q_EMIT centreChanged();
}

void DodorMapViewModel::setIncludeOtherProjects(bool include)
{
    // Declared first so that it is destroyed last: the rebuild and the card fetch asked for below
    // run once, after the flag and page are set. Inside another operation they wait for that one's
    // end.
    const Operation operation(*this);
    m_includeOtherProjects = include;
    m_mapPage = 0;
    Q_EMIT centreChanged();
    rebuildExploration();
    hydrateMissingCards();
}

void DodorMapViewModel::setMapPageCapacity(qsizetype capacity)
{
    const Operation operation(*this);
    m_mapPageCapacity = capacity;
    // A page number only makes sense for one capacity: 10 records at 4 a page fill pages 0 to 2,
    // but at 10 a page only page 0 exists.
    m_mapPage = 0;
    Q_EMIT centreChanged();
    rebuildExploration();
}

void DodorMapViewModel::setStatusMessageText(const QString &text)
{
    // An empty text is stored as no message, and statusMessageText turns that back into an empty
    // string.
    m_statusMessage = text.isEmpty() ? std::nullopt : std::optional(text);
    Q_EMIT statusMessageChanged();
}

void DodorMapViewModel::signedInUserChanged(std::optional<QUuid> userId)
{
    // A repeated signal for the same account must not empty a loaded map. Two absent users are
    // equal too, so signing out twice resets once.
    if (userId == m_dataUser)
        return;
    // Stored before the reset, whose signals may run slots that already ask about the new account.
    m_dataUser = userId;
    resetToEmpty();
}

// The counters move first, the data is emptied next and the signals come last, so a slot reading
// several properties finds them all cleared. The page capacity stays, since it follows the
// screen's width and not the account.
void DodorMapViewModel::resetToEmpty()
{
    // Loads, card fetches and copies started for the previous account see they are stale.
    ++m_loadGeneration;
    ++m_userEpoch;
    // The flag is set before the pointer is dropped: dropping it alone would only end the model's
    // hold and leave the search uncancelled.
    if (m_searchCancelled)
        *m_searchCancelled = true;
    m_searchCancelled.reset();

    m_graph = DodorMapGraph();
    m_network = DodorMapNetwork();
    // The inputs count marks any layout made or asked for earlier as out of date; the revision
    // does the same for the summary and id index made from the old network.
    ++m_networkInputs;
    ++m_networkRevision;
    m_networkSwappedIn = false;
    m_graphOnlyNodes.clear();
    // The graph's id index is kept per revision, so without this step it could still point into
    // the old node list.
    ++m_graphRevision;
    m_isLoadingNetwork = false;
    m_networkFailed = false;
    m_hasLoadedHome = false;
    m_isLoading = false;
    m_homeError.reset();
    m_linksFailed = false;
    m_selectedNodeId.reset();
    m_focusedProjectId.reset();
    m_searchQuery.clear();
    m_isSearching = false;
    m_filter = DocumentFilter();
    m_selectedDocumentIds.clear();
    m_centerId.reset();
    m_trail.clear();
    dropExploration();
    m_mapPage = 0;
    m_includeOtherProjects = false;
    m_hydrationFailed = false;
    m_statusMessage.reset();

    m_networkBoards.clear();
    m_allDodorLinks.clear();
    m_dodorLinksLoaded = false;
    m_linkIndex = EntryLinkIndex();
    m_bridges.clear();
    m_entryCards.clear();
    // Prepared records carry the cards revision they were made with, so records made from the old
    // cards no longer match.
    ++m_cardsRevision;
    m_hydrationAttempted.clear();
    m_home.reset();
    m_areas.reset();
    m_links.reset();
    m_focusedBoard.reset();
    m_searchHits.clear();
    m_preparedRecords.reset();
    recordsChanged();
    announceAll();
}

// Emits every change signal, whatever really changed, because a reset touches the data behind all
// of them. A new property with its own signal needs a line here, or its bindings keep the former
// account's value.
void DodorMapViewModel::announceAll()
{
    Q_EMIT graphChanged();
    Q_EMIT networkChanged();
    Q_EMIT loadStateChanged();
    Q_EMIT selectionChanged();
    Q_EMIT focusChanged();
    Q_EMIT searchStateChanged();
    Q_EMIT filterChanged();
    Q_EMIT centreChanged();
    Q_EMIT explorationChanged();
    Q_EMIT hydrationChanged();
    Q_EMIT statusMessageChanged();
}

} // namespace quorvel
