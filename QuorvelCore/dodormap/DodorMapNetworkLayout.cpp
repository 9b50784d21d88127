/*
 * Builds the whole network in one pass over the home rows, in an order that does not depend on
 * hashing. The boards are first made exclusive, then the rows are sorted and handed one by one to
 * a builder that collects nodes, parent edges and the ids of placed notes. Only after the last row
 * can similarity edges be made, because a link may join notes of two projects and both must be
 * known. Positions are computed from the finished node list.
 */
#include "dodormap/CanonicalSort.h"
#include "dodormap/DodorMapExploration.h"
#include "dodormap/DodorMapNetwork.h"
#include "dodormap/DodorMapUniqueness.h"

#include "support/TextRules.h"

#include <algorithm>

namespace quorvel {

namespace {

// The key of the row without a project; boardKey() falls back to the same text, and the two must
// agree for that board to be found.
const QString kUnfiled = QStringLiteral("unfiled");

DodorMapNode baseNode(QString id, DodorMapNode::Kind kind, QString label)
{
    DodorMapNode node;
    node.id = std::move(id);
    node.kind = std::move(kind);
    node.label = std::move(label);
    // All nodes here share one radius, whatever their counts.
    node.displayRadius = 10.0;
    return node;
}

DodorMapNode projectNode(const HomeBoardProject &row, qint64 entryCount)
{
    DodorMapNode node = baseNode(row.id(), DodorMapNode::Kind::project(), row.name);
    node.emoji = row.emoji;
    node.colorHex = row.color;
    node.entryCount = entryCount;
    node.openTaskCount = row.openTaskCount;
    node.isUnfiled = row.isUnfiled();
    return node;
}

DodorMapNode themeNode(const BoardTheme &theme, const HomeBoardProject &row, qint64 entryCount)
{
    DodorMapNode node = baseNode(theme.id, DodorMapNode::Kind::theme(row.id()), theme.name);
    node.colorHex = theme.color ? theme.color : row.color;
    node.entryCount = entryCount;
    return node;
}

DodorMapNode documentNode(const BoardEntry &entry, const QString &themeId, const HomeBoardProject &row)
{
    // An empty title would leave the node without a visible label.
    DodorMapNode node = baseNode(entry.id, DodorMapNode::Kind::document(themeId),
                                 entry.title.isEmpty() ? QStringLiteral("Untitled record") : entry.title);
    node.colorHex = row.color;
    node.openTaskCount = entry.openTaskCount;
    node.sourceType = entry.sourceType;
    node.snippet = entry.snippet;
    node.timestamp = entry.timestamp;
    node.projectId = row.id();
    return node;
}

DodorMapEdge parentEdge(const QString &child, const QString &parent)
{
    return {child, parent, DodorMapEdge::Kind::parent(), 1.0, false};
}

BoardTheme unsortedTheme(const QString &key)
{
    BoardTheme theme;
    // The id is derived from the project key, so it can be told which project a group belongs to.
    // With no colour set, themeNode() gives it the project's.
    theme.id = DodorMapExploration::unsortedThemeId(key);
    theme.name = QStringLiteral("Unsorted");
    return theme;
}

// Everything one build collects while walking the rows.
class NetworkBuilder
{
public:
    // Only references are kept, so the boards, filter and time must outlive the builder. Call
    // addRow() for the rows in their final order, then finish() once, as it moves the collected
    // lists out.
    NetworkBuilder(const QHash<QString, ProjectBoard> &boards, const DocumentFilter &filter, const QDateTime &now)
        : m_boards(boards), m_filter(filter), m_now(now)
    {
        qsizetype expected = 0;
        for (auto it = boards.cbegin(); it != boards.cend(); ++it) {
            // A single owner per theme holds because exclusiveBoards() has already removed repeats
            // between boards.
            for (const BoardTheme &theme : it->themes)
                m_themeOwners.insert(theme.id, it.key());
            // The extra one is for the project node. Rows without a board and unsorted groups are
            // not counted, so this is an estimate and the lists may still grow.
            expected += it->themes.size() + it->entries.size() + 1;
        }
        // Growing a list of nodes moves every node again; one allocation keeps the build within a frame.
        m_nodes.reserve(expected);
        m_parentEdges.reserve(expected);
        m_documents.reserve(expected);
    }

    void addRow(const HomeBoardProject &row)
    {
        const QString key = row.id();
        const auto found = m_boards.constFind(key);
        const ProjectBoard *board =
            found != m_boards.cend() && found->project.id.value_or(kUnfiled) == key ? &*found : nullptr;
        if (board)
            m_loaded.insert(key);

        // Pointers into the prepared board, which outlives the build: notes are read, never copied.
        QList<const BoardEntry *> entries;
        if (board)
            for (const BoardEntry &entry : board->entries)
                if (m_filter.matches(entry.sourceType, entry.timestamp, m_now))
                    entries.append(&entry);

        // A loaded board gives the number of notes that pass the filter. Without a board the notes
        // cannot be tested, so a row that reports 40 shows 40 with no filter and 0 with one.
        const qint64 projectCount = board ? entries.size() : (m_filter.isActive() ? 0 : row.entryCount);
        m_nodes.append(projectNode(row, projectCount));

        QList<BoardTheme> themes;
        QSet<QString> keptIds;
        for (const BoardTheme &theme : board ? board->themes : row.themes) {
            const auto owner = m_themeOwners.constFind(theme.id);
            // A home row may list a theme that a loaded board of another project holds; the loaded
            // board wins, even when its row comes later.
            if (owner != m_themeOwners.cend() && *owner != key)
                continue;
            // Between rows without a loaded owner for the theme, the first row to list it keeps
            // it.
            if (m_seenThemes.contains(theme.id))
                continue;
            m_seenThemes.insert(theme.id);
            themes.append(theme);
            keptIds.insert(theme.id);
        }

        const BoardTheme unsorted = unsortedTheme(key);
        QHash<QString, QList<const BoardEntry *>> groups;
        for (const BoardEntry *entry : entries) {
            // A note whose theme is absent or was not kept for this row joins the unsorted group,
            // so it still gets a parent.
            const bool filed = entry->themeId && keptIds.contains(*entry->themeId);
            groups[filed ? *entry->themeId : unsorted.id].append(entry);
        }
        // The group exists only when some note needs it, and is added before the sort so that it
        // takes its place by id like the others.
        if (groups.contains(unsorted.id))
            themes.append(unsorted);
        sortCanonically(themes, [](const BoardTheme &theme) { return theme.id; });

        for (const BoardTheme &theme : themes) {
            QList<const BoardEntry *> members = groups.value(theme.id);
            qint64 count = 0;
            if (!board) {
                // Under an active filter a row without a board ends up with its project node
                // alone.
                if (m_filter.isActive())
                    continue;
                count = theme.entryCount;
            } else {
                count = members.size();
                // An empty theme of a loaded board disappears only while filtering; otherwise it
                // stays with a count of 0.
                if (m_filter.isActive() && members.isEmpty())
                    continue;
            }
            m_nodes.append(themeNode(theme, row, count));
            m_parentEdges.append(parentEdge(theme.id, key));
            // Sorting by id makes the node order independent of the order in which the board lists
            // its notes.
            sortCanonically(members, [](const BoardEntry *entry) { return entry->id; });
            for (const BoardEntry *entry : members) {
                m_nodes.append(documentNode(*entry, theme.id, row));
                m_parentEdges.append(parentEdge(entry->id, theme.id));
                // finish() accepts a link only when both its ends are in this set.
                m_documents.insert(entry->id);
            }
        }
    }

    DodorMapGraph finish(const QList<DodorEntryLink> &links)
    {
        // Each pair's place in `similar`, which keeps the pairs in first-insertion order: a fixed walk of the
        // map whatever its hashing. Both sized once: every rehash would hash both ids of every pair again.
        QHash<DodorMapGraph::PairKey, qsizetype> semantic;
        semantic.reserve(links.size());
        QList<DodorMapEdge> similar;
        similar.reserve(links.size());
        for (const DodorEntryLink &link : links) {
            // Links from a note to itself, and links to notes that were filtered out or never
            // loaded, are dropped.
            if (link.sourceEntryId == link.targetEntryId || !m_documents.contains(link.sourceEntryId)
                || !m_documents.contains(link.targetEntryId))
                continue;
            const auto pair = DodorMapGraph::PairKey::of(link.sourceEntryId, link.targetEntryId);
            const auto existing = semantic.constFind(pair);
            // The strongest link of a pair wins and a tie keeps the earlier one. If a-b comes with
            // 0.7 and b-a with 0.9, the second takes over the first one's slot, along with its own
            // tags and one-sidedness.
            if (existing != semantic.cend() && similar.at(*existing).strength >= link.cosine)
                continue;
            DodorMapEdge edge{pair.a, pair.b, DodorMapEdge::Kind::semantic(link.cosine, link.sharedTags), link.cosine,
                              link.isOneSided};
            if (existing == semantic.cend()) {
                // The size before the append is the index the new edge will get, so these two
                // lines must stay in this order.
                semantic.insert(pair, similar.size());
                similar.append(std::move(edge));
            } else {
                similar[*existing] = std::move(edge);
            }
        }

        QList<QString> loaded(m_loaded.cbegin(), m_loaded.cend());
        // The set has no fixed order. Sorting by code points first gives canonically equal keys a
        // repeatable starting order before the canonical sort.
        std::sort(loaded.begin(), loaded.end(), [](const QString &x, const QString &y) { return compareCodePoints(x, y) < 0; });
        sortCanonically(loaded, [](const QString &key) { return key; });
        for (const QString &key : loaded) {
            for (const BoardLink &link : m_boards.value(key).links) {
                if (link.sourceId == link.targetId || !m_documents.contains(link.sourceId)
                    || !m_documents.contains(link.targetId))
                    continue;
                const auto pair = DodorMapGraph::PairKey::of(link.sourceId, link.targetId);
                // Board links only fill gaps: a pair already linked at 0.5 is kept even if a board
                // gives it 0.9.
                if (semantic.contains(pair))
                    continue;
                semantic.insert(pair, similar.size());
                // The strength is the plain cosine, not rescaled against a floor as in
                // DodorMapGraph::build().
                similar.append({pair.a, pair.b, DodorMapEdge::Kind::semantic(link.cosine, {}), link.cosine, false});
            }
        }

        sortCanonically(similar, [](const DodorMapEdge &edge) { return edge.id(); });
        DodorMapGraph graph;
        graph.nodes = std::move(m_nodes);
        graph.edges = std::move(m_parentEdges);
        // Parent edges come first in row order, followed by the similarity edges sorted by id.
        graph.edges.append(std::move(similar));
        return graph;
    }

    const QSet<QString> &loaded() const { return m_loaded; }

private:
    const QHash<QString, ProjectBoard> &m_boards;
    const DocumentFilter &m_filter;
    const QDateTime &m_now;
    QHash<QString, QString> m_themeOwners;
    QSet<QString> m_seenThemes;
    QSet<QString> m_loaded;
    QSet<QString> m_documents;
    QList<DodorMapNode> m_nodes;
    QList<DodorMapEdge> m_parentEdges;
};

} // namespace

DodorMapNetwork DodorMapNetwork::layout(const HomeBoard &home, const QHash<QString, ProjectBoard> &boards,
                                        const QList<DodorEntryLink> &links, const DocumentFilter &filter,
                                        const QDateTime &now)
{
    // The builder refers to this table and to entries inside it, so it has to live until finish()
    // is done.
    const QHash<QString, ProjectBoard> prepared = exclusiveBoards(home, boards);
    QSet<QString> seenRows;
    QList<HomeBoardProject> rows = uniqueProjects(home.projectsWithUnfiled(), seenRows);
    // Row order settles both the node order and which row keeps a theme that no loaded board owns.
    sortCanonically(rows, [](const HomeBoardProject &row) { return row.id(); });

    NetworkBuilder builder(prepared, filter, now);
    for (const HomeBoardProject &row : rows)
        builder.addRow(row);

    DodorMapNetwork network;
    network.graph = builder.finish(links);
    // Needs the finished graph, since finish() is what hands over the nodes.
    network.positions = placeNodes(network.graph.nodes);
    network.loadedProjectIDs = builder.loaded();
    // This is the home board's own total, so with a filter or with boards not yet loaded it can
    // exceed documentCount().
    network.expectedRecordCount = home.totals.noteCount;
    return network;
}

} // namespace quorvel
