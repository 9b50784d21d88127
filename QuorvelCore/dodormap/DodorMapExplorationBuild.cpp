/*
 * Builds one page of the map around a centre record. A catalog by id is layered from the graph,
 * then the cards, then the opened board; links become one edge per pair of notes, and the centre's
 * kind decides which records and edges belong around it. The ordered result is cut to a page for
 * the constellation, while the exploration keeps all of it. Hash order is arbitrary, so lists
 * taken from hashes are sorted or walked in a fixed order to give equal inputs equal results.
 */
#include "dodormap/DodorMapExploration.h"

#include "dodormap/CanonicalSort.h"
#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorMapUniqueness.h"
#include "dodormap/EntryLinkIndex.h"
#include "support/TextRules.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel {

namespace {

using Catalog = DodorMapExploration::Catalog;
using PairEdges = DodorMapExploration::PairEdges;

constexpr double kNoteRadius = 10.0;
constexpr double kRingRadius = 300.0;

DodorMapNode noteNode(QString id, QString parent, const QString &title)
{
    DodorMapNode node;
    node.id = std::move(id);
    node.kind = DodorMapNode::Kind::document(std::move(parent));
    node.label = title.isEmpty() ? QStringLiteral("Untitled record") : title;
    node.displayRadius = kNoteRadius;
    return node;
}

// An unknown id and a node without a colour both give none.
std::optional<QString> colorOf(const Catalog &catalog, const QString &id)
{
    const auto it = catalog.constFind(id);
    return it == catalog.cend() ? std::nullopt : it->colorHex;
}

// A card without a project goes under the unfiled key, and one without a theme under that
// project's unsorted theme. The colour comes from the project's node, so the graph's nodes must be
// in the catalog before any card is added.
DodorMapNode cardNode(const EntryCard &card, const Catalog &catalog)
{
    const QString project = card.projectId.value_or(unfiledProjectKey());
    DodorMapNode node =
        noteNode(card.id, card.themeId.value_or(DodorMapExploration::unsortedThemeId(project)), card.title);
    node.colorHex = colorOf(catalog, project);
    node.openTaskCount = card.openTaskCount;
    node.sourceType = card.sourceType;
    node.snippet = card.snippet;
    node.timestamp = card.timestamp;
    node.projectId = project;
    return node;
}

// Takes theme and project from the caller, not from the entry, because applyBoard may have moved
// the entry to the unsorted theme.
DodorMapNode entryNode(const BoardEntry &entry, const QString &themeKey, const QString &boardKey,
                       const std::optional<QString> &projectColor)
{
    DodorMapNode node = noteNode(entry.id, themeKey, entry.title);
    node.colorHex = projectColor;
    node.openTaskCount = entry.openTaskCount;
    node.sourceType = entry.sourceType;
    node.snippet = entry.snippet;
    node.timestamp = entry.timestamp;
    node.projectId = boardKey;
    return node;
}

DodorMapNode boardThemeNode(const BoardTheme &theme, const QString &boardKey,
                            const std::optional<QString> &projectColor, const QList<const BoardEntry *> &group)
{
    DodorMapNode node;
    node.id = theme.id;
    node.kind = DodorMapNode::Kind::theme(boardKey);
    node.label = theme.name;
    node.emoji = theme.emoji;
    node.colorHex = theme.color ? theme.color : projectColor;
    // Counts the entries that passed the filter, as the open task sum below does, since the group
    // holds no others.
    node.entryCount = group.size();
    for (const BoardEntry *entry : group)
        node.openTaskCount += entry->openTaskCount;
    // Grows with the square root of the group: 25 entries give 22 + 8 = 30, and from 57 entries on
    // the radius stays at 34.
    node.displayRadius = 22.0 + std::min(1.6 * std::sqrt(double(group.size())), 12.0);
    return node;
}

// Starts from a fresh node, so what is not copied here falls back to its default. The entry count
// is replaced by the board's; the task counts are kept.
DodorMapNode boardProjectNode(const DodorMapNode &existing, qint64 entryCount)
{
    DodorMapNode node;
    node.id = existing.id;
    node.label = existing.label;
    node.emoji = existing.emoji;
    node.colorHex = existing.colorHex;
    node.entryCount = entryCount;
    node.openTaskCount = existing.openTaskCount;
    node.overdueTaskCount = existing.overdueTaskCount;
    node.lastActivity = existing.lastActivity;
    node.isUnfiled = existing.isUnfiled;
    node.displayRadius = existing.displayRadius;
    return node;
}

// Stands in for a linked note that the catalog does not know yet. The link index supplies its
// project, or else it counts as unfiled.
DodorMapNode placeholderNode(const QString &id, const EntryLinkIndex &links)
{
    const QString project = links.projectID(id).value_or(unfiledProjectKey());
    DodorMapNode node;
    node.id = id;
    node.kind = DodorMapNode::Kind::document(DodorMapExploration::unsortedThemeId(project));
    node.label = QStringLiteral("Loading record\u2026");
    node.displayRadius = kNoteRadius;
    node.projectId = project;
    return node;
}

// The project whose notes count as inside: the centre itself, a theme's parent, or the record's
// own project, which may be none.
std::optional<QString> scopeOf(const DodorMapNode &centre)
{
    switch (centre.kind.kind) {
    case DodorMapNode::Kind::Case::project:
        return centre.id;
    case DodorMapNode::Kind::Case::theme:
        return centre.kind.parentId;
    case DodorMapNode::Kind::Case::document:
    case DodorMapNode::Kind::Case::task:
        break;
    }
    return centre.projectId;
}

// The cards by ascending id (then key), so which of two cards of one id wins does not depend on hashing.
QList<const EntryCard *> cardsInIdOrder(const QHash<QString, EntryCard> &cards)
{
    struct Keyed
    {
        CanonicalSortKey id;
        CanonicalSortKey key;
        // Points into the hash passed in, so the returned list is good only while that hash lives
        // unchanged.
        const EntryCard *card;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(cards.size()));
    for (auto it = cards.cbegin(); it != cards.cend(); ++it)
        keyed.push_back({canonicalSortKey(it->id), canonicalSortKey(it.key()), &*it});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &x, const Keyed &y) {
        if (const int order = compareSortKeys(x.id, y.id); order != 0)
            return order < 0;
        return compareSortKeys(x.key, y.key) < 0;
    });
    QList<const EntryCard *> sorted;
    sorted.reserve(qsizetype(keyed.size()));
    for (const Keyed &entry : keyed)
        sorted.append(entry.card);
    return sorted;
}

// Stable sorts with their text keys composed once per element instead of per comparison.
void sortStrongestFirst(QList<DodorMapEdge> &edges)
{
    struct Keyed
    {
        double strength;
        CanonicalSortKey id;
        // Where the edge sat before sorting, so the small keys are sorted and each edge is moved
        // just once afterwards.
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(edges.size()));
    for (qsizetype i = 0; i < edges.size(); ++i)
        keyed.push_back({edges[i].strength, canonicalSortKey(edges[i].id()), i});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &x, const Keyed &y) {
        // Stronger edges come first; equal strengths fall back to the ascending edge id.
        if (x.strength != y.strength)
            return x.strength > y.strength;
        return compareSortKeys(x.id, y.id) < 0;
    });
    QList<DodorMapEdge> sorted;
    sorted.reserve(edges.size());
    for (const Keyed &entry : keyed)
        sorted.append(std::move(edges[entry.index]));
    edges = std::move(sorted);
}

// Splits the edges by scope and sorts each part, so a weak edge within the project still precedes
// the strongest one leading out of it.
void sortScopeFirst(QList<DodorMapEdge> &edges, const Catalog &catalog, const QString &centerId,
                    const std::optional<QString> &scope)
{
    QList<DodorMapEdge> inScope;
    QList<DodorMapEdge> outside;
    for (DodorMapEdge &edge : edges)
        (DodorMapExploration::isInScope(edge, catalog, centerId, scope) ? inScope : outside).append(std::move(edge));
    sortStrongestFirst(inScope);
    sortStrongestFirst(outside);
    inScope.append(std::move(outside));
    edges = std::move(inScope);
}

// Being stable, it leaves nodes that compare equal in their incoming order, which for lists from
// inIdOrder is by id.
void sortNodes(QList<DodorMapNode> &nodes, bool (*comesBefore)(const DodorMapNode &, const DodorMapNode &))
{
    std::stable_sort(nodes.begin(), nodes.end(), comesBefore);
}

// The catalog's values that `keep` accepts, in ascending id order.
QList<DodorMapNode> inIdOrder(const Catalog &catalog, auto &&keep)
{
    QList<DodorMapNode> nodes;
    for (const DodorMapNode &node : catalog)
        if (keep(node))
            nodes.append(node);
    // Iterating a hash gives no dependable order, so this sort is what makes the later stable
    // sorts repeatable.
    sortCanonically(nodes, [](const DodorMapNode &node) { return node.id; });
    return nodes;
}

// The whole catalog in ascending id order, its nodes moved out.
QList<DodorMapNode> takeInIdOrder(Catalog &catalog)
{
    QList<DodorMapNode> nodes;
    nodes.reserve(catalog.size());
    // Moves the values out from under their keys, so lookups in the catalog must be finished
    // before this is called.
    for (DodorMapNode &node : catalog)
        nodes.append(std::move(node));
    catalog.clear();
    sortCanonically(nodes, [](const DodorMapNode &node) { return node.id; });
    return nodes;
}

QSet<QString> idsOf(const QList<DodorMapNode> &nodes)
{
    QSet<QString> ids;
    ids.reserve(nodes.size());
    for (const DodorMapNode &node : nodes)
        ids.insert(node.id);
    return ids;
}

// Steps over the opened board: its project's notes and themes are replaced by the board's own.
void applyBoard(Catalog &catalog, const ProjectBoard &board, const DocumentFilter &filter, const QDateTime &now)
{
    const QString key = board.project.id.value_or(unfiledProjectKey());
    // Clears out notes and themes that came from the graph or the cards, including notes the board
    // no longer lists. The project's own node stays, and its colour is read below.
    for (auto it = catalog.begin(); it != catalog.end();) {
        if ((it->isDocument() && it->projectId == key) || (it->isTheme() && it->kind.parentId == key))
            it = catalog.erase(it);
        else
            ++it;
    }

    QSet<QString> themeIds;
    for (const BoardTheme &theme : board.themes)
        themeIds.insert(theme.id);
    const std::optional<QString> projectColor = colorOf(catalog, key);
    const QString unsorted = DodorMapExploration::unsortedThemeId(key);

    QSet<QString> met;
    QHash<QString, QList<const BoardEntry *>> groups;
    qint64 selected = 0;
    for (const BoardEntry &entry : board.entries) {
        if (met.contains(entry.id))
            continue;
        // Marked before the filter runs, so a repeated id is judged by its first entry alone: if
        // that one is rejected, a later one cannot slip in.
        met.insert(entry.id);
        if (!filter.matches(entry.sourceType, entry.timestamp, now))
            continue;
        ++selected;
        // A theme id the board does not list counts as none. With themes T1 and T2, an entry
        // naming T9 lands in the unsorted theme.
        const QString themeKey = entry.themeId && themeIds.contains(*entry.themeId) ? *entry.themeId : unsorted;
        // Points into the board's entries, which outlive the groups.
        groups[themeKey].append(&entry);
        // QHash's emplace replaces a value already held, so the board's version wins over a node
        // of the same id left from another project.
        catalog.emplace(entry.id, entryNode(entry, themeKey, key, projectColor));
    }

    QSet<QString> seen;
    QList<BoardTheme> themes = uniqueThemes(board.themes, seen);
    // The unsorted theme appears only when a selected entry needs it. It has no colour of its own,
    // so boardThemeNode gives it the project's.
    if (groups.contains(unsorted)) {
        BoardTheme theme;
        theme.id = unsorted;
        theme.name = QStringLiteral("Unsorted");
        theme.emoji = QStringLiteral("\U0001F4E5");
        themes.append(theme);
    }
    for (const BoardTheme &theme : std::as_const(themes))
        catalog.emplace(theme.id, boardThemeNode(theme, key, projectColor, groups.value(theme.id)));

    if (const auto it = catalog.find(key); it != catalog.end())
        *it = boardProjectNode(*it, selected);
}

// What belongs around a centre, in display order and before paging. The external count stays 0 for
// themes and projects.
struct Ordered
{
    QList<DodorMapNode> items;
    QList<DodorMapEdge> relationships;
    qint64 externalRecordCount = 0;
};

Ordered themeItems(const DodorMapNode &centre, const QList<DodorMapNode> &projectNotes,
                   const QList<DodorMapEdge> &projectEdges)
{
    Ordered ordered;
    for (const DodorMapNode &note : projectNotes)
        if (note.kind.parentId == centre.id)
            ordered.items.append(note);
    // The notes arrive in id order, which the stable sort keeps where newestFirst sees no
    // difference.
    sortNodes(ordered.items, &DodorMapExploration::newestFirst);
    ordered.relationships = DodorMapExploration::edgesWithin(projectEdges, idsOf(ordered.items));
    sortStrongestFirst(ordered.relationships);
    return ordered;
}

// The project's themes, and one related edge per pair of them that note links join.
Ordered projectItems(const DodorMapNode &centre, const Catalog &catalog, const DocumentFilter &filter,
                     const QList<DodorMapEdge> &projectEdges)
{
    Ordered ordered;
    ordered.items = inIdOrder(catalog, [&](const DodorMapNode &node) {
        // With a filter set, a theme left without entries would only lead to an empty page.
        return node.isTheme() && node.kind.parentId == centre.id && (!filter.isActive() || node.entryCount > 0);
    });
    sortNodes(ordered.items, &DodorMapExploration::busiestFirst);
    const QSet<QString> themeIds = idsOf(ordered.items);

    QHash<DodorMapGraph::PairKey, qint64> counts;
    // Remembers the order in which pairs turn up, because iterating counts would give an arbitrary
    // one.
    QList<DodorMapGraph::PairKey> firstSeen;
    for (const DodorMapEdge &edge : projectEdges) {
        const auto source = catalog.constFind(edge.sourceId);
        const auto target = catalog.constFind(edge.targetId);
        // Links between notes are lifted to their themes through parentId, so both ends must be
        // known and neither may be a project.
        if (source == catalog.cend() || target == catalog.cend() || source->isProject() || target->isProject())
            continue;
        const QString &a = source->kind.parentId;
        const QString &b = target->kind.parentId;
        // Links inside one theme join nothing at this level, and themes filtered out above must
        // not return as edge ends.
        if (a == b || !themeIds.contains(a) || !themeIds.contains(b))
            continue;
        const DodorMapGraph::PairKey key = DodorMapGraph::PairKey::of(a, b);
        // operator[] creates a missing count as 0, so the test holds just once per pair, on its
        // first link.
        if (qint64 &count = counts[key]; count++ == 0)
            firstSeen.append(key);
    }
    for (const DodorMapGraph::PairKey &key : std::as_const(firstSeen)) {
        const qint64 count = counts.value(key);
        // Ten links reach full strength: 4 give 0.4, while 10 and 25 both give 1.0. The raw count
        // travels along in the edge's kind.
        ordered.relationships.append(DodorMapEdge{key.a, key.b, DodorMapEdge::Kind::related(std::nullopt, {}, count),
                                                  std::min(double(count) / 10.0, 1.0), false});
    }
    sortStrongestFirst(ordered.relationships);
    return ordered;
}

Ordered recordItems(const DodorMapNode &centre, const Catalog &catalog, const PairEdges &pairs,
                    const std::optional<QString> &scope, bool includeOtherProjects)
{
    Ordered ordered;
    const QList<DodorMapEdge> centreEdges = DodorMapExploration::pairEdgesAt(pairs, centre.id, catalog);
    // Counted before edges are dropped for scope, so the number is the same whether or not other
    // projects are included.
    ordered.externalRecordCount =
        DodorMapExploration::edgesLeavingScope(centreEdges, catalog, centre.id, scope).size();
    ordered.relationships =
        DodorMapExploration::edgesInScope(centreEdges, includeOtherProjects, catalog, centre.id, scope);
    sortScopeFirst(ordered.relationships, catalog, centre.id, scope);
    // Follows the sorted edges, so the records appear in the order of their links; it has to come
    // after the sort.
    ordered.items = DodorMapExploration::farEndNodes(ordered.relationships, catalog, centre.id);
    // For a task the edges are sorted again by strength alone. The items were taken above and keep
    // their scope-first order.
    if (centre.isTask())
        sortStrongestFirst(ordered.relationships);
    return ordered;
}

// Collects the open tasks from the opened board; without one the list is empty, whatever the
// centre.
QList<BoardTask> centreTasks(const DodorMapNode &centre, const std::optional<ProjectBoard> &board,
                             const QList<DodorMapNode> &items)
{
    QList<BoardTask> tasks;
    if (!board)
        return tasks;
    const QString key = board->project.id.value_or(unfiledProjectKey());
    // Only a theme centre looks items up by id, so the set is not built for the others.
    const QSet<QString> itemIds = centre.isTheme() ? idsOf(items) : QSet<QString>{};
    for (const BoardTask &task : board->tasks) {
        if (task.isCompleted)
            continue;
        bool belongs = false;
        switch (centre.kind.kind) {
        case DodorMapNode::Kind::Case::theme:
            // A task belongs through its own theme or through a note of this theme, on whichever
            // page that note is.
            belongs = task.themeId == centre.id || (task.entryId && itemIds.contains(*task.entryId));
            break;
        case DodorMapNode::Kind::Case::project:
            // All or nothing: the board's open tasks belong when it is the centre project's board,
            // and none do otherwise.
            belongs = key == centre.id;
            break;
        case DodorMapNode::Kind::Case::document:
        case DodorMapNode::Kind::Case::task:
            belongs = task.entryId == centre.id;
            break;
        }
        if (belongs)
            tasks.append(task);
    }
    return tasks;
}

} // namespace

// The order of the layers matters, as each may replace what the one before put in the catalog.
// Project notes are fixed before the links are followed, and the catalog is emptied only after the
// last lookup.
std::optional<DodorMapExploration> DodorMapExploration::build(const QString &centerId,
                                                              const ConstellationContext &context,
                                                              const DocumentFilter &filter, qsizetype page,
                                                              bool includeOtherProjects, qsizetype pageCapacity)
{
    // Yields 4 to 10: 3 becomes 4, 7 stays 7 and 12 becomes 10.
    qsizetype capacity = std::min<qsizetype>(pageCapacity, 10);
    if (capacity < 5)
        capacity = 4;

    // Where the graph repeats an id, its first node is the one the exploration knows.
    Catalog catalog;
    catalog.reserve(context.graph.nodes.size() + context.cards.size()
                    + (context.board ? context.board->entries.size() + context.board->themes.size() : 0));
    for (const DodorMapNode &node : context.graph.nodes)
        if (!catalog.contains(node.id))
            catalog.insert(node.id, node);

    for (const EntryCard *card : cardsInIdOrder(context.cards)) {
        if (!filter.matches(card->sourceType, card->timestamp, context.now))
            continue;
        // Replaces the graph's node of the same id, and of two cards with one id the later in this
        // order wins.
        catalog.emplace(card->id, cardNode(*card, catalog));
    }

    if (context.board)
        applyBoard(catalog, *context.board, filter, context.now);

    const auto centreAt = catalog.constFind(centerId);
    // Besides an unknown id, this catches a centre note of the board's project that the filter
    // rejected, since applyBoard removed it.
    if (centreAt == catalog.cend())
        return std::nullopt;
    // A copy, because following the links may insert into the catalog and leave iterators and
    // references into it invalid.
    const DodorMapNode centre = *centreAt;
    const std::optional<QString> scope = scopeOf(centre);

    // Taken before placeholders are added, so notes still loading count neither as project records
    // nor in the project's edges.
    const QList<DodorMapNode> projectNotes =
        inIdOrder(catalog, [&](const DodorMapNode &node) { return node.isDocument() && node.projectId == scope; });
    const QSet<QString> projectNoteIds = idsOf(projectNotes);

    PairEdges pairs;
    const auto linkSeed = [&](const QString &seedId) {
        for (const LinkNeighbor &neighbor : context.links.neighbors(seedId)) {
            if (neighbor.id == seedId)
                continue;
            // The key is the same from either end, so a link met from both notes makes one edge.
            const DodorMapGraph::PairKey key = DodorMapGraph::PairKey::of(seedId, neighbor.id);
            // Replaces an edge already held. When both notes are seeds, the one visited later
            // decides the cosine, tags and one-sidedness; project notes are visited in id order,
            // which makes that repeatable.
            pairs.emplace(key, DodorMapEdge{key.a, key.b,
                                            DodorMapEdge::Kind::semantic(neighbor.cosine, neighbor.sharedTags),
                                            neighbor.cosine, neighbor.isOneSided});
            // With a filter set, a note whose source and date are unknown cannot be shown to pass,
            // so it gets no placeholder.
            if (!filter.isActive() && !catalog.contains(neighbor.id))
                catalog.emplace(neighbor.id, placeholderNode(neighbor.id, context.links));
        }
    };
    if (centre.isDocument())
        linkSeed(centre.id);
    for (const DodorMapNode &note : projectNotes)
        linkSeed(note.id);

    if (context.board) {
        for (const BoardLink &link : context.board->links) {
            const DodorMapGraph::PairKey key = DodorMapGraph::PairKey::of(link.sourceId, link.targetId);
            // Board links only fill gaps: they are added without tags or one-sidedness, so they
            // must not replace an edge from the link index.
            if (!pairs.contains(key))
                pairs.emplace(key, DodorMapEdge{key.a, key.b, DodorMapEdge::Kind::semantic(link.cosine, {}),
                                                link.cosine, false});
        }
    }
    const QList<DodorMapEdge> projectEdges = pairEdgesWithin(pairs, projectNoteIds);

    Ordered ordered;
    switch (centre.kind.kind) {
    case DodorMapNode::Kind::Case::theme:
        ordered = themeItems(centre, projectNotes, projectEdges);
        break;
    case DodorMapNode::Kind::Case::project:
        ordered = projectItems(centre, catalog, filter, projectEdges);
        break;
    case DodorMapNode::Kind::Case::document:
    case DodorMapNode::Kind::Case::task:
        ordered = recordItems(centre, catalog, pairs, scope, includeOtherProjects);
        break;
    }

    // The last page's index: 23 items at capacity 10 give 22 / 10 = 2. With no items, -1 / 10
    // rounds to 0.
    const qsizetype lastPage = std::max<qsizetype>(0, (ordered.items.size() - 1) / capacity);
    // A page out of range shows the nearest one: with last page 2, page 7 becomes 2 and page -1
    // becomes 0.
    const qsizetype shown = std::max<qsizetype>(0, std::min(lastPage, page));
    // Page 2 of those 23 items starts at 20 and holds the last three.
    const QList<DodorMapNode> pageItems = ordered.items.mid(std::min(shown * capacity, ordered.items.size()), capacity);

    DodorMapExploration exploration;
    Constellation &constellation = exploration.constellation;
    constellation.centerId = centerId;
    QStringList ring;
    ring.reserve(pageItems.size());
    for (const DodorMapNode &item : pageItems)
        ring.append(item.id);
    constellation.rings = {ring};
    constellation.nodes.reserve(pageItems.size() + 1);
    constellation.nodes.append(centre);
    constellation.nodes.append(pageItems);
    QSet<QString> onPage = idsOf(pageItems);
    onPage.insert(centerId);
    // Edges to records on other pages are left out, so an edge drawn here has both its nodes in
    // the constellation.
    constellation.edges = edgesWithin(ordered.relationships, onPage);
    // Themes, projects and tasks get edges from their children; a document's relationships already
    // run between it and the records around it.
    if (!centre.isDocument())
        constellation.edges.append(parentEdges(pageItems, centerId));
    // Everything not on this page, before or after it: 23 items with 3 shown withhold 20.
    constellation.withheldCount = ordered.items.size() - pageItems.size();
    constellation.ringRadii = {kRingRadius};

    // A theme counts its own notes over all pages; other centres count the notes of their project.
    exploration.recordCount = centre.isTheme() ? ordered.items.size() : projectNotes.size();
    // Needs the full item list, so it must run before ordered.items is moved out below.
    exploration.tasks = centreTasks(centre, context.board, ordered.items);
    // Leaves the local catalog empty; each step that looks nodes up in it is done by now.
    exploration.catalog = takeInIdOrder(catalog);
    exploration.catalogIndex.reserve(exploration.catalog.size());
    // Positions refer to the sorted list, so it must not be reordered after this.
    for (qsizetype i = 0; i < exploration.catalog.size(); ++i)
        exploration.catalogIndex.insert(exploration.catalog.at(i).id, i);
    exploration.items = std::move(ordered.items);
    exploration.relationships = std::move(ordered.relationships);
    // For a theme or a record these are the bridges of its project, not of the centre itself.
    exploration.externalProjects = bridgeEdges(context.bridges, scope);
    sortStrongestFirst(exploration.externalProjects);
    exploration.page = shown;
    exploration.pageCapacity = capacity;
    exploration.externalRecordCount = ordered.externalRecordCount;
    return exploration;
}

} // namespace quorvel
