/*
 * Builds an EntryLinkIndex from hand-written links and checks its three answers: the neighbours of
 * a note, the project of a note, and the bridges between projects. The index is built once from
 * the full list and then queried, so the order of the links matters where two of them disagree.
 * The last two tests cover the step before that, where DodorEntryLink rows are decoded from JSON
 * and one bad row makes the whole call throw.
 */
#include "dodormap/EntryLinkIndex.h"
#include "support/JsonDecodingError.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Tags and the one-sided flag come last here so that most cases can leave them out, while the
// struct itself takes the tags before the two projects. Passing {} for a project means no project
// at all, not an empty name.
DodorEntryLink link(const QString &source, const QString &target, double cosine, std::optional<QString> sourceProject,
                    std::optional<QString> targetProject, QStringList tags = {}, bool oneSided = false)
{
    return DodorEntryLink{source, target, cosine, std::move(tags), std::move(sourceProject), std::move(targetProject),
                          oneSided};
}

// Keeps the order and the repeats that the index returns, so comparing the result checks sorting
// and duplicates together.
QStringList neighborIds(const EntryLinkIndex &index, const QString &id)
{
    QStringList ids;
    for (const LinkNeighbor &neighbor : index.neighbors(id))
        ids.append(neighbor.id);
    return ids;
}

} // namespace

TEST(EntryLinkIndexTest, EmptyListAnswersNothing)
{
    const EntryLinkIndex index = EntryLinkIndex::build({});
    EXPECT_TRUE(index.isEmpty());
    EXPECT_TRUE(index.neighbors(u"A"_s).isEmpty());
    // An id that no link names has no project at all. That differs from a note that is named
    // without a project, which reads as "unfiled".
    EXPECT_EQ(index.projectID(u"A"_s), std::nullopt);
    EXPECT_TRUE(index.projectBridges().isEmpty());
}

TEST(EntryLinkIndexTest, OneLinkGivesBothNeighboursBothProjectsAndOneBridge)
{
    const EntryLinkIndex index = EntryLinkIndex::build({link(u"A"_s, u"B"_s, 0.8, u"P2"_s, u"P1"_s, {u"x"_s})});
    EXPECT_FALSE(index.isEmpty());
    EXPECT_EQ(index.neighbors(u"A"_s), (QList<LinkNeighbor>{{u"B"_s, 0.8, {u"x"_s}, false}}));
    EXPECT_EQ(index.neighbors(u"B"_s), (QList<LinkNeighbor>{{u"A"_s, 0.8, {u"x"_s}, false}}));
    EXPECT_EQ(index.projectID(u"A"_s), u"P2"_s);
    EXPECT_EQ(index.projectID(u"B"_s), u"P1"_s);
    // The link runs from P2 to P1, but the bridge lists P1 first: its ends are ordered by project
    // id, not by the direction of the link.
    EXPECT_EQ(index.projectBridges(), (QList<ProjectBridge>{{u"P1"_s, u"P2"_s, 1, {u"x"_s}, 0.8}}));
}

TEST(EntryLinkIndexTest, NeighboursAreStrongestFirstThenByIdAndKeepEveryRow)
{
    const EntryLinkIndex index = EntryLinkIndex::build({
        link(u"N"_s, u"c"_s, 0.7, {}, {}),
        link(u"N"_s, u"b"_s, 0.9, {}, {}),
        link(u"a"_s, u"N"_s, 0.7, {}, {}, {}, true),
        // The same pair again and a note linked to itself: nothing is merged.
        link(u"b"_s, u"N"_s, 0.5, {}, {}),
        link(u"S"_s, u"S"_s, 0.4, {}, {}),
    });
    // The cosines are 0.9, 0.7, 0.7 and 0.5. At 0.7 a comes before c by id, although c's link was
    // listed first, and b appears once for each of its two links.
    EXPECT_EQ(neighborIds(index, u"N"_s), (QStringList{u"b"_s, u"a"_s, u"c"_s, u"b"_s}));
    // A one-sided link still shows on both sides.
    EXPECT_TRUE(index.neighbors(u"N"_s).at(1).isOneSided);
    EXPECT_TRUE(index.neighbors(u"a"_s).at(0).isOneSided);
    // Each end of a link adds a neighbour entry, so a note linked to itself gets two.
    EXPECT_EQ(neighborIds(index, u"S"_s), (QStringList{u"S"_s, u"S"_s}));
}

TEST(EntryLinkIndexTest, TheLastLinkNamingANoteDecidesItsProject)
{
    const EntryLinkIndex index = EntryLinkIndex::build({
        link(u"A"_s, u"B"_s, 0.8, u"P1"_s, {}),
        link(u"C"_s, u"A"_s, 0.8, u"P3"_s, u"P2"_s),
        // Within one link the target's write comes second.
        link(u"D"_s, u"D"_s, 0.8, u"P4"_s, u"P5"_s),
    });
    // The first link writes P1 for A as its source, then the second writes P2 for A as its target,
    // and the later write stands.
    EXPECT_EQ(index.projectID(u"A"_s), u"P2"_s);
    EXPECT_EQ(index.projectID(u"B"_s), u"unfiled"_s);
    EXPECT_EQ(index.projectID(u"D"_s), u"P5"_s);
}

TEST(EntryLinkIndexTest, BridgesSumLinksBetweenTwoProjectsUnfiledIncluded)
{
    const EntryLinkIndex index = EntryLinkIndex::build({
        link(u"a1"_s, u"b1"_s, 0.9, u"P1"_s, u"P2"_s, {u"c"_s, u"a"_s, u"d"_s}),
        link(u"b2"_s, u"a2"_s, 0.6, u"P2"_s, u"P1"_s, {u"c"_s, u"b"_s, u"e"_s}),
        link(u"a3"_s, u"b3"_s, 0.3, u"P1"_s, u"P2"_s, {u"b"_s, u"a"_s, u"c"_s}),
        // Inside one project, and between two notes without a project: no bridge.
        link(u"a1"_s, u"a2"_s, 0.9, u"P1"_s, u"P1"_s),
        link(u"u1"_s, u"u2"_s, 0.9, {}, {}),
        // A note without a project and a note of P3.
        link(u"u1"_s, u"c1"_s, 0.5, {}, u"P3"_s, {u"z"_s, u"z"_s}),
        // Two pairs with one link each: ordered by a, then by b.
        link(u"c1"_s, u"b1"_s, 0.4, u"P3"_s, u"P2"_s),
    });
    const QList<ProjectBridge> bridges = index.projectBridges();
    ASSERT_EQ(bridges.size(), 3);
    EXPECT_EQ(bridges.at(0).a, u"P1"_s);
    EXPECT_EQ(bridges.at(0).b, u"P2"_s);
    EXPECT_EQ(bridges.at(0).linkCount, 3);
    // The average is (0.9 + 0.6 + 0.3) / 3, with the link from P2 to P1 counted in the same pair.
    // The sum is rounded in floating point, hence the tolerance.
    EXPECT_NEAR(bridges.at(0).averageCosine, 0.6, 1e-12);
    // c 3, a 2, b 2, d 1, e 1: ties by tag, cut to four.
    EXPECT_EQ(bridges.at(0).sharedTags, (QStringList{u"c"_s, u"a"_s, u"b"_s, u"d"_s}));
    // "unfiled" sorts like any other project id, so it lands after P3 and becomes the b side even
    // though its note was the link's source.
    EXPECT_EQ(bridges.at(1), (ProjectBridge{u"P2"_s, u"P3"_s, 1, {}, 0.4}));
    // A tag listed twice in one link counts twice, but is one tag.
    EXPECT_EQ(bridges.at(2), (ProjectBridge{u"P3"_s, u"unfiled"_s, 1, {u"z"_s}, 0.5}));
}

TEST(DodorEntryLinkTest, DecodesRowsAndReadsMutualTheOtherWayRound)
{
    const QList<DodorEntryLink> links = DodorEntryLink::listFromJson(R"([
        {"sourceEntryId": "a", "targetEntryId": "b", "cosine": 0.75, "sharedTags": ["x", "y"],
         "sourceProjectId": "P1", "targetProjectId": null, "mutual": false, "rank": 3},
        {"sourceEntryId": "a", "targetEntryId": "c", "cosine": 1, "mutual": true},
        {"sourceEntryId": "a", "targetEntryId": "d", "cosine": 0.5, "mutual": null, "sharedTags": null},
        {"sourceEntryId": "a", "targetEntryId": "e", "cosine": 0.5}
    ])");
    ASSERT_EQ(links.size(), 4);
    // The flag is turned round on the way in: "mutual": false becomes one-sided true. The unknown
    // key "rank" is ignored, and a null project reads as none.
    EXPECT_EQ(links.at(0), link(u"a"_s, u"b"_s, 0.75, u"P1"_s, {}, {u"x"_s, u"y"_s}, true));
    EXPECT_EQ(links.at(1), link(u"a"_s, u"c"_s, 1.0, {}, {}));
    // A null or absent "mutual" counts as mutual, and null or absent tags give an empty list.
    EXPECT_EQ(links.at(2), link(u"a"_s, u"d"_s, 0.5, {}, {}));
    EXPECT_EQ(links.at(3), link(u"a"_s, u"e"_s, 0.5, {}, {}));
}

TEST(DodorEntryLinkTest, OneBadRowRejectsTheWholeList)
{
    const char *good = R"({"sourceEntryId": "a", "targetEntryId": "b", "cosine": 0.5})";
    const struct
    {
        const char *row;
        const char *why;
    } cases[] = {
        {R"({"sourceEntryId": "a", "targetEntryId": "b"})", "missing cosine"},
        {R"({"sourceEntryId": "a", "targetEntryId": "b", "cosine": null})", "null cosine"},
        {R"({"targetEntryId": "b", "cosine": 0.5})", "missing source"},
        {R"({"sourceEntryId": null, "targetEntryId": "b", "cosine": 0.5})", "null source"},
        {R"({"sourceEntryId": "a", "cosine": 0.5})", "missing target"},
        {R"({"sourceEntryId": "a", "targetEntryId": "b", "cosine": "0.5"})", "cosine as text"},
        {R"({"sourceEntryId": "a", "targetEntryId": "b", "cosine": 0.5, "mutual": "no"})", "mutual as text"},
        {R"({"sourceEntryId": "a", "targetEntryId": "b", "cosine": 0.5, "sharedTags": "x"})", "tags not a list"},
    };
    for (const auto &testCase : cases) {
        // The valid row comes first, so the throw also shows that rows already read are not
        // returned as a partial list.
        const QByteArray list = QByteArray("[") + good + "," + testCase.row + "]";
        EXPECT_THROW(DodorEntryLink::listFromJson(list), JsonDecodingError) << testCase.why;
    }
    // The valid row decodes by itself, which ties the failures above to the second row.
    EXPECT_EQ(DodorEntryLink::listFromJson(QByteArray("[") + good + "]").size(), 1);
}
