/*
 * Grows a constellation breadth-first from one record. build looks the centre up, then expands the
 * records of the current ring one at a time by their kind, and the new records that come back form
 * the next ring. The expand functions only propose nodes and edges, repeats included; build
 * decides which to keep. Tasks and a project's or folder's notes come from the context's board,
 * folders from its graph, and linked notes from its graph or cards.
 */
#include "dodormap/ConstellationBuilder.h"

#include "support/TextRules.h"

#include <QtCore/QSet>

#include <algorithm>

namespace quorvel::ConstellationBuilder {

namespace {

DodorMapEdge parentEdge(const QString &child, const QString &parent)
{
    return DodorMapEdge{child, parent, DodorMapEdge::Kind::parent(), 1.0, false};
}

// Appends each task with its edge to the note or project it was taken for.
void appendTasks(ConstellationExpansion &expansion, const QList<DodorMapNode> &tasks, const QString &parentId)
{
    for (const DodorMapNode &task : tasks) {
        expansion.nodes.append(task);
        expansion.edges.append(parentEdge(task.id, parentId));
    }
}

// A board without a project id stands for the unfiled project, so its key can be compared with a
// project id like any other.
QString boardProjectKey(const ProjectBoard &board)
{
    return board.project.id.value_or(unfiledProjectKey());
}

QList<DodorMapNode> tasksOf(const QList<BoardTask> &tasks, const QString &parentId, const ConstellationContext &context)
{
    QList<BoardTask> sorted = tasks;
    std::stable_sort(sorted.begin(), sorted.end(), [](const BoardTask &x, const BoardTask &y) {
        if (const int order = compareCanonical(x.title, y.title); order != 0)
            return order < 0;
        return compareCanonical(x.id, y.id) > 0;
    });
    QList<DodorMapNode> nodes;
    nodes.reserve(sorted.size());
    for (const BoardTask &task : std::as_const(sorted))
        nodes.append(taskNode(task, parentId, context));
    return nodes;
}

// "<kind letter>|<lesser id>|<greater id>": one edge of each kind per pair, whatever its direction.
QString edgeKey(const DodorMapEdge &edge)
{
    // The parent kind keeps this starting letter. Because the letter is part of the key, a related
    // and a semantic edge between the same two ids both survive, while a parent edge n1 to f1 and
    // one f1 to n1 share the key p|f1|n1.
    QChar letter = u'p';
    switch (edge.kind.kind) {
    case DodorMapEdge::Kind::Case::related:
        letter = u'r';
        break;
    case DodorMapEdge::Kind::Case::semantic:
        letter = u's';
        break;
    case DodorMapEdge::Kind::Case::parent:
        break;
    }
    const DodorMapGraph::PairKey pair = DodorMapGraph::PairKey::of(edge.sourceId, edge.targetId);
    return QString(letter) + u'|' + pair.a + u'|' + pair.b;
}

} // namespace

// Folders and bridged projects come from the graph, but notes and tasks need the project's own
// board to be loaded. A note's open tasks arrive in the same expansion as the note, so both can
// land in one ring. withheld and used stay 0, which leaves the ring's budget untouched.
ConstellationExpansion expandProject(const DodorMapNode &project, const ConstellationContext &context)
{
    ConstellationExpansion expansion;
    for (const DodorMapNode &node : context.graph.nodes) {
        if (node.isTheme() && node.kind.parentId == project.id) {
            expansion.nodes.append(node);
            expansion.edges.append(parentEdge(node.id, project.id));
        }
    }
    for (const ProjectBridge &bridge : context.bridges) {
        // Points at the far end of the bridge whichever side this project is on, or is null when
        // the bridge joins two other projects.
        const QString *other = bridge.a == project.id ? &bridge.b : (bridge.b == project.id ? &bridge.a : nullptr);
        if (!other)
            continue;
        if (const std::optional<DodorMapNode> node = firstDodorMapNodeWithId(context.graph.nodes, *other)) {
            expansion.nodes.append(*node);
            expansion.edges.append(DodorMapEdge{
                project.id, *other, DodorMapEdge::Kind::related(bridge.averageCosine, {}, bridge.linkCount), 1.0, false});
        }
    }
    const QList<DodorMapNode> documents = boardDocuments(project.id, std::nullopt, context);
    for (const DodorMapNode &document : documents) {
        expansion.nodes.append(document);
        expansion.edges.append(parentEdge(document.id, project.id));
    }
    appendTasks(expansion, looseTasks(project.id, context), project.id);
    for (const DodorMapNode &document : documents)
        appendTasks(expansion, documentTasks(document.id, context), document.id);
    return expansion;
}

// The budget limits notes alone. Tasks of a taken note come along uncounted, and tasks of a
// withheld note are neither brought nor counted. With a budget of 5 and 8 notes, used is 5 and
// withheld is 3.
ConstellationExpansion expandTheme(const DodorMapNode &theme, qint64 budget, const ConstellationContext &context)
{
    ConstellationExpansion expansion;
    const QString &projectId = theme.kind.parentId;
    if (const std::optional<DodorMapNode> project = firstDodorMapNodeWithId(context.graph.nodes, projectId)) {
        expansion.nodes.append(*project);
        expansion.edges.append(parentEdge(theme.id, projectId));
    }
    const QList<DodorMapNode> documents = boardDocuments(projectId, theme.id, context);
    const qsizetype taken = std::clamp<qsizetype>(qsizetype(budget), 0, documents.size());
    expansion.withheld = documents.size() - taken;
    expansion.used = taken;
    for (qsizetype i = 0; i < taken; ++i) {
        const DodorMapNode &document = documents.at(i);
        expansion.nodes.append(document);
        expansion.edges.append(parentEdge(document.id, theme.id));
        appendTasks(expansion, documentTasks(document.id, context), document.id);
    }
    return expansion;
}

// Links are cut to the budget in the order the index returns them; tasks and the folder use none
// of it. A neighbour counts as used even when build already holds it, because placed records are
// not known here.
ConstellationExpansion expandDocument(const DodorMapNode &document, qint64 budget, const ConstellationContext &context)
{
    ConstellationExpansion expansion;
    const QList<LinkNeighbor> neighbors = context.links.neighbors(document.id);
    const qsizetype taken = std::clamp<qsizetype>(qsizetype(budget), 0, neighbors.size());
    expansion.withheld = neighbors.size() - taken;
    expansion.used = taken;
    for (qsizetype i = 0; i < taken; ++i) {
        const LinkNeighbor &neighbor = neighbors.at(i);
        const std::optional<DodorMapNode> known = firstDodorMapNodeWithId(context.graph.nodes, neighbor.id);
        // The graph's own node wins over a card, and resolveNode always yields one, so a link
        // whose target is in neither still has a node for its edge to end at.
        expansion.nodes.append(known ? *known : resolveNode(neighbor.id, context));
        expansion.edges.append(DodorMapEdge{document.id, neighbor.id,
                                            DodorMapEdge::Kind::semantic(neighbor.cosine, neighbor.sharedTags),
                                            neighbor.cosine, neighbor.isOneSided});
    }
    appendTasks(expansion, documentTasks(document.id, context), document.id);
    // Only a folder parent joins: a note filed straight under its project does not pull the project in.
    if (const std::optional<QString> parentId = document.parentId()) {
        const std::optional<DodorMapNode> parent = firstDodorMapNodeWithId(context.graph.nodes, *parentId);
        if (parent && parent->isTheme()) {
            expansion.nodes.append(*parent);
            expansion.edges.append(parentEdge(document.id, *parentId));
        }
    }
    return expansion;
}

// When the task was brought by its parent's expansion, the parent and this edge are already known
// and build drops both as repeats.
ConstellationExpansion expandTask(const DodorMapNode &task, const ConstellationContext &context)
{
    ConstellationExpansion expansion;
    const QString &parentId = task.kind.parentId;
    const std::optional<DodorMapNode> known = firstDodorMapNodeWithId(context.graph.nodes, parentId);
    expansion.nodes.append(known ? *known : resolveNode(parentId, context));
    expansion.edges.append(parentEdge(task.id, parentId));
    return expansion;
}

// With a folder id the board must list that folder, and the project is not checked. Without one
// the board must belong to the given project, where no project id means the unfiled project.
// Otherwise, or with no board loaded, the list is empty.
QList<DodorMapNode> boardDocuments(const std::optional<QString> &projectId, const std::optional<QString> &themeId,
                                   const ConstellationContext &context)
{
    if (!context.board)
        return {};
    const ProjectBoard &board = *context.board;
    QList<BoardEntry> entries;
    if (themeId) {
        const bool known = std::any_of(board.themes.cbegin(), board.themes.cend(),
                                       [&](const BoardTheme &theme) { return theme.id == *themeId; });
        if (!known)
            return {};
        for (const BoardEntry &entry : board.entries) {
            if (entry.themeId == themeId)
                entries.append(entry);
        }
    } else {
        if (boardProjectKey(board) != projectId.value_or(unfiledProjectKey()))
            return {};
        for (const BoardEntry &entry : board.entries) {
            if (!entry.themeId)
                entries.append(entry);
        }
    }
    // Undated notes follow all dated ones, and equal or missing times are settled by id.
    // expandTheme cuts the tail, so undated notes are the first to be withheld. Notes of 3 May, no
    // date and 5 May come out as 5 May, 3 May, no date.
    std::stable_sort(entries.begin(), entries.end(), [](const BoardEntry &x, const BoardEntry &y) {
        if (x.timestamp != y.timestamp) {
            if (!x.timestamp || !y.timestamp)
                return bool(x.timestamp);
            if (*x.timestamp != *y.timestamp)
                return *x.timestamp > *y.timestamp;
        }
        return compareCanonical(x.id, y.id) < 0;
    });
    const QString parentId = themeId ? *themeId : projectId.value_or(unfiledProjectKey());
    const double radius = DodorMapTuning::defaultTuning().documentRadius;
    QList<DodorMapNode> nodes;
    nodes.reserve(entries.size());
    for (const BoardEntry &entry : std::as_const(entries)) {
        DodorMapNode node;
        node.id = entry.id;
        node.kind = DodorMapNode::Kind::document(parentId);
        node.label = entry.title;
        node.openTaskCount = entry.openTaskCount;
        node.displayRadius = radius;
        node.sourceType = entry.sourceType;
        node.snippet = entry.snippet;
        node.timestamp = entry.timestamp;
        node.projectId = projectId;
        nodes.append(std::move(node));
    }
    return nodes;
}

// A task that has a note is left to documentTasks, so no task is listed by both.
QList<DodorMapNode> looseTasks(const QString &projectId, const ConstellationContext &context)
{
    if (!context.board || boardProjectKey(*context.board) != projectId)
        return {};
    QList<BoardTask> open;
    for (const BoardTask &task : context.board->tasks) {
        if (!task.entryId && !task.isCompleted)
            open.append(task);
    }
    return tasksOf(open, projectId, context);
}

QList<DodorMapNode> documentTasks(const QString &entryId, const ConstellationContext &context)
{
    if (!context.board)
        return {};
    QList<BoardTask> open;
    for (const BoardTask &task : context.board->tasks) {
        if (task.entryId == entryId && !task.isCompleted)
            open.append(task);
    }
    return tasksOf(open, entryId, context);
}

std::optional<DodorMapNode> cardNode(const QString &id, const ConstellationContext &context)
{
    const auto found = context.cards.constFind(id);
    if (found == context.cards.cend())
        return std::nullopt;
    const EntryCard &card = *found;
    const QString projectKey = card.projectId.value_or(unfiledProjectKey());
    DodorMapNode node;
    node.id = card.id;
    node.kind = DodorMapNode::Kind::document(card.themeId ? *card.themeId : projectKey);
    node.label = card.title;
    // The colour is borrowed from the project's node and stays at its default when the graph lacks
    // that project.
    if (const std::optional<DodorMapNode> project = firstDodorMapNodeWithId(context.graph.nodes, projectKey))
        node.colorHex = project->colorHex;
    node.openTaskCount = card.openTaskCount;
    node.displayRadius = DodorMapTuning::defaultTuning().documentRadius;
    node.sourceType = card.sourceType;
    node.snippet = card.snippet;
    node.timestamp = card.timestamp;
    node.projectId = projectKey;
    return node;
}

DodorMapNode resolveNode(const QString &id, const ConstellationContext &context)
{
    if (std::optional<DodorMapNode> card = cardNode(id, context))
        return *std::move(card);
    DodorMapNode placeholder;
    placeholder.id = id;
    placeholder.kind = DodorMapNode::Kind::document(unfiledProjectKey());
    placeholder.displayRadius = DodorMapTuning::defaultTuning().documentRadius;
    placeholder.projectId = unfiledProjectKey();
    return placeholder;
}

DodorMapNode taskNode(const BoardTask &task, const QString &parentId, const ConstellationContext &context)
{
    DodorMapNode node;
    node.id = task.id;
    node.kind = DodorMapNode::Kind::task(parentId);
    node.label = task.title;
    node.displayRadius = DodorMapTuning::defaultTuning().taskRadius;
    // A task without a date is not overdue, nor is one scheduled for exactly now.
    node.isOverdue = task.scheduledDate && *task.scheduledDate < context.now;
    node.priority = task.priority;
    return node;
}

// Each pass of the loop turns the frontier into one ring. A record belongs to the ring where it
// was first met; later mentions can add edges but no second node.
std::optional<Constellation> build(const QString &centerId, int depth, const ConstellationContext &context)
{
    std::optional<DodorMapNode> center = firstDodorMapNodeWithId(context.graph.nodes, centerId);
    if (!center)
        center = cardNode(centerId, context);
    if (!center)
        return std::nullopt;

    // Nodes in the order found; the first node found for an id is the one kept.
    QList<DodorMapNode> found{*center};
    // Maps an id to its index in found and doubles as the set of records already placed, so found
    // may only be appended to until the loop ends.
    QHash<QString, qsizetype> slotById{{centerId, 0}};
    QSet<QString> edgeKeys;
    Constellation result;
    result.centerId = centerId;
    QStringList frontier{centerId};
    const int mostRings = std::max(depth, 1);

    while (true) {
        // One budget is shared by the whole ring, and records met earlier draw on it first. With a
        // cap of 3, a note with 5 links uses 3 and withholds 2; the next note, with 4 links, gets
        // none and withholds 4, making 6 withheld.
        qint64 budget = result.rings.isEmpty() ? context.tuning.ring1LinkCap : context.tuning.ring2LinkCap;
        QStringList next;
        for (const QString &id : std::as_const(frontier)) {
            const DodorMapNode node = found.at(slotById.value(id));
            const qint64 remaining = std::max<qint64>(budget, 0);
            ConstellationExpansion expansion;
            switch (node.kind.kind) {
            case DodorMapNode::Kind::Case::theme:
                expansion = expandTheme(node, remaining, context);
                break;
            case DodorMapNode::Kind::Case::task:
                expansion = expandTask(node, context);
                break;
            case DodorMapNode::Kind::Case::project:
                expansion = expandProject(node, context);
                break;
            case DodorMapNode::Kind::Case::document:
                expansion = expandDocument(node, remaining, context);
                break;
            }
            result.withheldCount += expansion.withheld;
            budget -= expansion.used;
            // Nodes go in before the edges, because an edge is accepted only when both its ends
            // are placed.
            for (DodorMapNode &candidate : expansion.nodes) {
                if (slotById.contains(candidate.id))
                    continue;
                slotById.insert(candidate.id, found.size());
                next.append(candidate.id);
                found.append(std::move(candidate));
            }
            for (DodorMapEdge &edge : expansion.edges) {
                if (!slotById.contains(edge.sourceId) || !slotById.contains(edge.targetId))
                    continue;
                // Expanding the far end of an edge can propose it again; the first one accepted
                // stays, with its direction and values.
                QString key = edgeKey(edge);
                if (edgeKeys.contains(key))
                    continue;
                edgeKeys.insert(std::move(key));
                result.edges.append(std::move(edge));
            }
        }
        // The ring is added even when empty, so a centre without related records gets one empty
        // ring.
        result.rings.append(next);
        if (next.isEmpty() || result.rings.size() >= mostRings)
            break;
        frontier = std::move(next);
    }

    for (qsizetype i = 0; i < result.rings.size(); ++i)
        result.ringRadii.append(context.tuning.ringRadius(i, result.rings.at(i).size()));
    // Sorting has to wait until here, since it moves the nodes away from the indexes in slotById.
    std::stable_sort(found.begin(), found.end(),
                     [](const DodorMapNode &x, const DodorMapNode &y) { return compareCanonical(x.id, y.id) < 0; });
    result.nodes = std::move(found);
    return result;
}

} // namespace quorvel::ConstellationBuilder
