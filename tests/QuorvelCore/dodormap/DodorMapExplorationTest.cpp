/*
 * Runs DodorMapExploration::build on small hand-made graphs and checks the page of items it puts
 * around a chosen centre, along with the catalog, relationships, tasks and counts that come with
 * it. Builders make nodes, links, cards and tasks, contextOf packs them into a
 * ConstellationContext, and explore runs the build for one centre id. Results are mostly compared
 * as ordered id lists through idsOf, so a changed sort order fails just as a missing node does.
 * Each test makes its own context and changes no shared state, so the tests can run in any order.
 */
#include "DodorMapNetworkFixture.h"

#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorMapExploration.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace dodor_exploration {

using namespace quorvel::test;

// The "now" of every context made here and the base of the note times. A fixed UTC value keeps
// time windows independent of the day and time zone the tests run in.
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// The task count, radius and search rank matter to the opened-board test, which expects 2 and 17
// to survive when the board replaces the project and the rank to be cleared.
DodorMapNode projectNode(const QString &id, std::optional<QString> color = {})
{
    DodorMapNode node;
    node.id = id;
    node.label = u"Project "_s + id;
    node.colorHex = std::move(color);
    node.openTaskCount = 2;
    node.displayRadius = 17;
    node.searchRank = 4;
    return node;
}

// The owning project is held in the kind, as the theme's parent. entryCount is free of the graph's
// notes: a test may claim 20 entries and add only 15 notes.
DodorMapNode themeNode(const QString &id, const QString &project, qint64 entryCount = 1)
{
    DodorMapNode node;
    node.id = id;
    node.kind = DodorMapNode::Kind::theme(project);
    node.label = u"Theme "_s + id;
    node.entryCount = entryCount;
    return node;
}

// The theme becomes the parent in the kind, while the project is stored apart from it. A note can
// therefore name a theme and still have no project, as "loose" and "keep" do.
DodorMapNode noteNode(const QString &id, const QString &theme, std::optional<QString> project,
                      std::optional<QDateTime> timestamp = {})
{
    DodorMapNode node;
    node.id = id;
    node.kind = DodorMapNode::Kind::document(theme);
    node.label = u"Note "_s + id;
    node.projectId = std::move(project);
    node.timestamp = std::move(timestamp);
    return node;
}

// The project ids travel with the link because an end may have no node. For the note "far" the
// link's "q" is what gives the placeholder its project.
DodorEntryLink noteLink(const QString &source, const QString &target, double cosine,
                        std::optional<QString> sourceProject = {}, std::optional<QString> targetProject = {},
                        bool oneSided = false)
{
    DodorEntryLink link;
    link.sourceEntryId = source;
    link.targetEntryId = target;
    link.cosine = cosine;
    link.sourceProjectId = std::move(sourceProject);
    link.targetProjectId = std::move(targetProject);
    link.isOneSided = oneSided;
    return link;
}

// Filled by position, so the values must stay in the order of EntryCard's members. The closing 3
// comes back as the open task count of the note made from the card.
EntryCard card(const QString &id, std::optional<QString> project, std::optional<QString> theme,
               QString title = u"Card"_s, std::optional<QString> sourceType = {})
{
    return EntryCard{id, std::move(title), u"card snippet"_s, std::move(sourceType), kNow, std::move(project),
                     std::move(theme), 3};
}

// A task can hang on a note, on a theme, on both or on neither; TasksFollowTheCentre uses all four
// combinations.
BoardTask task(const QString &id, std::optional<QString> entryId, std::optional<QString> themeId = {},
               bool completed = false)
{
    return BoardTask{id, u"Task "_s + id, completed, {}, {}, std::move(entryId), std::move(themeId)};
}

// Cards and bridges start empty; a test that needs them adds them to the returned context before
// exploring.
ConstellationContext contextOf(QList<DodorMapNode> nodes, QList<DodorEntryLink> links = {},
                               std::optional<ProjectBoard> board = {})
{
    ConstellationContext context;
    context.graph.nodes = std::move(nodes);
    context.links = EntryLinkIndex::build(std::move(links));
    context.board = std::move(board);
    context.now = kNow;
    return context;
}

// A missing result is reported with the centre's id but does not end the test: value_or supplies
// an empty exploration, so the checks that follow have something to read. Where no result is
// expected, call build directly, since this helper would count that as a failure.
DodorMapExploration explore(const QString &centre, const ConstellationContext &context,
                            const DocumentFilter &filter = {}, qsizetype page = 0, bool includeOthers = false,
                            qsizetype capacity = 10)
{
    const std::optional<DodorMapExploration> exploration =
        DodorMapExploration::build(centre, context, filter, page, includeOthers, capacity);
    EXPECT_TRUE(exploration.has_value()) << centre.toStdString();
    return exploration.value_or(DodorMapExploration{});
}

QStringList idsOf(const QList<DodorMapNode> &nodes)
{
    QStringList ids;
    for (const DodorMapNode &node : nodes)
        ids.append(node.id);
    return ids;
}

// An edge id reads "source→target", so these lists check direction as well as order.
QStringList idsOf(const QList<DodorMapEdge> &edges)
{
    QStringList ids;
    for (const DodorMapEdge &edge : edges)
        ids.append(edge.id());
    return ids;
}

QStringList idsOf(const QList<BoardTask> &tasks)
{
    QStringList ids;
    for (const BoardTask &task : tasks)
        ids.append(task.id);
    return ids;
}

// Looks in the catalog rather than the constellation, so it also finds nodes that are not on the
// shown page. An unknown id fails the check and yields a default node.
DodorMapNode catalogNode(const DodorMapExploration &exploration, const QString &id)
{
    const std::optional<DodorMapNode> node = firstDodorMapNodeWithId(exploration.catalog, id);
    EXPECT_TRUE(node.has_value()) << id.toStdString();
    return node.value_or(DodorMapNode{});
}

DocumentFilter voiceOnly()
{
    DocumentFilter filter;
    filter.sourceType = EntrySourceType::voice;
    return filter;
}

// A theme with 23 notes an hour apart (n00 newest) and an empty theme.
ConstellationContext twentyThreeNotes()
{
    // Ids are padded to two digits, n00 to n22, so that text order and number order agree.
    QList<DodorMapNode> nodes = {projectNode(u"p"_s), themeNode(u"t"_s, u"p"_s, 23), themeNode(u"empty"_s, u"p"_s, 0)};
    for (int i = 0; i < 23; ++i)
        nodes.append(noteNode(u"n%1"_s.arg(i, 2, 10, QLatin1Char('0')), u"t"_s, u"p"_s, kNow.addSecs(-3600 * i)));
    return contextOf(nodes);
}

TEST(DodorMapExplorationTest, CapacityIsClampedToFourToTen)
{
    const ConstellationContext context = twentyThreeNotes();
    const struct
    {
        // Requests under 4, zero and negative ones included, are raised to 4; those over 10 are
        // lowered to 10.
        qsizetype requested;
        qsizetype clamped;
    } cases[] = {{0, 4}, {3, 4}, {4, 4}, {5, 5}, {7, 7}, {10, 10}, {25, 10}, {-2, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requested);
        const DodorMapExploration exploration = explore(u"t"_s, context, {}, 0, false, c.requested);
        EXPECT_EQ(exploration.pageCapacity, c.clamped);
        // The theme's 23 notes can fill even the largest page, so the ring's length reveals the
        // capacity in use. With fewer than ten notes the upper limit would not show.
        EXPECT_EQ(exploration.constellation.rings.value(0).size(), c.clamped);
    }
}

TEST(DodorMapExplorationTest, TwentyThreeItemsMakeThreePages)
{
    const ConstellationContext context = twentyThreeNotes();
    const struct
    {
        // At ten per page, 23 notes split into 10, 10 and 3. A page past the end falls back to the
        // last one, so 5 shows page 2, and -1 shows page 0. The withheld count takes in notes on
        // both sides of the page: page 1 shows 10 and withholds 13.
        qsizetype requested;
        qsizetype shown;
        qsizetype onPage;
        qint64 withheld;
    } cases[] = {{0, 0, 10, 13}, {1, 1, 10, 13}, {2, 2, 3, 20}, {5, 2, 3, 20}, {-1, 0, 10, 13}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requested);
        const DodorMapExploration exploration = explore(u"t"_s, context, {}, c.requested);
        EXPECT_EQ(exploration.page, c.shown);
        EXPECT_EQ(exploration.pageCount(), 3);
        EXPECT_EQ(exploration.items.size(), 23);
        EXPECT_EQ(exploration.recordCount, 23);
        EXPECT_EQ(exploration.constellation.withheldCount, c.withheld);
        // Must be an ASSERT, because rings[0] and then ring[0] are read next and would be out of
        // range in an empty list.
        ASSERT_EQ(exploration.constellation.rings.size(), 1);
        const QStringList ring = exploration.constellation.rings[0];
        ASSERT_EQ(ring.size(), c.onPage);
        // Newest first, so page p starts at note 10p.
        EXPECT_EQ(ring[0], u"n%1"_s.arg(c.shown * 10, 2, 10, QLatin1Char('0')));
        // The centre comes first, then the page items in ring order.
        EXPECT_EQ(idsOf(exploration.constellation.nodes), QStringList{u"t"_s} + ring);
        // One parent edge from each page item to the theme.
        EXPECT_EQ(exploration.constellation.edges.size(), c.onPage);
        EXPECT_EQ(exploration.constellation.edges.last().targetId, u"t"_s);
        EXPECT_EQ(exploration.constellation.ringRadii, QList<double>{300.0});
        // Without an id argument the lookup gives the centre.
        EXPECT_EQ(dodorMapNodeWithId(exploration)->id, u"t"_s);
    }

    // A centre without items still has one page and one ring, which is empty, so page 0 exists
    // even here.
    const DodorMapExploration empty = explore(u"empty"_s, context);
    EXPECT_EQ(empty.page, 0);
    EXPECT_EQ(empty.pageCount(), 1);
    EXPECT_EQ(empty.constellation.rings, QList<QStringList>{QStringList{}});
    EXPECT_EQ(empty.constellation.withheldCount, 0);
    EXPECT_EQ(idsOf(empty.constellation.nodes), QStringList{u"empty"_s});
    EXPECT_EQ(DodorMapExploration::unsortedThemeId(u"p"_s), u"dodor-unsorted:p"_s);
}

TEST(DodorMapExplorationTest, CardsBecomeNotesAndTheOpenedBoardReplacesItsProject)
{
    // "gone" is not a theme of the board, so e2 ends up under Unsorted. "dup" comes twice with
    // different source types, and e3 has an empty title. With the 100 entries of "big" that is 105
    // entries but 104 distinct ids.
    QList<BoardEntry> entries = {networkEntry(u"e1"_s, u"t1"_s, u"voice"_s), networkEntry(u"e2"_s, u"gone"_s, u"voice"_s),
                                 networkEntry(u"dup"_s, u"t1"_s, u"text"_s), networkEntry(u"dup"_s, u"t1"_s, u"voice"_s),
                                 networkEntry(u"e3"_s, u"t1"_s, u"text"_s, u""_s)};
    for (int i = 0; i < 100; ++i)
        entries.append(networkEntry(u"many%1"_s.arg(i), u"big"_s, u"voice"_s));
    // "t1" is listed twice and must give one node. "big" is declared with a count of 0, yet 100 is
    // expected below: the count comes from the entries.
    ProjectBoard board = projectBoard(
        u"p"_s, {networkTheme(u"t1"_s), networkTheme(u"empty"_s), networkTheme(u"big"_s, 0, u"#big"_s), networkTheme(u"t1"_s)},
        entries);
    // The graph's own theme and note of p are there to be replaced by the board; "keep" and q lie
    // outside p and must stay.
    ConstellationContext context = contextOf(
        {projectNode(u"p"_s, u"#p"_s), themeNode(u"oldTheme"_s, u"p"_s), noteNode(u"old"_s, u"oldTheme"_s, u"p"_s),
         noteNode(u"keep"_s, u"x"_s, std::nullopt), projectNode(u"q"_s, u"#q"_s)},
        {}, board);
    // The map keys differ from the card ids; the nodes are found under the card ids.
    context.cards.insert(u"k1"_s, card(u"c1"_s, std::nullopt, std::nullopt, u""_s));
    context.cards.insert(u"k2"_s, card(u"c2"_s, u"q"_s, u"tq"_s, u"Card"_s, u"voice"_s));
    context.cards.insert(u"k3"_s, card(u"old"_s, u"p"_s, u"t1"_s)); // dropped with the board's project

    const DodorMapExploration all = explore(u"p"_s, context);
    const DodorMapNode c1 = catalogNode(all, u"c1"_s);
    // A card without a project is put in "unfiled", under that project's own unsorted theme.
    EXPECT_EQ(c1.projectId, u"unfiled"_s);
    EXPECT_EQ(c1.kind, DodorMapNode::Kind::document(u"dodor-unsorted:unfiled"_s));
    EXPECT_EQ(c1.label, u"Untitled record"_s);
    EXPECT_EQ(c1.displayRadius, 10.0);
    EXPECT_EQ(c1.openTaskCount, 3);
    EXPECT_EQ(catalogNode(all, u"c2"_s).colorHex, u"#q"_s);

    // The project's graph notes, themes and cards are gone; other records stay.
    const QStringList catalog = idsOf(all.catalog);
    EXPECT_FALSE(catalog.contains(u"old"_s));
    EXPECT_FALSE(catalog.contains(u"oldTheme"_s));
    EXPECT_TRUE(catalog.contains(u"keep"_s));
    // The expected order is QString's operator<, which compares code units and ignores the locale.
    QStringList sorted = catalog;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(catalog, sorted);
    // The catalog's index finds each of its nodes where it is, and nothing else.
    EXPECT_EQ(all.catalogIndex.size(), all.catalog.size());
    for (qsizetype i = 0; i < all.catalog.size(); ++i)
        EXPECT_EQ(all.catalogIndex.value(all.catalog.at(i).id, -1), i) << all.catalog.at(i).id.toStdString();

    const DodorMapNode e2 = catalogNode(all, u"e2"_s);
    EXPECT_EQ(e2.kind.parentId, u"dodor-unsorted:p"_s);
    EXPECT_EQ(e2.colorHex, u"#p"_s);
    EXPECT_EQ(e2.projectId, u"p"_s);
    EXPECT_EQ(catalogNode(all, u"e3"_s).label, u"Untitled record"_s);
    const DodorMapNode unsorted = catalogNode(all, u"dodor-unsorted:p"_s);
    EXPECT_EQ(unsorted.label, u"Unsorted"_s);
    EXPECT_EQ(unsorted.emoji, u"\U0001F4E5"_s);
    EXPECT_EQ(unsorted.colorHex, u"#p"_s);

    const struct
    {
        // The radius starts at 22 and grows by 1.6 times the square root of the entry count, up to
        // 34. Three entries give about 24.77; 100 would give 38 and are held at 34. A theme
        // without a colour takes the project's.
        const char16_t *theme;
        qint64 entries;
        double radius;
        const char16_t *color;
    } themes[] = {{u"empty", 0, 22.0, u"#p"}, {u"t1", 3, 22.0 + 1.6 * std::sqrt(3.0), u"#p"}, {u"big", 100, 34.0, u"#big"}};
    for (const auto &t : themes) {
        const DodorMapNode theme = catalogNode(all, QString::fromUtf16(t.theme));
        SCOPED_TRACE(theme.id.toStdString());
        EXPECT_EQ(theme.entryCount, t.entries);
        EXPECT_DOUBLE_EQ(theme.displayRadius, t.radius);
        EXPECT_EQ(theme.colorHex, QString::fromUtf16(t.color));
    }
    const DodorMapNode project = catalogNode(all, u"p"_s);
    // Three notes in t1, 100 in "big" and e2 under Unsorted; the second "dup" adds nothing.
    EXPECT_EQ(project.entryCount, 104);
    EXPECT_EQ(project.colorHex, u"#p"_s);
    EXPECT_EQ(project.displayRadius, 17.0);
    EXPECT_EQ(project.openTaskCount, 2);
    EXPECT_FALSE(project.searchRank.has_value());

    // With a voice filter the first "dup" (text) is met and rejected, so the voice one is dropped too.
    const DodorMapExploration voice = explore(u"p"_s, context, voiceOnly());
    EXPECT_FALSE(firstDodorMapNodeWithId(voice.catalog, u"dup"_s).has_value());
    // c1 has no source type, so a voice filter rejects it, while c2 is a voice card.
    EXPECT_FALSE(firstDodorMapNodeWithId(voice.catalog, u"c1"_s).has_value());
    EXPECT_TRUE(firstDodorMapNodeWithId(voice.catalog, u"c2"_s).has_value());
    // e1 alone is left in t1. The project counts e1, e2 and the 100 of "big", which makes 102.
    EXPECT_EQ(catalogNode(voice, u"t1"_s).entryCount, 1);
    EXPECT_EQ(catalogNode(voice, u"p"_s).entryCount, 102);
    // A centre that the filter removes is treated like an unknown id: there is no exploration at
    // all.
    EXPECT_FALSE(DodorMapExploration::build(u"e3"_s, context, voiceOnly(), 0, false, 10).has_value());
    EXPECT_FALSE(DodorMapExploration::build(u"nowhere"_s, context, {}, 0, false, 10).has_value());

    // Without entries outside the board's themes there is no "Unsorted" theme.
    context.board->entries = {networkEntry(u"e1"_s, u"t1"_s)};
    EXPECT_FALSE(firstDodorMapNodeWithId(explore(u"p"_s, context).catalog, u"dodor-unsorted:p"_s).has_value());
}

// A note centre "a" in project p: b in p, x in q, a note without project, and a note not loaded.
ConstellationContext noteNeighbourhood()
{
    QList<DodorMapNode> nodes = {projectNode(u"p"_s), noteNode(u"a"_s, u"t"_s, u"p"_s), noteNode(u"b"_s, u"t"_s, u"p"_s),
                                 noteNode(u"x"_s, u"tq"_s, u"q"_s), noteNode(u"loose"_s, u"l"_s, std::nullopt)};
    // Made as a note and then given the task kind, so it has a project but must not be counted as
    // a record.
    DodorMapNode taskNode = noteNode(u"task"_s, u"a"_s, u"p"_s);
    taskNode.kind = DodorMapNode::Kind::task(u"a"_s);
    nodes.append(taskNode);
    // The opened board belongs to "other", so it replaces none of p's nodes, but its links and
    // tasks still take part.
    ProjectBoard board = projectBoard(u"other"_s, {}, {});
    board.links = {BoardLink{u"b"_s, u"a"_s, 0.99}, BoardLink{u"a"_s, u"loose"_s, 0.3},
                   BoardLink{u"x"_s, u"task"_s, 0.2}};
    board.tasks = {task(u"k1"_s, u"a"_s), task(u"k2"_s, u"a"_s, {}, true), task(u"k3"_s, u"b"_s), task(u"k4"_s, u"task"_s)};
    // The pair a and b is linked in both directions with different cosines, "far" has no node, and
    // the link from a to itself must not become a relationship.
    return contextOf(nodes,
                     {noteLink(u"a"_s, u"b"_s, 0.6, u"p"_s, u"p"_s), noteLink(u"b"_s, u"a"_s, 0.7, u"p"_s, u"p"_s, true),
                      noteLink(u"a"_s, u"x"_s, 0.9, u"p"_s, u"q"_s), noteLink(u"a"_s, u"far"_s, 0.8, u"p"_s, u"q"_s),
                      noteLink(u"a"_s, u"a"_s, 1.0), noteLink(u"task"_s, u"b"_s, 0.1)},
                     board);
}

TEST(DodorMapExplorationTest, NoteCentreKeepsItsProjectUnlessAskedAndLoadsLinkedNotes)
{
    const ConstellationContext context = noteNeighbourhood();
    const DodorMapExploration own = explore(u"a"_s, context);
    // a↔b is listed by both notes and twice each: one edge, smaller id first, from the entry met last.
    EXPECT_EQ(idsOf(own.relationships), (QStringList{u"a→b"_s}));
    // Neither the board link's 0.99 nor the one-sided 0.7 is kept; the flag below comes from the
    // same 0.6 link.
    EXPECT_EQ(own.relationships[0].strength, 0.6);
    EXPECT_FALSE(own.relationships[0].isOneSided);
    EXPECT_EQ(idsOf(own.items), QStringList{u"b"_s});
    // x, the placeholder of "far" and the board-linked loose note lead out of p.
    EXPECT_EQ(own.externalRecordCount, 3);
    EXPECT_EQ(own.recordCount, 2); // the notes a and b; the task is no note
    EXPECT_TRUE(own.constellation.edges.size() == 1 && own.constellation.edges[0].id() == u"a→b"_s);
    // k2 is completed and k3 belongs to b, so neither is listed.
    EXPECT_EQ(idsOf(own.tasks), QStringList{u"k1"_s});
    EXPECT_TRUE(own.externalProjects.isEmpty());

    // The placeholder is in the catalog even though "far" is out of scope here and is not an item.
    const DodorMapNode placeholder = catalogNode(own, u"far"_s);
    EXPECT_EQ(placeholder.label, u"Loading record\u2026"_s);
    EXPECT_EQ(placeholder.projectId, u"q"_s);
    EXPECT_EQ(placeholder.kind, DodorMapNode::Kind::document(u"dodor-unsorted:q"_s));

    const DodorMapExploration everyone = explore(u"a"_s, context, {}, 0, true);
    // The order does not follow the final strengths alone: a→b stands first with 0.6, ahead of x,
    // which is linked at 0.9.
    EXPECT_EQ(idsOf(everyone.relationships), (QStringList{u"a→b"_s, u"a→x"_s, u"a→far"_s, u"a→loose"_s}));
    EXPECT_EQ(idsOf(everyone.items), (QStringList{u"b"_s, u"x"_s, u"far"_s, u"loose"_s}));
    // Including other projects changes what is shown, not the count of records that lie outside p.
    EXPECT_EQ(everyone.externalRecordCount, 3);

    // With a filter nothing is loaded in advance: no placeholder, no item for "far".
    const DodorMapExploration filtered = explore(u"a"_s, context, voiceOnly(), 0, true);
    EXPECT_FALSE(firstDodorMapNodeWithId(filtered.catalog, u"far"_s).has_value());
    EXPECT_FALSE(idsOf(filtered.items).contains(u"far"_s));
}

TEST(DodorMapExplorationTest, NoteWithoutProjectScopesToRecordsWithoutProject)
{
    const DodorMapExploration loose = explore(u"loose"_s, noteNeighbourhood());
    // The board link to a, a note of p, leads out of the records without a project.
    EXPECT_TRUE(loose.items.isEmpty());
    EXPECT_EQ(loose.externalRecordCount, 1);
    // The one record in scope is the centre itself.
    EXPECT_EQ(loose.recordCount, 1);
}

TEST(DodorMapExplorationTest, TaskCentreOrdersItemsByScopeAndRelationshipsByStrength)
{
    const DodorMapExploration exploration = explore(u"task"_s, noteNeighbourhood(), {}, 0, true);
    // b shares the task's project and so precedes x, although x has the stronger link, 0.2 against
    // 0.1. The relationships, by contrast, put x first.
    EXPECT_EQ(idsOf(exploration.items), (QStringList{u"b"_s, u"x"_s}));
    EXPECT_EQ(idsOf(exploration.relationships), (QStringList{u"task→x"_s, u"b→task"_s}));
    EXPECT_EQ(exploration.externalRecordCount, 1);
    // Parent edges from the page items to the task follow the relationships.
    EXPECT_EQ(idsOf(exploration.constellation.edges),
              (QStringList{u"task→x"_s, u"b→task"_s, u"b→task"_s, u"x→task"_s}));
    // The relationship and the parent edge between b and the task have the same id, so the kind is
    // what tells them apart.
    EXPECT_EQ(exploration.constellation.edges[2].kind.kind, DodorMapEdge::Kind::Case::parent);
    EXPECT_EQ(idsOf(exploration.tasks), QStringList{u"k4"_s});
}

TEST(DodorMapExplorationTest, ProjectCentreCountsLinksBetweenItsThemes)
{
    // Themes are expected by falling entry count, with the empty t0 last; tq belongs to q and must
    // not appear.
    QList<DodorMapNode> nodes = {projectNode(u"p"_s), themeNode(u"ta"_s, u"p"_s, 20), themeNode(u"tb"_s, u"p"_s, 20),
                                 themeNode(u"tc"_s, u"p"_s, 2), themeNode(u"t0"_s, u"p"_s, 0),
                                 themeNode(u"tq"_s, u"q"_s, 1)};
    QList<DodorEntryLink> links;
    for (int i = 0; i < 15; ++i) {
        nodes.append(noteNode(u"a%1"_s.arg(i), u"ta"_s, u"p"_s));
        nodes.append(noteNode(u"b%1"_s.arg(i), u"tb"_s, u"p"_s));
        links.append(noteLink(u"a%1"_s.arg(i), u"b%1"_s.arg(i), 0.8));
    }
    for (int i = 0; i < 3; ++i) {
        nodes.append(noteNode(u"c%1"_s.arg(i), u"tc"_s, u"p"_s));
        links.append(noteLink(u"a%1"_s.arg(i), u"c%1"_s.arg(i), 0.8));
    }
    nodes.append(noteNode(u"same"_s, u"ta"_s, u"p"_s));
    links.append(noteLink(u"a0"_s, u"same"_s, 0.8)); // within one theme: not counted
    ConstellationContext context = contextOf(nodes, links);
    context.bridges = {ProjectBridge{u"p"_s, u"q"_s, 2, {u"tag"_s}, 0.5}, ProjectBridge{u"r"_s, u"p"_s, 7, {}, 0.5},
                       ProjectBridge{u"q"_s, u"r"_s, 9, {}, 0.5}};

    const DodorMapExploration exploration = explore(u"p"_s, context);
    EXPECT_EQ(idsOf(exploration.items), (QStringList{u"ta"_s, u"tb"_s, u"tc"_s, u"t0"_s}));
    ASSERT_EQ(exploration.relationships.size(), 2);
    EXPECT_EQ(exploration.relationships[0].id(), u"ta→tb"_s);
    // Fifteen links reach the limit of 1.0 and three give 0.3, which fits a tenth for each link.
    // The cosine of 0.8 plays no part, and the edge carries none.
    EXPECT_EQ(exploration.relationships[0].strength, 1.0);
    EXPECT_EQ(exploration.relationships[0].kind, DodorMapEdge::Kind::related(std::nullopt, {}, 15));
    EXPECT_EQ(exploration.relationships[1].id(), u"ta→tc"_s);
    EXPECT_DOUBLE_EQ(exploration.relationships[1].strength, 0.3);
    // Counts the notes in the graph, 15 + 15 + 3 + 1, not the 42 entries the themes claim.
    EXPECT_EQ(exploration.recordCount, 34);
    EXPECT_EQ(exploration.externalRecordCount, 0);
    // The bridge with 7 links comes before the one with 2, and the one between q and r does not
    // touch p. Unlike relationships, bridge edges keep the direction they were given in, hence
    // r→p.
    EXPECT_EQ(idsOf(exploration.externalProjects), (QStringList{u"r→p"_s, u"p→q"_s}));
    EXPECT_EQ(exploration.externalProjects[1].kind, DodorMapEdge::Kind::related(std::nullopt, {u"tag"_s}, 2));

    // An active filter drops the theme without notes.
    DocumentFilter filter;
    filter.window = TimeWindow::year;
    EXPECT_EQ(idsOf(explore(u"p"_s, context, filter).items), (QStringList{u"ta"_s, u"tb"_s, u"tc"_s}));
}

TEST(DodorMapExplorationTest, TasksFollowTheCentre)
{
    // Twelve entries at the default capacity of 10 leave two off the first page, and a theme's
    // tasks must not depend on which notes are shown.
    QList<BoardEntry> entries;
    for (int i = 0; i < 12; ++i)
        entries.append(networkEntry(u"e%1"_s.arg(i), u"t"_s));
    ProjectBoard board = projectBoard(u"p"_s, {networkTheme(u"t"_s), networkTheme(u"u"_s)}, entries);
    // "onLastPage" names no theme and can reach t only through its note e11. "done" matches both t
    // and e0 but is completed, so no centre lists it.
    board.tasks = {task(u"byTheme"_s, std::nullopt, u"t"_s), task(u"onLastPage"_s, u"e11"_s),
                   task(u"done"_s, u"e0"_s, u"t"_s, true), task(u"otherTheme"_s, std::nullopt, u"u"_s),
                   task(u"loose"_s, std::nullopt)};
    ConstellationContext context = contextOf({projectNode(u"p"_s), projectNode(u"q"_s)}, {}, board);

    const struct
    {
        // The project lists its open tasks even when they have neither note nor theme. q is not
        // the opened board's project and gets none.
        const char16_t *centre;
        QStringList tasks;
    } cases[] = {
        {u"t", {u"byTheme"_s, u"onLastPage"_s}},
        {u"p", {u"byTheme"_s, u"onLastPage"_s, u"otherTheme"_s, u"loose"_s}},
        {u"q", {}},
        {u"e11", {u"onLastPage"_s}},
        {u"e0", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.centre).toStdString());
        EXPECT_EQ(idsOf(explore(QString::fromUtf16(c.centre), context).tasks), c.tasks);
    }
}

} // namespace dodor_exploration
