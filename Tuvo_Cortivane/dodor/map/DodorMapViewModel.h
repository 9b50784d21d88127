#pragma once

#include "boards/EntryCard.h"
#include "boards/HomeBoard.h"
#include "boards/ProjectBoard.h"
#include "boards/ThemeAreaBoard.h"
#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorEntryLink.h"
#include "dodormap/DodorMapExploration.h"
#include "dodormap/DodorMapExplorationRequest.h"
#include "dodormap/DodorMapGraph.h"
#include "dodormap/DodorMapInputs.h"
#include "dodormap/DodorMapNetwork.h"
#include "dodormap/DodorMapRecordsRequest.h"
#include "dodormap/DodorMapRelatedEdges.h"
#include "dodormap/DodorMapSummary.h"
#include "dodormap/DodorMapSummaryIndex.h"
#include "dodormap/EntryLinkIndex.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QClipboard;

namespace quorvel {

class BoardService;
class Clock;
class DodorMapService;
class NotificationCenter;
class SupabaseService;
struct JournalEntry;

// The dodor map screen's model: loads the signed-in user's boards and links, keeps the whole-dodor
// network and the overview graph, the centre with its trail and exploration, the search, the selection
// and the note actions. UI thread only. Every load takes a generation; a late result of an older load,
// or of another account, writes nothing.
// Services come injected (`Services::shared()` in the app, fakes in tests); a `QPointer` is re-checked after every
// `co_await`, and a change of signed-in user empties the model and drops the former account's replies.
// The exploration is asked for once, when the outermost of nested operations ends (a centring that asks the host to
// focus, which rebuilds and centres again, makes one); the newest request wins, a clearing or reset drops a running
// one, and the former exploration stays until the new one lands, its missing cards asked for then.
// The record graph, canvas positions and summary are made once per change of their data (revisions, not
// comparisons). The network is laid out only when its boards, links, home board or filter changed, and is swapped
// in with its records, engine state, exclusive boards and summary unless newer data came meanwhile; cards that
// arrive meanwhile leave the record graph to the next read. A former network, record graph, exploration or link
// list dies on a worker; a rebuild while one runs asks no second one. Nodes are found through an id index per list
// (`DodorMapCentre.cpp` and `DodorMapCards.cpp` are built optimised in every build). Copy puts Markdown on the
// clipboard. The map screen owns one per screen.
// Split by concern: DodorMapLoading.cpp, DodorMapCentre.cpp, DodorMapCards.cpp, DodorMapSearch.cpp,
// DodorMapNoteActions.cpp.
class DodorMapViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quorvel::DodorMapGraph graph READ graph NOTIFY graphChanged)
    Q_PROPERTY(quorvel::DodorMapNetwork network READ network NOTIFY networkChanged)
    Q_PROPERTY(bool isLoadingNetwork READ isLoadingNetwork NOTIFY loadStateChanged)
    Q_PROPERTY(bool networkFailed READ networkFailed NOTIFY loadStateChanged)
    Q_PROPERTY(bool hasLoadedHome READ hasLoadedHome NOTIFY loadStateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadStateChanged)
    Q_PROPERTY(QString homeError READ homeErrorText NOTIFY loadStateChanged)
    Q_PROPERTY(bool linksFailed READ linksFailed NOTIFY loadStateChanged)
    Q_PROPERTY(QString selectedNodeId READ selectedNodeIdText NOTIFY selectionChanged)
    Q_PROPERTY(QString focusedProjectId READ focusedProjectIdText NOTIFY focusChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchStateChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY searchStateChanged)
    Q_PROPERTY(quorvel::DocumentFilter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QStringList selectedDocumentIds READ selectedDocumentIdList NOTIFY selectionChanged)
    Q_PROPERTY(QString centerId READ centerIdText NOTIFY centreChanged)
    Q_PROPERTY(QVariantList trail READ trailRows NOTIFY centreChanged)
    Q_PROPERTY(QVariant constellation READ constellationValue NOTIFY explorationChanged)
    Q_PROPERTY(QVariant exploration READ explorationValue NOTIFY explorationChanged)
    Q_PROPERTY(int mapPage READ mapPageInt WRITE setMapPage NOTIFY centreChanged)
    Q_PROPERTY(bool includeOtherProjects READ includeOtherProjects WRITE setIncludeOtherProjects NOTIFY centreChanged)
    Q_PROPERTY(bool hydrationFailed READ hydrationFailed NOTIFY hydrationChanged)
    Q_PROPERTY(QString statusMessage READ statusMessageText WRITE setStatusMessageText NOTIFY statusMessageChanged)

public:
    // One centre the user passed through, with the label it had then.
    struct TrailStop
    {
        QString id;
        QString label;

        friend bool operator==(const TrailStop &, const TrailStop &) = default;
    };

    // What the model asks of the rest of the app; tests hand in fakes.
    struct Services
    {
        std::function<std::optional<QUuid>()> currentUserId;
        std::function<QCoro::Task<HomeBoard>(QUuid, bool)> homeBoard;
        std::function<QCoro::Task<ThemeAreaBoard>(QUuid, bool)> themeAreas;
        // No project id: the notes without a project.
        std::function<QCoro::Task<ProjectBoard>(std::optional<QUuid>, QUuid, bool)> projectBoard;
        std::function<QCoro::Task<QList<ProjectLink>>(bool)> projectLinks;
        std::function<QCoro::Task<QList<DodorEntryLink>>(bool)> dodorLinks;
        std::function<QCoro::Task<QList<EntryCard>>(QStringList)> entryCards;
        std::function<QCoro::Task<QList<JournalEntry>>(QString, int)> searchNotes;
        // The signed-in user's notes with these ids.
        std::function<QCoro::Task<QList<JournalEntry>>(QList<QUuid>)> fetchEntries;
        // Lays the whole-dodor network out from copies of its data; the app's runs on a worker thread. None:
        // laid out on the calling thread.
        std::function<QCoro::Task<DodorMapNetwork>(HomeBoard, QHash<QString, ProjectBoard>, QList<DodorEntryLink>,
                                                   DocumentFilter, QDateTime)>
            layOutNetwork;
        // Builds the exploration around a centre from copies of its inputs; the app's runs on a worker
        // thread. None: built on the calling thread.
        std::function<QCoro::Task<std::optional<DodorMapExploration>>(DodorMapExplorationRequest)> makeExploration;
        // Makes a laid-out network's record graph, positions and summary from copies, before it is swapped
        // in; the app's runs on a worker thread. None: made on the calling thread when first read.
        std::function<QCoro::Task<DodorMapRecords>(DodorMapRecordsRequest)> makeRecords;
        // Indexes the note links (with the project bridges); the app's runs on a worker thread. None: on the
        // calling thread.
        std::function<QCoro::Task<std::pair<EntryLinkIndex, QList<ProjectBridge>>>(QList<DodorEntryLink>)> indexLinks;
        // The home board an account loaded last, beyond this map, and keeping a newly loaded one there;
        // none: nothing is kept.
        std::function<std::optional<HomeBoard>(QUuid)> keptHome;
        std::function<void(QUuid, const HomeBoard &)> keepHome;
        Clock *clock = nullptr;
        NotificationCenter *notifications = nullptr;
        // None: the application's clipboard.
        QClipboard *clipboard = nullptr;

        // The app's makeExploration: the request built on the global thread pool.
        static QCoro::Task<std::optional<DodorMapExploration>> exploreOnWorker(DodorMapExplorationRequest request);
        // The app's makeRecords: the request built on the global thread pool.
        static QCoro::Task<DodorMapRecords> recordsOnWorker(DodorMapRecordsRequest request);
        // The app's indexLinks: the index built on the global thread pool.
        static QCoro::Task<std::pair<EntryLinkIndex, QList<ProjectBridge>>> indexLinksOnWorker(QList<DodorEntryLink> links);
        // Over the process-wide gateway, board, link and search services.
        static Services shared();
        // Over the given gateway, boards and links (a page's own); search stays the process's.
        static Services over(SupabaseService &gateway, BoardService &boards, DodorMapService &links);
    };

    static constexpr qsizetype trailCap = 5;
    static constexpr int searchLimit = 30;
    static constexpr std::chrono::milliseconds searchDebounce{300};
    static inline const QString homeFailedText =
        QStringLiteral("Couldn't load your dodor. Check your connection and try again.");
    static inline const QString copyFailedText = QStringLiteral("Couldn't copy those notes.");
    static inline const QString copyEmptyText = QStringLiteral("Couldn't load those notes to copy.");

    explicit DodorMapViewModel(Services services, QObject *parent = nullptr);
    ~DodorMapViewModel() override;
    // Over the shared services, emptied whenever the signed-in user changes.
    static DodorMapViewModel *createShared(QObject *parent = nullptr);
    // Over the given services, emptied whenever the gateway's signed-in user changes.
    static DodorMapViewModel *createOver(SupabaseService &gateway, BoardService &boards, DodorMapService &links,
                                         QObject *parent = nullptr);
    // The same, with the home board kept through `keptHome` and `keepHome` (Services).
    static DodorMapViewModel *createOver(SupabaseService &gateway, BoardService &boards, DodorMapService &links,
                                         std::function<std::optional<HomeBoard>(QUuid)> keptHome,
                                         std::function<void(QUuid, const HomeBoard &)> keepHome,
                                         QObject *parent = nullptr);

    // ---- published state ----
    const DodorMapGraph &graph() const { return m_graph; }
    const DodorMapNetwork &network() const { return m_network; }
    bool isLoadingNetwork() const { return m_isLoadingNetwork; }
    bool networkFailed() const { return m_networkFailed; }
    bool hasLoadedHome() const { return m_hasLoadedHome; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &homeError() const { return m_homeError; }
    QString homeErrorText() const { return m_homeError.value_or(QString()); }
    bool linksFailed() const { return m_linksFailed; }
    const std::optional<QString> &selectedNodeId() const { return m_selectedNodeId; }
    QString selectedNodeIdText() const { return m_selectedNodeId.value_or(QString()); }
    void setSelectedNodeId(std::optional<QString> id);
    const std::optional<QString> &focusedProjectId() const { return m_focusedProjectId; }
    QString focusedProjectIdText() const { return m_focusedProjectId.value_or(QString()); }
    const QString &searchQuery() const { return m_searchQuery; }
    // Stores the text only; the screen then calls searchQueryChanged().
    void setSearchQuery(const QString &query);
    bool isSearching() const { return m_isSearching; }
    const DocumentFilter &filter() const { return m_filter; }
    // Rebuilds the graph only when the filter differs from the current one.
    void setFilter(const DocumentFilter &filter);
    const QSet<QString> &selectedDocumentIds() const { return m_selectedDocumentIds; }
    QStringList selectedDocumentIdList() const;
    // The screen adds several at once, then calls syncSelectedNode().
    void setSelectedDocumentIds(QSet<QString> ids);
    const std::optional<QString> &centerId() const { return m_centerId; }
    QString centerIdText() const { return m_centerId.value_or(QString()); }
    const QList<TrailStop> &trail() const { return m_trail; }
    // id, label per stop.
    QVariantList trailRows() const;
    const std::optional<Constellation> &constellation() const { return m_constellation; }
    QVariant constellationValue() const;
    const std::optional<DodorMapExploration> &exploration() const { return m_exploration; }
    // A worker builds the exploration for the current centre; until it lands, the former one (or none) stays.
    // Set with the change that asked for it (announced by explorationChanged when there was no exploration),
    // cleared with the explorationChanged that swaps the answer in.
    bool isBuildingExploration() const { return m_explorationInFlight; }
    QVariant explorationValue() const;
    qsizetype mapPage() const { return m_mapPage; }
    int mapPageInt() const { return int(m_mapPage); }
    void setMapPage(int page);
    bool includeOtherProjects() const { return m_includeOtherProjects; }
    void setIncludeOtherProjects(bool include);
    bool hydrationFailed() const { return m_hydrationFailed; }
    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    QString statusMessageText() const { return m_statusMessage.value_or(QString()); }
    // The screen clears the message with an empty text.
    void setStatusMessageText(const QString &text);

    // ---- plain state ----
    const QHash<QString, ProjectBoard> &networkBoards() const { return m_networkBoards; }
    const QList<DodorEntryLink> &allDodorLinks() const { return m_allDodorLinks; }
    const QHash<QString, EntryCard> &entryCards() const { return m_entryCards; }
    const QSet<QString> &hydrationAttempted() const { return m_hydrationAttempted; }
    const std::optional<HomeBoard> &home() const { return m_home; }
    const QList<SearchHitDocument> &searchHits() const { return m_searchHits; }
    const QList<ProjectBridge> &bridges() const { return m_bridges; }
    bool dodorLinksLoaded() const { return m_dodorLinksLoaded; }
    quint64 loadGeneration() const { return m_loadGeneration; }
    qsizetype mapPageCapacity() const { return m_mapPageCapacity; }
    // The screen sets 4, 6 or 10 with its width; the page goes back to the first.
    void setMapPageCapacity(qsizetype capacity);

    std::function<void(std::optional<QString>)> onFocusRequest;
    std::function<void(QString)> onOpenDocument;

    // ---- loading ----
    // Home board first, then theme areas, both link lists and the project boards (three at a time) at once.
    QCoro::Task<> load(bool force);
    Q_INVOKABLE void startLoad(bool force);
    void rebuildGraph();
    // The model as made, for another account (or none); a load still running for the previous one writes nothing.
    void signedInUserChanged(std::optional<QUuid> userId);

    // ---- centre, trail and exploration ----
    std::optional<DodorMapNode> node(const QString &id) const;
    std::optional<QString> owningProjectKey(const QString &id) const;
    static std::optional<ProjectBoard> matchingBoard(const ProjectBoard &board, const std::optional<QString> &projectKey);
    bool canCenter(const QString &id) const;
    Q_INVOKABLE void centerOn(const QString &id, bool focus);
    void pushTrail(const QString &id, const QString &label);
    Q_INVOKABLE void returnToTrailStop(const QString &id);
    Q_INVOKABLE void clearCenter();
    void focusProject(std::optional<QString> projectId, std::optional<ProjectBoard> board);
    void rebuildExploration();

    // ---- cards, positions and summary ----
    void hydrateMissingCards();
    // Forgets which cards were asked for, then asks again for the missing ones.
    Q_INVOKABLE void retryHydration();
    // Made once per change of the records they are made of (network, graph, cards, filter, links) and
    // kept until the next: bindings read them on every model signal.
    const QHash<QString, QPointF> &canvasPositions() const;
    const DodorMapSummary &summary() const;
    const DodorMapGraph &recordGraph() const;
    // The canvas engine's state of the record graph, when a worker made it with the graph; else none.
    std::shared_ptr<const DodorMapEngineGraph> recordEngineGraph() const;
    // Counts the changes of what the record graph is made of.
    quint64 recordRevision() const { return m_recordRevision; }
    // Counts the networks laid out.
    quint64 networkRevision() const { return m_networkRevision; }
    // Counts the explorations made or dropped.
    quint64 explorationRevision() const { return m_explorationBuilds; }
    static DodorMapNode recordNode(const EntryCard &card, const DodorMapGraph &network);
    Q_INVOKABLE void clearSelection();

    // ---- search, selection and note actions ----
    Q_INVOKABLE void searchQueryChanged();
    bool isSearchActive() const;
    QList<DodorMapNode> searchResults() const;
    bool isDodorEmpty() const;
    static SearchHitDocument searchHit(const JournalEntry &entry);
    std::optional<DodorMapNode> documentNode(const QString &id) const;
    QList<DodorMapNode> selectedDocuments() const;
    Q_INVOKABLE void toggleDocument(const QString &id);
    Q_INVOKABLE void syncSelectedNode();
    Q_INVOKABLE void open(const QString &id);
    Q_INVOKABLE void openDocument(const QString &id);
    QCoro::Task<> copySelectedNotes();
    Q_INVOKABLE void startCopySelectedNotes();
    Q_INVOKABLE void askAboutSelection();

Q_SIGNALS:
    void graphChanged();
    void networkChanged();
    void loadStateChanged();
    void selectionChanged();
    void focusChanged();
    void searchStateChanged();
    void filterChanged();
    void centreChanged();
    void explorationChanged();
    void hydrationChanged();
    void statusMessageChanged();

private:
    using FinishedBoards = QList<std::pair<QString, std::optional<ProjectBoard>>>;

    QCoro::Task<> loadThemeAreas(QUuid userId, bool force, quint64 generation);
    QCoro::Task<> loadProjectLinks(bool force, quint64 generation);
    QCoro::Task<> loadDodorLinks(bool force, quint64 generation);
    QCoro::Task<> loadNetwork(QUuid userId, bool force, quint64 generation);
    QCoro::Task<> fetchCards(QStringList ids, quint64 userEpoch);
    QCoro::Task<> runSearch(QString query, std::shared_ptr<bool> cancelled);
    void applyDodorLinks(QList<DodorEntryLink> links, EntryLinkIndex index, QList<ProjectBridge> bridges);
    // After boards or links arrived: the network laid out (through layOutNetwork), then the graph.
    QCoro::Task<> layOutNetworkAndRebuild();
    DodorMapRecordsRequest recordsRequest(const DodorMapNetwork &network) const;
    static QList<DodorMapNode> searchHitNodes(const DodorMapGraph &graph);
    void pruneSelection();
    void resetToEmpty();
    QDateTime now() const;
    void announceAll();
    // The network, graph or cards changed: the record graph, positions and summary are made again when read.
    void recordsChanged();
    const QHash<QString, ProjectBoard> &exclusiveBoards() const;
    void buildExploration();
    DodorMapExplorationRequest explorationRequest(const QString &centreId, const std::optional<DodorMapNode> &centre,
                                                  std::optional<ProjectBoard> board) const;
    // Newest wins: the answer lands only while no later build, clearing or reset came since.
    QCoro::Task<> awaitExploration(DodorMapExplorationRequest request, quint64 ticket);
    void applyExploration(std::optional<DodorMapExploration> built);
    // Ends the exploration (a running build's answer included) without a centre change.
    void dropExploration();
    void hydrateNow();
    // Where each id first appears in a list of nodes, made on the first look-up after the list changed.
    struct NodeIndex
    {
        quint64 revision = ~quint64(0);
        QHash<QString, qsizetype> first;
    };
    bool holds(const QList<DodorMapNode> &nodes, NodeIndex &index, quint64 revision, const QString &id) const;
    std::optional<DodorMapNode> lookUp(const QList<DodorMapNode> &nodes, NodeIndex &index, quint64 revision,
                                       const QString &id) const;
    bool networkHolds(const QString &id) const;
    bool graphHolds(const QString &id) const;
    // Held by each operation that may rebuild the exploration; the outermost one's end builds it.
    struct Operation
    {
        explicit Operation(DodorMapViewModel &model);
        ~Operation();
        Operation(const Operation &) = delete;
        Operation &operator=(const Operation &) = delete;
        DodorMapViewModel &model;
    };

    Services m_services;

    DodorMapGraph m_graph;
    DodorMapRelatedEdgesMemo m_relatedEdges;
    DodorMapNetwork m_network;
    bool m_isLoadingNetwork = false;
    bool m_networkFailed = false;
    bool m_hasLoadedHome = false;
    bool m_isLoading = false;
    std::optional<QString> m_homeError;
    bool m_linksFailed = false;
    std::optional<QString> m_selectedNodeId;
    std::optional<QString> m_focusedProjectId;
    QString m_searchQuery;
    bool m_isSearching = false;
    DocumentFilter m_filter;
    QSet<QString> m_selectedDocumentIds;
    std::optional<QString> m_centerId;
    QList<TrailStop> m_trail;
    std::optional<Constellation> m_constellation;
    std::optional<DodorMapExploration> m_exploration;
    qsizetype m_mapPage = 0;
    bool m_includeOtherProjects = false;
    bool m_hydrationFailed = false;
    std::optional<QString> m_statusMessage;

    QHash<QString, ProjectBoard> m_networkBoards;
    QList<DodorEntryLink> m_allDodorLinks;
    qsizetype m_mapPageCapacity = 10;
    bool m_dodorLinksLoaded = false;
    EntryLinkIndex m_linkIndex;
    QList<ProjectBridge> m_bridges;
    QHash<QString, EntryCard> m_entryCards;
    QSet<QString> m_hydrationAttempted;
    std::optional<HomeBoard> m_home;
    std::optional<ThemeAreaBoard> m_areas;
    std::optional<QList<ProjectLink>> m_links;
    std::optional<ProjectBoard> m_focusedBoard;
    QList<SearchHitDocument> m_searchHits;
    // Set to cancel the running search.
    std::shared_ptr<bool> m_searchCancelled;
    quint64 m_loadGeneration = 0;
    // The account the model's data belongs to, and a count of account changes for card and copy replies.
    std::optional<QUuid> m_dataUser;
    quint64 m_userEpoch = 0;

    // Counts the changes of the home board, the network's boards, the note links and the filter; the
    // network is laid out again, and its exclusive boards made again, only when it moved on.
    quint64 m_networkInputs = 1;
    quint64 m_networkLaidOutFor = 0;
    // The inputs the last worker layout was asked for: a rebuild meanwhile asks no second one.
    quint64 m_networkLayoutAskedFor = 0;
    // A worker's layout was swapped in; the next graph rebuild announces it.
    bool m_networkSwappedIn = false;
    // Counts the layouts, for the summary.
    quint64 m_networkRevision = 0;
    mutable quint64 m_exclusiveBoardsFor = 0;
    mutable QHash<QString, ProjectBoard> m_exclusiveBoards;
    // The graph's nodes the network lacks, gathered with each graph for the exploration's context.
    QList<DodorMapNode> m_graphOnlyNodes;
    // Model operations nest (a centring asks the host to focus, which rebuilds and centres again): the
    // exploration and the card fetch it asks for run once, when the outermost operation ends.
    int m_operationDepth = 0;
    bool m_explorationPending = false;
    bool m_hydrationPending = false;
    quint64 m_explorationBuilds = 0;
    // Counts the explorations asked for; a worker's answer for an older one is dropped.
    quint64 m_explorationTicket = 0;
    bool m_explorationInFlight = false;
    quint64 m_graphRevision = 0;
    mutable NodeIndex m_networkIndex;
    mutable NodeIndex m_graphIndex;
    quint64 m_recordRevision = 1;
    struct RecordCache
    {
        quint64 revision = 0;
        DodorMapGraph graph;
        std::optional<QHash<QString, QPointF>> positions;
        std::shared_ptr<const DodorMapEngineGraph> engine;
    };
    struct SummaryCache
    {
        quint64 networkRevision = 0;
        // Only a record centre the network lacks counts its edges in the record graph.
        quint64 recordRevision = 0;
        quint64 explorationBuild = 0;
        std::optional<QString> centerId;
        DodorMapSummary summary;
    };
    mutable RecordCache m_recordCache;
    // A worker's records, taken by the first read that finds them current: made of this network and these
    // cards, with these search hits (the summary for this centre).
    struct PreparedRecords
    {
        quint64 networkRevision = 0;
        quint64 cardsRevision = 0;
        std::optional<QString> centerId;
        QList<DodorMapNode> searchHits;
        DodorMapRecords records;
    };
    mutable std::optional<PreparedRecords> m_preparedRecords;
    // Counts the changes of the fetched cards.
    quint64 m_cardsRevision = 0;
    mutable std::optional<SummaryCache> m_summaryCache;
    // The network's summary index (what each centre's summary reads), of this network revision.
    mutable std::shared_ptr<const DodorMapSummaryIndex> m_summaryIndex;
    mutable quint64 m_summaryIndexRevision = 0;
    const DodorMapSummaryIndex &summaryIndex() const;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::DodorMapExploration)
Q_DECLARE_METATYPE(quorvel::Constellation)
