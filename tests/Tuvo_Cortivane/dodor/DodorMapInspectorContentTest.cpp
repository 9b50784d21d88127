/*
 * Checks the plain values behind the map inspector without building a view.
 * DodorMapInspectorContent::make takes an exploration and a Lookup and returns the texts, flags
 * and rows, while InspectorHover turns reported frames and a pointer into a node id. The small
 * builders below make nodes, edges and an exploration with one centre, and Known answers the
 * lookups from a fixed list. Tables of cases feed one shared block of expectations, so a case
 * differs from its neighbours only in the fields it lists. No state passes from one test to the
 * next.
 */
#include "DodorMapInspectorContent.h"
#include "InspectorHover.h"
#include "SymbolCatalog.h"

#include "dodormap/DodorNetworkPalette.h"
#include "notes/EntrySourceType.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace dodor_inspector_content {

using Kind = DodorMapNode::Kind;
using Centre = DodorMapInspectorContent::CenterKind;

// These two have the UUID form, unlike the short ids such as t1 or n1 used for categories and
// records.
const QString projectA = QStringLiteral("1a000000-0000-4000-8000-000000000001");
const QString projectB = QStringLiteral("1b000000-0000-4000-8000-000000000002");

// Sets only what the parameters name. Tests that need a record count, a colour or the unfiled flag
// set it on the returned node, so a forgotten field keeps the default of DodorMapNode.
DodorMapNode mapNode(QString id, Kind kind, QString label, std::optional<QString> project = {},
                     std::optional<QString> source = {})
{
    DodorMapNode node;
    node.id = std::move(id);
    node.kind = std::move(kind);
    node.label = std::move(label);
    node.projectId = std::move(project);
    node.sourceType = std::move(source);
    return node;
}

// The 0.8 is given twice, once inside the kind and once to the edge itself, so both must change
// together. With no tags, the detail line reads "Related by content".
DodorMapEdge semanticEdge(QString a, QString b, QStringList tags = {})
{
    return DodorMapEdge{std::move(a), std::move(b), DodorMapEdge::Kind::semantic(0.8, std::move(tags)), 0.8, false};
}

// The pair count is what these edges are built for: it comes back as the count of a pair row and
// in texts such as "3 related record pairs".
DodorMapEdge relatedEdge(QString a, QString b, qint64 pairs)
{
    return DodorMapEdge{std::move(a), std::move(b), DodorMapEdge::Kind::related(std::nullopt, {}, pairs), 0.5, false};
}

// The centre has to be among the nodes as well as named by centerId. Counts, items, tasks and
// edges stay at their defaults until a test fills them.
DodorMapExploration around(const DodorMapNode &centre)
{
    DodorMapExploration exploration;
    exploration.constellation.centerId = centre.id;
    exploration.constellation.nodes = {centre};
    return exploration;
}

// The model's lookups over a fixed set of known nodes; everything known can be centred unless listed.
struct Known
{
    QHash<QString, DodorMapNode> nodes;
    // Ids listed here are still found by lookup.node, so their row stays in the list but cannot be
    // explored.
    QSet<QString> notCentrable;
    DodorMapInspectorContent::Lookup lookup;

    // Both lambdas hold this object's address, so lookup works only while the object stays where
    // it was built; a copy's lambdas would still read the first one. They read the members when
    // called, which lets a test add to notCentrable after construction.
    explicit Known(const QList<DodorMapNode> &list)
    {
        for (const DodorMapNode &node : list)
            nodes.insert(node.id, node);
        // An unknown id gives nullopt instead of a default node, and that is how make can tell
        // that a pair or another project has to be left out.
        lookup.node = [this](const QString &id) -> std::optional<DodorMapNode> {
            const auto found = nodes.constFind(id);
            return found == nodes.cend() ? std::nullopt : std::optional(*found);
        };
        // False for an id that isn't known at all, as well as for one that was listed.
        lookup.canCenter = [this](const QString &id) { return nodes.contains(id) && !notCentrable.contains(id); };
    }
};

// One centre with its expected header, list and sections. The tables fill the fields by position,
// so a new field in the middle shifts the values after it. An empty text means that the line is
// not shown.
struct HeaderCase
{
    const char *name;
    DodorMapNode centre;
    // Number of filler rows put into the list. It decides whether emptyText is expected, and for a
    // project it is also the number of categories in the header.
    qsizetype itemCount;
    Centre kind;
    QString topLabel;
    QString topSymbol;
    QString sourceLabel;
    QString recordCount;
    QString categoryCount;
    QString listTitle;
    bool openRecord;
    bool openProject;
    QString emptyText;
    bool includeSwitch;
    bool others;
};

// The cases share the same counts and the same external edge, so a difference in the result can
// come only from the centre or from the number of items.
TEST(DodorMapInspectorContent, CentreKindShapesHeaderListAndSections)
{
    // The project given to the kind is what makes the category offer its project. The later case
    // with "unfiled" in that place has no project button.
    const DodorMapNode theme = mapNode(QStringLiteral("t1"), Kind::theme(projectA), QStringLiteral("Ideas"));
    const QString noRecords = QStringLiteral("No records match this view.");
    // Empty text appears only where itemCount is 0, and its words depend on the centre: a record
    // speaks of related records, the others of the view. The record case also drops the record
    // count, although the exploration holds 7, and shows the include switch in place of the other
    // projects.
    const QList<HeaderCase> cases = {
        {"project", mapNode(projectA, Kind::project(), QStringLiteral("Roof")), 2, Centre::project,
         QStringLiteral("Inside this project"), QStringLiteral("circle.grid.2x2"), {}, QStringLiteral("7 records"),
         QStringLiteral("2 categories"), QStringLiteral("Categories"), false, true, {}, false, true},
        {"unfiled project", mapNode(QStringLiteral("unfiled"), Kind::project(), QStringLiteral("Unfiled")), 0,
         Centre::project, QStringLiteral("Inside this project"), QStringLiteral("circle.grid.2x2"), {},
         QStringLiteral("7 records"), QStringLiteral("0 categories"), QStringLiteral("Categories"), false, false,
         noRecords, false, true},
        {"category", theme, 1, Centre::category, QStringLiteral("Inside this category"),
         QStringLiteral("circle.grid.2x2"), {}, QStringLiteral("7 records"), {}, QStringLiteral("Records"), false,
         true, {}, false, true},
        {"category of the unfiled notes", mapNode(QStringLiteral("t2"), Kind::theme(QStringLiteral("unfiled")), {}),
         0, Centre::category, QStringLiteral("Inside this category"), QStringLiteral("circle.grid.2x2"), {},
         QStringLiteral("7 records"), {}, QStringLiteral("Records"), false, false, noRecords, false, true},
        {"record", mapNode(QStringLiteral("n1"), Kind::document(QStringLiteral("t1")), QStringLiteral("Quote"),
                           projectA, QStringLiteral("meeting")),
         0, Centre::record, QStringLiteral("Record connections"), QStringLiteral("point.3.connected.trianglepath.dotted"),
         QStringLiteral("Meeting"), {}, {}, QStringLiteral("Related records"), true, false,
         QStringLiteral("No related records in this project yet."), true, false},
        {"task", mapNode(QStringLiteral("k1"), Kind::task(QStringLiteral("n1")), QStringLiteral("Call"), projectA), 1,
         Centre::task, QStringLiteral("Record connections"), QStringLiteral("circle.grid.2x2"), {},
         QStringLiteral("7 records"), {}, QStringLiteral("Related records"), false, true, {}, false, true},
    };
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        DodorMapExploration exploration = around(c.centre);
        // Given to record centres too, so that their empty recordCountText proves the count is
        // held back and not just absent.
        exploration.recordCount = 7;
        exploration.externalRecordCount = 2;
        // One edge between two known projects gives one row under the other projects, except for a
        // record, which hides that section.
        exploration.externalProjects = {relatedEdge(projectA, projectB, 4)};
        // The fillers i0, i1 and so on are not in Known. Only their number matters here, so they
        // are categories even under a centre that would list records.
        for (qsizetype i = 0; i < c.itemCount; ++i)
            exploration.items.append(mapNode(QStringLiteral("i%1").arg(i), Kind::theme(projectA), QStringLiteral("I")));
        // For a centre outside both ends of the edge, the other end is its source.
        Known known({mapNode(projectA, Kind::project(), QStringLiteral("Roof")),
                     mapNode(projectB, Kind::project(), QStringLiteral("Garden"))});
        const auto content = DodorMapInspectorContent::make(exploration, known.lookup);
        EXPECT_EQ(content.centerKind, c.kind);
        EXPECT_EQ(content.title, c.centre.label);
        EXPECT_EQ(content.topLabel, c.topLabel);
        EXPECT_EQ(content.topSymbol, c.topSymbol);
        EXPECT_EQ(content.sourceLabel, c.sourceLabel);
        EXPECT_EQ(content.recordCountText, c.recordCount);
        EXPECT_EQ(content.categoryCountText, c.categoryCount);
        EXPECT_EQ(content.listTitle, c.listTitle);
        EXPECT_EQ(content.showsOpenRecord, c.openRecord);
        EXPECT_EQ(content.showsOpenProject, c.openProject);
        EXPECT_EQ(content.emptyText, c.emptyText);
        EXPECT_EQ(content.showsIncludeSwitch, c.includeSwitch);
        // The number is externalRecordCount, 2 here, and the title stays empty when the switch is
        // hidden.
        EXPECT_EQ(content.includeTitle, c.includeSwitch ? QStringLiteral("Include other projects (2)") : QString());
        EXPECT_EQ(content.showsOthers, c.others);
        EXPECT_EQ(content.others.size(), c.others ? 1 : 0);
        // No case sets relationships, so the section between items has nothing to show, whatever
        // the centre.
        EXPECT_FALSE(content.showsBetween) << "no relationships";
    }
}

// The switch depends on externalRecordCount alone: at 0 there is nothing to include and it is
// hidden, and at 1 it appears with that number in its title.
TEST(DodorMapInspectorContent, RecordSwitchNeedsARecordElsewhere)
{
    const DodorMapNode record = mapNode(QStringLiteral("n1"), Kind::document(projectA), QStringLiteral("Quote"), projectA);
    DodorMapExploration exploration = around(record);
    // With nothing known, the result can't come from looking up a node.
    Known known({});
    exploration.externalRecordCount = 0;
    EXPECT_FALSE(DodorMapInspectorContent::make(exploration, known.lookup).showsIncludeSwitch);
    exploration.externalRecordCount = 1;
    EXPECT_EQ(DodorMapInspectorContent::make(exploration, known.lookup).includeTitle,
              QStringLiteral("Include other projects (1)"));
}

// One row node seen from one centre, with the edges that may link them and the line expected under
// the row's title.
struct DetailCase
{
    const char *name;
    DodorMapNode centre;
    DodorMapNode node;
    QList<DodorMapEdge> relationships;
    QString expected;
};

// A record centre gives place and relation, such as "This project · roof". A category centre gives
// the source type and, if there are some, the number of related records. A category row gives only
// its record count.
TEST(DodorMapInspectorContent, DetailLinesNamePlaceAndRelation)
{
    const DodorMapNode recordCentre =
        mapNode(QStringLiteral("c"), Kind::document(projectA), QStringLiteral("Centre"), projectA);
    const DodorMapNode categoryCentre = mapNode(QStringLiteral("t"), Kind::theme(projectA), QStringLiteral("Ideas"));
    // The id is "r" in every call, so an edge concerns this record exactly when one of its ends is
    // "r". Only the project and the source type vary.
    const auto related = [](std::optional<QString> project, std::optional<QString> source = {}) {
        return mapNode(QStringLiteral("r"), Kind::document(QStringLiteral("x")), QStringLiteral("R"),
                       std::move(project), std::move(source));
    };
    // Left out of Known on purpose, so its name can't be found and the line falls back to "Other
    // project".
    const QString stranger = QStringLiteral("1c000000-0000-4000-8000-000000000003");
    // Shares the id "r", so the edge in its case does touch it. The expected "12 records" shows
    // that for a category the count wins over the relation.
    DodorMapNode busyTheme = mapNode(QStringLiteral("r"), Kind::theme(projectA), QStringLiteral("Busy"));
    busyTheme.entryCount = 12;
    // Direction does not matter: the three-tag edge runs from r to c and still counts, and only
    // roof and quote of its tags are shown. In "first touching edge decides", c–z does not touch
    // r, the parent edge r–t does and gives "In this category", and the later tag is never
    // reached. With two related, r–a and b–r count and a–b does not.
    const QList<DetailCase> cases = {
        {"category row", recordCentre, busyTheme, {semanticEdge(QStringLiteral("c"), QStringLiteral("r"))},
         QStringLiteral("12 records")},
        {"same project, no tags", recordCentre, related(projectA), {semanticEdge(QStringLiteral("c"), QStringLiteral("r"))},
         QStringLiteral("This project · Related by content")},
        {"three tags show two", recordCentre, related(projectA),
         {semanticEdge(QStringLiteral("r"), QStringLiteral("c"),
                       {QStringLiteral("roof"), QStringLiteral("quote"), QStringLiteral("june")})},
         QStringLiteral("This project · roof, quote")},
        {"one tag", recordCentre, related(projectA),
         {semanticEdge(QStringLiteral("c"), QStringLiteral("r"), {QStringLiteral("roof")})},
         QStringLiteral("This project · roof")},
        {"no project, unfiled node known", recordCentre, related({}),
         {semanticEdge(QStringLiteral("c"), QStringLiteral("r"))}, QStringLiteral("Unfiled notes · Related by content")},
        {"other known project", recordCentre, related(projectB),
         {semanticEdge(QStringLiteral("c"), QStringLiteral("r"))}, QStringLiteral("Garden · Related by content")},
        {"other unknown project", recordCentre, related(stranger),
         {semanticEdge(QStringLiteral("c"), QStringLiteral("r"))}, QStringLiteral("Other project · Related by content")},
        {"first touching edge decides", recordCentre, related(projectA),
         {semanticEdge(QStringLiteral("c"), QStringLiteral("z"), {QStringLiteral("no")}),
          DodorMapEdge{QStringLiteral("r"), QStringLiteral("t"), DodorMapEdge::Kind::parent(), 1, false},
          semanticEdge(QStringLiteral("c"), QStringLiteral("r"), {QStringLiteral("later")})},
         QStringLiteral("This project · In this category")},
        {"record centre, untouched", recordCentre, related(projectA), {}, QStringLiteral("Record")},
        {"meeting alone", categoryCentre, related(projectA, QStringLiteral("meeting")), {}, QStringLiteral("Meeting")},
        {"meeting with two related", categoryCentre, related(projectA, QStringLiteral("meeting")),
         {semanticEdge(QStringLiteral("r"), QStringLiteral("a")), semanticEdge(QStringLiteral("b"), QStringLiteral("r")),
          semanticEdge(QStringLiteral("a"), QStringLiteral("b"))},
         QStringLiteral("Meeting · 2 related")},
        {"unknown source", categoryCentre, related(projectA, QStringLiteral("fax")), {}, QStringLiteral("Record")},
    };
    // projectA is missing here, yet its cases expect "This project": that text comes from
    // comparing the record's project with the centre's and needs no lookup.
    Known known({mapNode(projectB, Kind::project(), QStringLiteral("Garden")),
                 mapNode(QStringLiteral("unfiled"), Kind::project(), QStringLiteral("Unfiled notes"))});
    for (const DetailCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DodorMapInspectorContent::recordDetail(c.node, c.centre, c.relationships, known.lookup), c.expected);
    }
    // A record without a project takes its place name from the "unfiled" node. When that node is
    // unknown too, the line falls back to "Other project".
    Known empty({});
    EXPECT_EQ(DodorMapInspectorContent::recordDetail(related({}), recordCentre,
                                                     {semanticEdge(QStringLiteral("c"), QStringLiteral("r"))},
                                                     empty.lookup),
              QStringLiteral("Other project · Related by content"));
    // The number is the count stored in the edge, and the two ends play no part in the text.
    EXPECT_EQ(DodorMapInspectorContent::relationDescription(relatedEdge(projectA, projectB, 3)),
              QStringLiteral("3 related record pairs"));
}

// Unknown ends drop pairs and other projects, but a listed item that can't be centred keeps its
// row with its actions off.
TEST(DodorMapInspectorContent, RowsLeaveOutWhatTheModelDoesNotKnow)
{
    const DodorMapNode centre = mapNode(projectA, Kind::project(), QStringLiteral("Roof"));
    const DodorMapNode t1 = mapNode(QStringLiteral("t1"), Kind::theme(projectA), QStringLiteral("Quotes"));
    // Known but not among the items, which shows that a pair needs its ends to be known, not to be
    // listed.
    const DodorMapNode t2 = mapNode(QStringLiteral("t2"), Kind::theme(projectA), QStringLiteral("Gutters"));
    const DodorMapNode note = mapNode(QStringLiteral("n1"), Kind::document(QStringLiteral("t1")), QStringLiteral("Call"), projectA);
    // Known like the others, then added to notCentrable below, so it tests a row that exists but
    // can't be explored.
    const DodorMapNode locked = mapNode(QStringLiteral("n2"), Kind::document(QStringLiteral("t1")), QStringLiteral("Far"), projectA);
    const DodorMapNode garden = mapNode(projectB, Kind::project(), QStringLiteral("Garden"));
    const DodorMapNode unfiled = mapNode(QStringLiteral("unfiled"), Kind::project(), QStringLiteral("Unfiled"));
    DodorMapExploration exploration = around(centre);
    exploration.items = {t1, note, locked};
    // Three edges give two pairs: "gone" is not known, so the second is dropped and the third
    // moves up to index 1.
    exploration.relationships = {relatedEdge(QStringLiteral("t1"), QStringLiteral("t2"), 3),
                                 relatedEdge(QStringLiteral("t1"), QStringLiteral("gone"), 1),
                                 semanticEdge(QStringLiteral("t2"), QStringLiteral("t1"))};
    // The first edge names the centre's project last and the second names it first, so the row has
    // to pick the other end in both directions. The far end of the third is not known.
    exploration.externalProjects = {relatedEdge(projectB, projectA, 2), relatedEdge(projectA, QStringLiteral("unfiled"), 1),
                                    relatedEdge(projectA, QStringLiteral("1d000000-0000-4000-8000-000000000009"), 5)};
    Known known({t1, t2, note, locked, garden, unfiled});
    known.notCentrable.insert(QStringLiteral("n2"));
    const auto content = DodorMapInspectorContent::make(exploration, known.lookup);

    // Three rows for three items: being unable to centre on n2 does not remove it.
    ASSERT_EQ(content.items.size(), 3);
    EXPECT_EQ(content.items[0].probeId, QStringLiteral("item-row"));
    EXPECT_EQ(content.items[1].probeId, QStringLiteral("item-row-n1"));
    // The same form of key that the hover frames use, so a frame reported under it can be matched
    // with this row.
    EXPECT_EQ(content.items[1].frameKey, QStringLiteral("row:n1"));
    EXPECT_FALSE(content.items[0].showsOpen) << "a category opens nothing";
    EXPECT_TRUE(content.items[1].showsOpen);
    EXPECT_FALSE(content.items[2].canExplore);
    EXPECT_FALSE(content.items[2].showsOpen) << "what cannot be explored cannot be opened";

    EXPECT_TRUE(content.showsBetween);
    ASSERT_EQ(content.pairs.size(), 2) << "the pair with an unknown end is left out";
    // The key keeps the direction of the edge, so the pair t2→t1 below gets a key of its own
    // although it joins the same two nodes.
    EXPECT_EQ(content.pairs[0].frameKey(), QStringLiteral("pair:t1→t2"));
    EXPECT_EQ(content.pairs[0].count, 3);
    // The source is the edge's first end, here t2, and its label comes from the lookup.
    EXPECT_EQ(content.pairs[1].sourceLabel, QStringLiteral("Gutters"));
    // A semantic edge carries no pair count, and that is kept apart from a count of 0.
    EXPECT_EQ(content.pairs[1].count, std::nullopt);

    EXPECT_EQ(content.othersTitle, QStringLiteral("Other projects (3)")) << "counts edges, shown or not";
    // One fewer than the title says, since the edge to the unknown project gives no row.
    ASSERT_EQ(content.others.size(), 2);
    EXPECT_EQ(content.others[0].id, projectB) << "the end that is not the centre's project";
    EXPECT_EQ(content.others[0].detail, QStringLiteral("2 related record pairs"));
    EXPECT_TRUE(content.others[0].showsOpen);
    EXPECT_EQ(content.others[0].probeId, QStringLiteral("others-row"));
    EXPECT_EQ(content.others[1].id, QStringLiteral("unfiled"));
    EXPECT_FALSE(content.others[1].showsOpen) << "no project page for the unfiled notes";
}

// The special anchor goes to one row only, the first whose task has an entryId, so a probe that
// looks for it finds a single place.
TEST(DodorMapInspectorContent, FirstTaskWithARecordCarriesItsOwnAnchor)
{
    const DodorMapNode centre = mapNode(projectA, Kind::project(), QStringLiteral("Roof"));
    DodorMapExploration exploration = around(centre);
    // k1 has no record and is passed over, k2 takes the anchor, and k3 has a record too but comes
    // too late, so it keeps the common id.
    exploration.tasks = {BoardTask{.id = QStringLiteral("k1"), .title = QStringLiteral("Loose")},
                         BoardTask{.id = QStringLiteral("k2"), .title = QStringLiteral("Call"), .entryId = QStringLiteral("n1")},
                         BoardTask{.id = QStringLiteral("k3"), .title = QStringLiteral("Pay"), .entryId = QStringLiteral("n2")}};
    // The task rows are built from the tasks alone and appear though the lookup knows nothing.
    Known known({});
    const auto content = DodorMapInspectorContent::make(exploration, known.lookup);
    EXPECT_EQ(content.tasksTitle, QStringLiteral("Open tasks (3)"));
    ASSERT_EQ(content.tasks.size(), 3);
    EXPECT_EQ(content.tasks[0].probeId, QStringLiteral("tasks-row"));
    EXPECT_EQ(content.tasks[1].probeId, QStringLiteral("task-with-record"));
    EXPECT_EQ(content.tasks[2].probeId, QStringLiteral("tasks-row"));
    EXPECT_EQ(content.tasks[0].frameKey(), QString()) << "a standalone task reports no frame";
    EXPECT_EQ(content.tasks[1].frameKey(), QStringLiteral("task:k2"));
}

// Colour is chosen in order: an unfiled record takes the palette's unfiled fill, then a node's own
// colour applies, and brand pink is left for the rest.
TEST(DodorMapInspectorContent, IconsFollowTheMapsDiscs)
{
    DodorMapNode loose = mapNode(QStringLiteral("u"), Kind::document(QStringLiteral("x")), {}, {}, QStringLiteral("voice"));
    loose.isUnfiled = true;
    // Set so that the test can tell the order: if the node's own colour were looked at first, this
    // green would come back instead of the unfiled fill.
    loose.colorHex = QStringLiteral("#00ff00");
    DodorMapNode tinted = mapNode(QStringLiteral("p"), Kind::project(), {});
    tinted.colorHex = QStringLiteral("#4A90E2");
    const DodorMapNode plain = mapNode(QStringLiteral("t"), Kind::theme(QStringLiteral("p")), {});
    // Only the unfiled fill is looked up by appearance. The other two expectations are the same in
    // light and dark.
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        EXPECT_EQ(DodorMapInspectorContent::iconColor(loose, look), DodorNetworkPalette::forColorScheme(look).unfiledFill);
        // The node's value has a leading # and this one has none, so both spellings must give the
        // same colour.
        EXPECT_EQ(DodorMapInspectorContent::iconColor(tinted, look), Color::fromHex(u"4A90E2"));
        EXPECT_EQ(DodorMapInspectorContent::iconColor(plain, look), Color::brandPink());
    }
    const DodorMapNode centre = mapNode(QStringLiteral("p"), Kind::project(), QStringLiteral("P"));
    DodorMapExploration exploration = around(centre);
    exploration.items = {tinted, plain, loose, mapNode(QStringLiteral("d"), Kind::document(QStringLiteral("t")), {})};
    // The four item rows are built although no node is known; the lookup drops pairs and other
    // projects, not items.
    Known known({});
    const auto content = DodorMapInspectorContent::make(exploration, known.lookup);
    QStringList symbols;
    for (const auto &row : content.items)
        symbols.append(row.symbol);
    // The voice record gets its symbol from its source type, and the last one, which has no source
    // type, falls back to the plain document.
    EXPECT_EQ(symbols, (QStringList{QStringLiteral("folder.fill"), QStringLiteral("circle.grid.2x2.fill"),
                                    QStringLiteral("waveform"), QStringLiteral("doc.text")}));
}

// The message and the failure flag are plain fields of the lookup, read anew at every make, so the
// test changes them between calls.
TEST(DodorMapInspectorContent, StatusAndRetryFollowTheModel)
{
    const DodorMapNode record = mapNode(QStringLiteral("n"), Kind::document(projectA), QStringLiteral("N"), projectA);
    const DodorMapNode project = mapNode(projectA, Kind::project(), QStringLiteral("P"));
    Known known({});
    known.lookup.statusMessage = QStringLiteral("Copied 1 note.");
    known.lookup.hydrationFailed = true;
    const auto forRecord = DodorMapInspectorContent::make(around(record), known.lookup);
    EXPECT_EQ(forRecord.statusMessage, QStringLiteral("Copied 1 note."));
    EXPECT_TRUE(forRecord.showsRetry);
    // The same lookup still holds the message, so the empty text comes from the kind of centre.
    const auto forProject = DodorMapInspectorContent::make(around(project), known.lookup);
    EXPECT_EQ(forProject.statusMessage, QString()) << "only a record centre has the copy command";
    known.lookup.hydrationFailed = false;
    EXPECT_FALSE(DodorMapInspectorContent::make(around(record), known.lookup).showsRetry);
    // A default exploration has no centre node, and this gives the kind none instead of a guess
    // from other fields.
    EXPECT_EQ(DodorMapInspectorContent::make(DodorMapExploration(), known.lookup).centerKind, Centre::none);
}

// This list is kept by hand: a symbol newly drawn by the inspector is covered only once its name
// is added here.
TEST(DodorMapInspectorContent, EverySymbolItDrawsIsInTheCatalogue)
{
    QStringList names = {QStringLiteral("circle.grid.2x2"), QStringLiteral("circle.grid.2x2.fill"),
                         QStringLiteral("point.3.connected.trianglepath.dotted"), QStringLiteral("folder.fill"),
                         QStringLiteral("doc.text"), QStringLiteral("xmark"), QStringLiteral("chevron.right"),
                         QStringLiteral("arrow.up.right"), QStringLiteral("arrow.turn.down.right"),
                         QStringLiteral("circle"), QStringLiteral("sidebar.right")};
    // The source type symbols come from the enumeration, so a type added there is checked without
    // touching this test.
    for (const EntrySourceType type : allEntrySourceTypes())
        names.append(symbolName(type));
    for (const QString &name : names)
        EXPECT_TRUE(SymbolCatalog::knows(name)) << name.toStdString();
}

// One pointer position and the node id it should hit, where nullopt means no hit. withViewport
// says whether the frame of the visible list is reported too.
struct HitCase
{
    const char *name;
    std::optional<QPointF> pointer;
    bool withViewport;
    std::optional<QString> expected;
};

// A hit needs the pointer inside the visible list first and inside a row second, because rows
// scrolled out of sight still report their frames.
TEST(InspectorHover, OnlyRowsInsideTheVisibleListAreHit)
{
    // The list shows y 100...300; "row:gone" was scrolled up under the header.
    InspectorHoverFrames::Value frames{
        {QStringLiteral("row:gone"), {QStringLiteral("gone"), QRectF(0, 40, 292, 40)}},
        {QStringLiteral("row:a"), {QStringLiteral("a"), QRectF(0, 120, 292, 40)}},
        {QStringLiteral("pair:s→t"), {QStringLiteral("s"), QRectF(0, 160, 292, 40)}},
    };
    // Edges are half open: row a covers y 120 up to but not including 160, so 160 belongs to the
    // pair below and no point hits two touching rows. The same holds for x, where 0 is inside and
    // 292 is not. A pointer at y 50 lies in the frame of "row:gone" but above the list's top at
    // 100.
    const QList<HitCase> cases = {
        {"no pointer", std::nullopt, true, std::nullopt},
        {"over the header, where a scrolled row lies", QPointF(10, 50), true, std::nullopt},
        {"over a row", QPointF(10, 130), true, QStringLiteral("a")},
        {"a row's top edge is inside", QPointF(0, 120), true, QStringLiteral("a")},
        {"its bottom edge belongs to the next", QPointF(10, 160), true, QStringLiteral("s")},
        {"right edge is outside", QPointF(292, 130), true, std::nullopt},
        {"in the list between rows", QPointF(10, 250), true, std::nullopt},
        {"without a visible list", QPointF(10, 130), false, std::nullopt},
    };
    for (const HitCase &c : cases) {
        SCOPED_TRACE(c.name);
        InspectorHover hover;
        hover.pointer = c.pointer;
        hover.frames = frames;
        // Covers y 100 to 300. Leaving it out makes the same point that hits row a miss, so
        // without a known list nothing is hit.
        if (c.withViewport)
            hover.frames.insert(InspectorHoverFrames::viewportKey, {std::nullopt, QRectF(0, 100, 292, 200)});
        EXPECT_EQ(hover.hitNodeID(), c.expected);
    }
    InspectorHover nothing;
    nothing.pointer = QPointF(1, 1);
    EXPECT_EQ(nothing.hitNodeID(), std::nullopt) << "no frames reported";
}

// Reports are merged by key: a repeated key takes the newest frame, and keys missing from a later
// report stay.
TEST(InspectorHover, LaterReportWinsItsKey)
{
    InspectorHoverFrames::Value value = InspectorHoverFrames::defaultValue();
    InspectorHoverFrames::reduce(value, {{QStringLiteral("row:a"), {QStringLiteral("a"), QRectF(0, 0, 1, 1)}},
                                         {QStringLiteral("viewport"), {std::nullopt, QRectF(0, 0, 9, 9)}}});
    // Names only the row, which moved from y 0 to 5. The viewport from the first report must
    // survive, hence two entries below and not one or three.
    InspectorHoverFrames::reduce(value, {{QStringLiteral("row:a"), {QStringLiteral("a"), QRectF(0, 5, 1, 1)}}});
    ASSERT_EQ(value.size(), 2);
    EXPECT_EQ(value.value(QStringLiteral("row:a")).frame, QRectF(0, 5, 1, 1));
    EXPECT_EQ(value.value(QStringLiteral("viewport")).frame, QRectF(0, 0, 9, 9));
}

} // namespace dodor_inspector_content
