/*
 * Builds small graphs, boards, cards and links by hand and checks the constellation that grows
 * from a chosen centre. The helpers fill a ConstellationContext, build() expands the centre ring
 * by ring, and the tests compare ring order, edges, radii and the count of withheld notes exactly.
 * Order matters throughout, since the result has to be the same for the same input. Some tests
 * also call the steps behind build() directly, such as boardDocuments, documentTasks and
 * expandDocument, to see results that the ring limits would hide.
 */
#include "dodormap/ConstellationBuilder.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// One fixed time serves as both the context's clock and the base for timestamps, so sorting by age
// and overdue checks do not depend on when the tests run.
const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

// The label is derived from the id so that a test can tell a node taken from the graph from one
// made out of a card or a placeholder.
DodorMapNode graphNode(const QString &id, DodorMapNode::Kind kind, std::optional<QString> colorHex = {})
{
    DodorMapNode node;
    node.id = id;
    node.kind = std::move(kind);
    node.label = u"label of "_s + id;
    node.colorHex = std::move(colorHex);
    node.displayRadius = 12;
    return node;
}

// BoardEntry takes the timestamp before the folder id, the reverse of this helper's parameters.
BoardEntry entry(const QString &id, std::optional<QString> themeId, std::optional<QDateTime> timestamp)
{
    return BoardEntry{id, u"title "_s + id, u"snippet "_s + id, u"voice"_s, std::move(timestamp), std::move(themeId), 1};
}

// As with entry(), the order differs from the struct: BoardTask wants the schedule before the note
// id. Tasks are open and unscheduled unless the caller says otherwise.
BoardTask task(const QString &id, const QString &title, std::optional<QString> entryId,
               std::optional<QDateTime> scheduled = {}, bool completed = false)
{
    return BoardTask{id, title, completed, u"high"_s, std::move(scheduled), std::move(entryId), std::nullopt};
}

// Only the project and its folders are set. Tests add entries and tasks themselves, and a missing
// projectId makes the board of unfiled notes.
ProjectBoard board(std::optional<QString> projectId, QStringList themeIds)
{
    ProjectBoard made;
    made.project.id = std::move(projectId);
    made.project.name = u"Project"_s;
    for (const QString &themeId : themeIds)
        made.themes.append(BoardTheme{themeId, u"Folder"_s, {}, {}, {}, 0, false, 0, 0, {}});
    return made;
}

// Links go in through EntryLinkIndex::build, as the builder reads the index and not the raw list.
// Cards and bridges stay empty until a test adds them.
ConstellationContext context(QList<DodorMapNode> nodes, std::optional<ProjectBoard> projectBoard = {},
                             QList<DodorEntryLink> links = {})
{
    ConstellationContext made;
    made.graph.nodes = std::move(nodes);
    made.links = EntryLinkIndex::build(std::move(links));
    made.board = std::move(projectBoard);
    made.now = now;
    return made;
}

// Keeps the order of the nodes, so comparing the result checks sorting as well as membership.
QStringList ids(const QList<DodorMapNode> &nodes)
{
    QStringList list;
    for (const DodorMapNode &node : nodes)
        list.append(node.id);
    return list;
}

// The zero padding makes text order equal number order: 09 sorts before 10, while a bare 9 would
// sort after it.
QString ordinal(int i)
{
    return QString::number(i).rightJustified(2, u'0');
}

} // namespace

TEST(ConstellationBuilderTest, CentreComesFromTheGraphOrTheCardsOrNowhere)
{
    // The graph holds only P, so both notes have to be resolved from their cards, and the folder F
    // that the first card names has no node.
    ConstellationContext map = context({graphNode(u"P"_s, DodorMapNode::Kind::project(), u"#e51195"_s)});
    map.cards.insert(u"card"_s, EntryCard{u"card"_s, u"Card title"_s, u"snippet"_s, u"text"_s, now, u"P"_s, u"F"_s, 2});
    map.cards.insert(u"loose"_s, EntryCard{u"loose"_s, u""_s, u"s"_s, {}, {}, {}, {}, 0});

    // An unknown centre gives no constellation at all, unlike an unknown neighbour, which gets a
    // placeholder node.
    EXPECT_EQ(ConstellationBuilder::build(u"missing"_s, 1, map), std::nullopt);

    const std::optional<Constellation> fromCard = ConstellationBuilder::build(u"card"_s, 1, map);
    // The assertion must stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(fromCard);
    const DodorMapNode centre = *fromCard->node(u"card"_s);
    EXPECT_EQ(centre.kind, DodorMapNode::Kind::document(u"F"_s));
    EXPECT_EQ(centre.label, u"Card title"_s);
    // The card has no colour of its own; this one is taken from the graph node of its project P.
    EXPECT_EQ(centre.colorHex, u"#e51195"_s);
    EXPECT_EQ(centre.openTaskCount, 2);
    EXPECT_EQ(centre.displayRadius, 6.5);
    EXPECT_EQ(centre.projectId, u"P"_s);
    EXPECT_EQ(centre.timestamp, now);

    // A card without folder or project hangs under "unfiled".
    const DodorMapNode loose = ConstellationBuilder::resolveNode(u"loose"_s, map);
    EXPECT_EQ(loose.kind, DodorMapNode::Kind::document(u"unfiled"_s));
    EXPECT_EQ(loose.projectId, u"unfiled"_s);
    EXPECT_EQ(loose.colorHex, std::nullopt);
}

// Growth stops at the first ring that comes out empty, and that ring stays in the result. A depth
// of 3 therefore still gives one ring, and a depth of 0 is treated like 1.
TEST(ConstellationBuilderTest, LonelyCentreGivesOneEmptyRingWhateverTheDepth)
{
    const ConstellationContext map = context({graphNode(u"P"_s, DodorMapNode::Kind::project())});
    for (int depth : {0, 1, 3}) {
        const std::optional<Constellation> built = ConstellationBuilder::build(u"P"_s, depth, map);
        ASSERT_TRUE(built) << depth;
        // The inner braces are one ring without ids, which is not the same as having no rings.
        EXPECT_EQ(built->rings, (QList<QStringList>{{}})) << depth;
        EXPECT_EQ(built->ringRadii, (QList<double>{150.0})) << depth;
        EXPECT_EQ(ids(built->nodes), (QStringList{u"P"_s})) << depth;
        EXPECT_TRUE(built->edges.isEmpty()) << depth;
        EXPECT_EQ(built->withheldCount, 0) << depth;
    }
}

TEST(ConstellationBuilderTest, FolderCentreTakesItsProjectAndTheEightNewestNotes)
{
    // The inserts and swaps below put the entries out of time order on purpose, so the expected
    // order can only come from sorting.
    ProjectBoard projectBoard = board(u"P"_s, {u"F"_s});
    // n00 is the newest; n07 and n08 share a time (id order decides); n10 has no time at all.
    for (int i = 0; i < 9; ++i)
        projectBoard.entries.append(entry(u"n"_s + ordinal(i), u"F"_s, now.addSecs(-3600 * qMin(i, 7))));
    projectBoard.entries.insert(3, entry(u"n10"_s, u"F"_s, std::nullopt));
    std::swap(projectBoard.entries[0], projectBoard.entries[5]);
    std::swap(projectBoard.entries[8], projectBoard.entries[9]);
    // This note is as new as n00 but lies in folder G, so it would take a place near the front if
    // the folder filter failed.
    projectBoard.entries.append(entry(u"elsewhere"_s, u"G"_s, now));
    // Three cases: an open task on a shown note, a completed one on the same note, and an open one
    // on n08, which the limit keeps out together with its task.
    projectBoard.tasks = {task(u"t1"_s, u"Call"_s, u"n01"_s), task(u"t2"_s, u"Done"_s, u"n01"_s, {}, true),
                          task(u"t3"_s, u"Late"_s, u"n08"_s)};
    const ConstellationContext map =
        context({graphNode(u"P"_s, DodorMapNode::Kind::project()), graphNode(u"F"_s, DodorMapNode::Kind::theme(u"P"_s))},
                projectBoard);

    const Constellation built = *ConstellationBuilder::build(u"F"_s, 1, map);
    // The project comes first, then the notes from newest to oldest, each followed by its open
    // tasks: t1 sits right behind n01.
    EXPECT_EQ(built.rings, (QList<QStringList>{{u"P"_s, u"n00"_s, u"n01"_s, u"t1"_s, u"n02"_s, u"n03"_s, u"n04"_s,
                                                 u"n05"_s, u"n06"_s, u"n07"_s}}));
    // Ten notes are in the folder and eight are shown, so n08 and n10 are withheld. Withheld tasks
    // are not counted, or t3 would make this 3.
    EXPECT_EQ(built.withheldCount, 2);
    // The radius grows by 6 for each node in the ring, and P and t1 count too: 1 project, 8 notes
    // and 1 task make 10, giving 210.
    EXPECT_EQ(built.ringRadii, (QList<double>{150.0 + 6.0 * 10}));
    EXPECT_EQ(built.edges.first(), (DodorMapEdge{u"F"_s, u"P"_s, DodorMapEdge::Kind::parent(), 1.0, false}));
    EXPECT_TRUE(built.edges.contains(DodorMapEdge{u"t1"_s, u"n01"_s, DodorMapEdge::Kind::parent(), 1.0, false}));
    // One edge for each ring member. The task's edge leads to its note n01 and not to the centre,
    // although both are in the same ring.
    EXPECT_EQ(built.edges.size(), 10);

    const DodorMapNode note = *built.node(u"n01"_s);
    EXPECT_EQ(note.kind, DodorMapNode::Kind::document(u"F"_s));
    // The project is not stored on the entry; it has to be found through the board or the folder.
    EXPECT_EQ(note.projectId, u"P"_s);
    EXPECT_EQ(note.snippet, u"snippet n01"_s);
    EXPECT_EQ(note.sourceType, u"voice"_s);
    // Nodes are sorted by id, the centre among them.
    EXPECT_EQ(ids(built.nodes), (QStringList{u"F"_s, u"P"_s, u"n00"_s, u"n01"_s, u"n02"_s, u"n03"_s, u"n04"_s,
                                             u"n05"_s, u"n06"_s, u"n07"_s, u"t1"_s}));

    // The folder's full list: equal times by id, the note without a time last.
    EXPECT_EQ(ids(ConstellationBuilder::boardDocuments(u"P"_s, u"F"_s, map)).mid(7),
              (QStringList{u"n07"_s, u"n08"_s, u"n10"_s}));
    EXPECT_TRUE(ConstellationBuilder::boardDocuments(u"P"_s, u"nofolder"_s, map).isEmpty());
}

TEST(ConstellationBuilderTest, ProjectCentreSharesOneBudgetAcrossTheSecondRing)
{
    ProjectBoard projectBoard = board(u"P"_s, {u"F1"_s, u"F2"_s});
    // The notes of F2 are put on the board before those of F1, so a ring that followed board order
    // would start with b00.
    for (int i = 0; i < 10; ++i)
        projectBoard.entries.append(entry(u"b"_s + ordinal(i), u"F2"_s, now.addSecs(-60 * i)));
    for (int i = 0; i < 12; ++i)
        projectBoard.entries.append(entry(u"a"_s + ordinal(i), u"F1"_s, now.addSecs(-60 * i)));
    projectBoard.tasks = {task(u"ta"_s, u"Follow up"_s, u"a03"_s)};
    // P stands between its two folders, so their order has to come from their places in the list
    // and not from being next to the project.
    const ConstellationContext map =
        context({graphNode(u"F1"_s, DodorMapNode::Kind::theme(u"P"_s)), graphNode(u"P"_s, DodorMapNode::Kind::project()),
                 graphNode(u"F2"_s, DodorMapNode::Kind::theme(u"P"_s))},
                projectBoard);

    const Constellation built = *ConstellationBuilder::build(u"P"_s, 2, map);
    EXPECT_EQ(ConstellationBuilder::build(u"P"_s, 2, map), built);
    ASSERT_EQ(built.rings.size(), 2);
    // Folders in graph order.
    EXPECT_EQ(built.rings.at(0), (QStringList{u"F1"_s, u"F2"_s}));
    // The second ring has room for 16 notes shared by all folders. F1 is expanded first and uses
    // 12, which leaves 4 for F2. The task ta follows its note a03 and uses none of that room.
    QStringList second;
    for (int i = 0; i < 12; ++i) {
        second.append(u"a"_s + ordinal(i));
        if (i == 3)
            second.append(u"ta"_s);
    }
    for (int i = 0; i < 4; ++i)
        second.append(u"b"_s + ordinal(i));
    EXPECT_EQ(built.rings.at(1), second);
    // F2 has 10 notes and shows 4; F1 withholds none.
    EXPECT_EQ(built.withheldCount, 6);
    // The rings hold 2 and 17 nodes, 16 notes and a task, so the radii are 162 and 382. The 130 is
    // the distance added for the second ring.
    EXPECT_EQ(built.ringRadii, (QList<double>{150.0 + 12, 150.0 + 130 + 6.0 * 17}));
}

TEST(ConstellationBuilderTest, ProjectCentreBringsBridgedProjectsLooseNotesAndLooseTasks)
{
    ProjectBoard projectBoard = board(u"P"_s, {});
    projectBoard.entries = {entry(u"n1"_s, {}, now)};
    projectBoard.tasks = {task(u"loose"_s, u"Loose"_s, {}), task(u"onNote"_s, u"On note"_s, u"n1"_s)};
    ConstellationContext map = context(
        {graphNode(u"P"_s, DodorMapNode::Kind::project()), graphNode(u"Q"_s, DodorMapNode::Kind::project())}, projectBoard);
    // P is the first end of one bridge and the second end of another, so both ends have to be
    // looked at. The third bridge does not touch P and brings in neither Q's neighbour R nor a
    // second Q.
    map.bridges = {ProjectBridge{u"P"_s, u"Q"_s, 3, {u"x"_s}, 0.7}, ProjectBridge{u"A"_s, u"P"_s, 1, {}, 0.5},
                   ProjectBridge{u"Q"_s, u"R"_s, 1, {}, 0.5}};

    const Constellation built = *ConstellationBuilder::build(u"P"_s, 1, map);
    // A is bridged but not in the graph, so it is left out.
    EXPECT_EQ(built.rings.at(0), (QStringList{u"Q"_s, u"n1"_s, u"loose"_s, u"onNote"_s}));
    // The bridge's 0.7 and 3 go into the edge kind, while the edge's own fourth value stays at 1.0
    // as for a parent edge.
    EXPECT_EQ(built.edges.at(0),
              (DodorMapEdge{u"P"_s, u"Q"_s, DodorMapEdge::Kind::related(0.7, {}, 3), 1.0, false}));
    // A task without a note hangs directly under the project, pointing from the child to its
    // parent.
    EXPECT_EQ(built.edges.at(2), (DodorMapEdge{u"loose"_s, u"P"_s, DodorMapEdge::Kind::parent(), 1.0, false}));

    // A board of another project gives no notes without folder for this one.
    map.board->project.id = u"other"_s;
    EXPECT_TRUE(ConstellationBuilder::boardDocuments(u"P"_s, std::nullopt, map).isEmpty());
    // Loose tasks carry no project id of their own, so the board's project decides whose they are.
    EXPECT_TRUE(ConstellationBuilder::looseTasks(u"P"_s, map).isEmpty());
    // ...while notes still get their tasks from it.
    EXPECT_EQ(ids(ConstellationBuilder::documentTasks(u"n1"_s, map)), (QStringList{u"onNote"_s}));
    // The board without a project is the "unfiled" one.
    map.board->project.id.reset();
    EXPECT_EQ(ids(ConstellationBuilder::boardDocuments(std::nullopt, std::nullopt, map)), (QStringList{u"n1"_s}));
    // The folder slot is filled with "unfiled" even though neither a project nor a folder was
    // given.
    EXPECT_EQ(ConstellationBuilder::boardDocuments(std::nullopt, std::nullopt, map).first().kind,
              DodorMapNode::Kind::document(u"unfiled"_s));
}

TEST(ConstellationBuilderTest, NoteCentreTakesItsStrongestNeighboursThenTasksThenFolder)
{
    QList<DodorEntryLink> links;
    // Strength rises with the number, from 0.50 for m00 to 0.69 for m19, so the strongest
    // neighbours are the last ones added. Only m19 has the final flag set, which its edge must
    // carry over.
    for (int i = 0; i < 20; ++i)
        links.append(DodorEntryLink{u"N"_s, u"m"_s + ordinal(i), 0.5 + 0.01 * i, {u"tag"_s}, u"P"_s, u"P"_s, i == 19});
    ProjectBoard projectBoard = board(u"P"_s, {u"F"_s});
    projectBoard.tasks = {task(u"tN"_s, u"Write"_s, u"N"_s)};
    // N has to stay the third node in this list, because later lines reach it as index 2.
    ConstellationContext map = context({graphNode(u"P"_s, DodorMapNode::Kind::project()),
                                        graphNode(u"F"_s, DodorMapNode::Kind::theme(u"P"_s)),
                                        graphNode(u"N"_s, DodorMapNode::Kind::document(u"F"_s)),
                                        graphNode(u"m18"_s, DodorMapNode::Kind::document(u"F"_s))},
                                       projectBoard, links);
    map.cards.insert(u"m17"_s, EntryCard{u"m17"_s, u"From a card"_s, u"s"_s, {}, {}, u"P"_s, {}, 0});

    const Constellation built = *ConstellationBuilder::build(u"N"_s, 1, map);
    QStringList expected;
    // The first ring takes eight neighbours, m19 down to m12. The note's task and its folder come
    // after them and do not use up that limit.
    for (int i = 19; i >= 12; --i)
        expected.append(u"m"_s + ordinal(i));
    expected << u"tN"_s << u"F"_s;
    EXPECT_EQ(built.rings.at(0), expected);
    // Twenty linked notes less the eight shown leaves 12.
    EXPECT_EQ(built.withheldCount, 12);
    // The graph's node wins over a card; a card over a placeholder.
    EXPECT_EQ(built.node(u"m18"_s)->label, u"label of m18"_s);
    EXPECT_EQ(built.node(u"m17"_s)->label, u"From a card"_s);
    // m16 is neither in the graph nor among the cards, so only its id is known: the label stays
    // empty and the project becomes "unfiled".
    EXPECT_EQ(built.node(u"m16"_s)->label, QString());
    EXPECT_EQ(built.node(u"m16"_s)->projectId, u"unfiled"_s);
    // The strength is written as the same expression that built the link, since the comparison of
    // doubles is exact and a literal 0.69 could differ in the last bit.
    EXPECT_EQ(built.edges.at(0), (DodorMapEdge{u"N"_s, u"m19"_s, DodorMapEdge::Kind::semantic(0.5 + 0.01 * 19, {u"tag"_s}),
                                               0.5 + 0.01 * 19, true}));
    EXPECT_EQ(built.edges.last(), (DodorMapEdge{u"N"_s, u"F"_s, DodorMapEdge::Kind::parent(), 1.0, false}));

    // A budget of 0 takes nothing and withholds every neighbour; never below 0.
    const ConstellationExpansion none = ConstellationBuilder::expandDocument(map.graph.nodes.at(2), 0, map);
    EXPECT_EQ(none.withheld, 20);
    EXPECT_EQ(none.used, 0);

    // A note filed straight under its project does not pull the project in.
    map.graph.nodes[2].kind = DodorMapNode::Kind::document(u"P"_s);
    // Here the note's folder id equals the project id, which marks a note without a folder in
    // between.
    const Constellation underProject = *ConstellationBuilder::build(u"N"_s, 1, map);
    EXPECT_FALSE(underProject.rings.at(0).contains(u"P"_s));
}

TEST(ConstellationBuilderTest, KeepsOneEdgePerKindAndPair)
{
    // A and B link both ways; A's folder F is also (oddly) one of A's link neighbours.
    const QList<DodorEntryLink> links = {
        DodorEntryLink{u"A"_s, u"B"_s, 0.9, {}, u"P"_s, u"P"_s, false},
        DodorEntryLink{u"A"_s, u"F"_s, 0.8, {}, u"P"_s, u"P"_s, false},
    };
    const ConstellationContext map = context({graphNode(u"P"_s, DodorMapNode::Kind::project()),
                                              graphNode(u"F"_s, DodorMapNode::Kind::theme(u"P"_s)),
                                              graphNode(u"A"_s, DodorMapNode::Kind::document(u"F"_s)),
                                              graphNode(u"B"_s, DodorMapNode::Kind::document(u"P"_s))},
                                             std::nullopt, links);
    const Constellation built = *ConstellationBuilder::build(u"A"_s, 2, map);
    int semanticAB = 0;
    int semanticAF = 0;
    int parentAF = 0;
    // involves() ignores direction, so an edge stored the other way round, B to A, would be
    // counted as a duplicate as well.
    for (const DodorMapEdge &edge : built.edges) {
        const bool ab = edge.involves(u"A"_s) && edge.involves(u"B"_s);
        const bool af = edge.involves(u"A"_s) && edge.involves(u"F"_s);
        const bool semantic = edge.kind.kind == DodorMapEdge::Kind::Case::semantic;
        semanticAB += ab && semantic;
        semanticAF += af && semantic;
        parentAF += af && !semantic;
    }
    EXPECT_EQ(semanticAB, 1);
    EXPECT_EQ(semanticAF, 1);
    EXPECT_EQ(parentAF, 1);
    // F is reached twice, as a link neighbour and as the folder, but takes only one place in the
    // ring.
    EXPECT_EQ(built.rings.at(0), (QStringList{u"B"_s, u"F"_s}));
    // Ring 2: F brings its project; B's link back to A is already known.
    EXPECT_EQ(built.rings.at(1), (QStringList{u"P"_s}));
}

TEST(ConstellationBuilderTest, TasksAreOverdueBeforeNowAndSortedByTitleThenGreaterId)
{
    // t-done and t-other would sort to the front by title, so they show up at once if completed
    // tasks or another note's tasks slip through.
    ProjectBoard projectBoard = board(u"P"_s, {});
    projectBoard.tasks = {
        task(u"t-early"_s, u"Same"_s, u"N"_s, now.addSecs(-1)),
        task(u"t-now"_s, u"Same"_s, u"N"_s, now),
        task(u"t-none"_s, u"Alpha"_s, u"N"_s),
        task(u"t-done"_s, u"Alpha"_s, u"N"_s, now.addSecs(-60), true),
        task(u"t-other"_s, u"Alpha"_s, u"M"_s),
    };
    // The graph is empty: documentTasks needs only the note id and the board, not a node for the
    // note.
    const ConstellationContext map = context({}, projectBoard);
    const QList<DodorMapNode> tasks = ConstellationBuilder::documentTasks(u"N"_s, map);
    // Alpha comes before Same. The two tasks titled Same are told apart by id in descending order,
    // so t-now comes before t-early.
    EXPECT_EQ(ids(tasks), (QStringList{u"t-none"_s, u"t-now"_s, u"t-early"_s}));
    EXPECT_FALSE(tasks.at(0).isOverdue);
    // A task due exactly now is not overdue yet; one second earlier is.
    EXPECT_FALSE(tasks.at(1).isOverdue);
    EXPECT_TRUE(tasks.at(2).isOverdue);
    EXPECT_EQ(tasks.at(2).kind, DodorMapNode::Kind::task(u"N"_s));
    EXPECT_EQ(tasks.at(2).displayRadius, 3.5);
    EXPECT_EQ(tasks.at(2).priority, u"high"_s);
    EXPECT_EQ(tasks.at(2).projectId, std::nullopt);
}

TEST(ConstellationBuilderTest, TaskCentreWithAnUnknownNoteGetsAPlaceholderParent)
{
    const ConstellationContext map = context({graphNode(u"T"_s, DodorMapNode::Kind::task(u"gone"_s))});
    const Constellation built = *ConstellationBuilder::build(u"T"_s, 2, map);
    ASSERT_EQ(built.rings.size(), 2);
    EXPECT_EQ(built.rings.at(0), (QStringList{u"gone"_s}));
    // The placeholder's folder is "unfiled", which has no node and is not pulled in, so the second
    // ring is empty but still listed.
    EXPECT_TRUE(built.rings.at(1).isEmpty());
    const DodorMapNode parent = *built.node(u"gone"_s);
    EXPECT_EQ(parent.label, QString());
    EXPECT_EQ(parent.projectId, u"unfiled"_s);
    EXPECT_EQ(parent.kind, DodorMapNode::Kind::document(u"unfiled"_s));
    EXPECT_EQ(built.edges, (QList<DodorMapEdge>{{u"T"_s, u"gone"_s, DodorMapEdge::Kind::parent(), 1.0, false}}));
    // One node in the first ring gives 150 + 6 = 156; the empty second ring gives 150 + 130 = 280.
    EXPECT_EQ(built.ringRadii, (QList<double>{156.0, 280.0}));
}

TEST(ConstellationTest, EqualityHashAndLookup)
{
    // The values are, in order, the centre id, rings, nodes, edges, withheld count and ring radii.
    const Constellation one{u"C"_s, {{u"a"_s}}, {DodorMapNode{}}, {}, 2, {156.0}};
    Constellation same = one;
    EXPECT_EQ(one, same);
    EXPECT_EQ(qHash(one), qHash(same));
    same.withheldCount = 3;
    EXPECT_NE(one, same);
    EXPECT_EQ(one.node(u"missing"_s), std::nullopt);

    const ConstellationTuning tuning = ConstellationTuning::standard();
    // ringRadius counts rings from 0 and adds 6 for each node: 150 + 6 * 10 = 210.
    EXPECT_EQ(tuning.ringRadius(0, 10), 210.0);
    EXPECT_EQ(tuning.ringRadius(1, 0), 280.0);
    // treeRadius counts from 1 and ignores how full a ring is: 300 for the first, then 260 more
    // for each. Ring 0 is treated like ring 1.
    EXPECT_EQ(tuning.treeRadius(0), 300.0);
    EXPECT_EQ(tuning.treeRadius(1), 300.0);
    EXPECT_EQ(tuning.treeRadius(2), 560.0);
    EXPECT_EQ(tuning.treeRadius(3), 820.0);
}
