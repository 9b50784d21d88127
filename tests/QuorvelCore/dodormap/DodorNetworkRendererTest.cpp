/*
 * Checks how a graph of linked nodes becomes a drawable frame: colours, dimming, edge look, radii,
 * moving signals, shortened titles and label places. A shared fixture pairs a graph with an engine
 * that holds positions, camera and motion clock; tests take a render input from it, change a few
 * fields and build a renderer. Some tests call single steps of the renderer, passing on the result
 * of focus() where a step needs it, while others call draw() and read the frame. Drawing also
 * writes hit regions into the engine, so the engine is both a source and a result. A test that
 * swaps the graph must set it in the engine and in the input alike.
 */
#include "dodormap/DodorMapCanvasEngine.h"
#include "dodormap/DodorMapGraph.h"
#include "dodormap/DodorNetworkPalette.h"
#include "dodormap/DodorNetworkRenderInput.h"
#include "dodormap/DodorNetworkRenderer.h"
#include "support/StableHash.h"

#include <gtest/gtest.h>

#include <QtCore/QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// The middle of this view is (500, 400). With no camera offset, world (0, 0) lands there, and the
// plate and hit region expectations below are worked out from it.
const QSizeF rendererView(1000, 800);

// The label repeats the id, so a plate's title can be predicted from the node's id. The default of
// no project suits projects and themes here, whose place in the tree comes from their kind, as
// well as loose notes.
DodorMapNode rendererNode(const QString &id, DodorMapNode::Kind kind, std::optional<QString> project = {},
                          qint64 entries = 0)
{
    DodorMapNode node;
    node.id = id;
    node.kind = std::move(kind);
    node.label = id;
    node.projectId = std::move(project);
    node.entryCount = entries;
    node.colorHex = u"3366CC"_s;
    return node;
}

DodorMapEdge rendererEdge(const QString &source, const QString &target, DodorMapEdge::Kind kind,
                          bool oneSided = false)
{
    // The fourth field is 0.5 for each edge built here, so differences in opacity, width or bend
    // between cases must come from the kind, the ends or the one-sided flag.
    return DodorMapEdge{source, target, std::move(kind), 0.5, oneSided};
}

// Two projects with a folder and notes, two loose notes, and one edge of each sort.
//   P1 ─ T1 ─ D1 ~ D2 ─ P2;  P1 ≈ P2;  U1 ~ U2 (no project)
struct RendererFixture
{
    // A renderer made by renderer() works on this very engine, not on a snapshot: tests move its
    // clock after building the renderer, and draw() leaves hit regions in it. The fixture must
    // therefore outlive its renderers.
    DodorMapCanvasEngine engine;
    DodorMapGraph graph;

    RendererFixture()
    {
        // K1 hangs under D1 by its kind and names P1 as its project, yet no edge below touches it.
        // Tests that expect P1 to light K1 thus show that membership counts without a drawn link.
        graph.nodes = {
            rendererNode(u"P1"_s, DodorMapNode::Kind::project(), {}, 100),
            rendererNode(u"P2"_s, DodorMapNode::Kind::project(), {}, 4),
            rendererNode(u"T1"_s, DodorMapNode::Kind::theme(u"P1"_s), {}, 12),
            rendererNode(u"D1"_s, DodorMapNode::Kind::document(u"T1"_s), u"P1"_s),
            rendererNode(u"D2"_s, DodorMapNode::Kind::document(u"P2"_s), u"P2"_s),
            rendererNode(u"U1"_s, DodorMapNode::Kind::document(u"dodor-unsorted:unfiled"_s)),
            rendererNode(u"U2"_s, DodorMapNode::Kind::document(u"dodor-unsorted:unfiled"_s)),
            rendererNode(u"K1"_s, DodorMapNode::Kind::task(u"D1"_s), u"P1"_s),
        };
        graph.edges = {
            rendererEdge(u"T1"_s, u"P1"_s, DodorMapEdge::Kind::parent()),
            rendererEdge(u"D1"_s, u"T1"_s, DodorMapEdge::Kind::parent()),
            rendererEdge(u"D1"_s, u"D2"_s, DodorMapEdge::Kind::semantic(0.8, {})),
            rendererEdge(u"D2"_s, u"P2"_s, DodorMapEdge::Kind::parent()),
            rendererEdge(u"P1"_s, u"P2"_s, DodorMapEdge::Kind::related(0.5, {}, 1)),
            rendererEdge(u"U1"_s, u"U2"_s, DodorMapEdge::Kind::semantic(0.7, {})),
        };
        engine.setGraph(graph);
        // Assigned after setGraph, so these are the places the tests start from. U1 and U2 share
        // one point on purpose, which gives their link a length of zero.
        engine.positions = {{u"P1"_s, {-200, 0}}, {u"P2"_s, {200, 0}},  {u"T1"_s, {-200, 120}},
                            {u"D1"_s, {-120, 160}}, {u"D2"_s, {220, 150}}, {u"U1"_s, {0, -200}},
                            {u"U2"_s, {0, -200}},   {u"K1"_s, {-100, 200}}};
    }

    // Hands out a fresh input with its own graph value, so a test can change fields without
    // touching the fixture or the next case.
    DodorNetworkRenderInput input() const
    {
        DodorNetworkRenderInput in;
        in.graph = graph;
        return in;
    }

    // Text width is faked as 7 per UTF-16 unit whatever the font, which makes plate sizes exact on
    // any machine: "3 records" has 9 units and measures 63. The palette follows the input's isDark
    // flag, so set that before calling.
    DodorNetworkRenderer renderer(const DodorNetworkRenderInput &in)
    {
        return DodorNetworkRenderer(DodorNetworkPalette::forColorScheme(in.isDark ? ColorAppearance::dark
                                                                                  : ColorAppearance::light),
                                    engine, in, [](const QString &title, DodorLabelFont) { return 7.0 * title.size(); });
    }

    // Looks the ends up in the stored direction only, so (P1, T1) does not find T1 to P1. With no
    // match it returns a default edge instead of failing, so a mistyped id shows up later as a
    // wrong expectation.
    DodorMapEdge edge(const QString &source, const QString &target) const
    {
        for (const DodorMapEdge &e : graph.edges) {
            if (e.sourceId == source && e.targetId == target)
                return e;
        }
        return {};
    }
};

} // namespace

TEST(DodorNetworkRendererTest, PalettesAndSignalStyles)
{
    const DodorNetworkPalette dark = DodorNetworkPalette::forColorScheme(ColorAppearance::dark);
    const DodorNetworkPalette light = DodorNetworkPalette::forColorScheme(ColorAppearance::light);
    EXPECT_EQ(dark.backgroundCenter, Color::fromHex(u"101523"));
    EXPECT_EQ(dark.backgroundEdge, Color::fromHex(u"070B13"));
    EXPECT_EQ(dark.label, Color::fromHex(u"EDF2F5"));
    EXPECT_EQ(dark.labelSecondary, Color::fromHex(u"A4B3BF"));
    EXPECT_EQ(dark.edgeTint, Color::fromHex(u"B5C6D4"));
    EXPECT_EQ(dark.unfiledFill, Color::fromHex(u"889BA8"));
    EXPECT_EQ(light.backgroundCenter, Color::fromHex(u"F7F8FC"));
    EXPECT_EQ(light.backgroundEdge, Color::fromHex(u"EBEFF6"));
    EXPECT_EQ(light.label, Color::fromHex(u"243847"));
    EXPECT_EQ(light.labelSecondary, Color::fromHex(u"3F5362"));
    EXPECT_EQ(light.edgeTint, Color::fromHex(u"526C7E"));
    EXPECT_EQ(light.unfiledFill, Color::fromHex(u"708997"));

    EXPECT_EQ(DodorMapSignalStyle::style(true), (DodorMapSignalStyle{24, 0.18, 0.1, 0.32}));
    // The 16, 0.18 and 0.16 of this style appear again as plain numbers in the signal test further
    // down, as cycle length, travelling part of the cycle and share of carrying links. Change them
    // together.
    EXPECT_EQ(DodorMapSignalStyle::style(false), (DodorMapSignalStyle{16, 0.18, 0.16, 0.45}));
}

TEST(DodorNetworkRendererTest, EmphasisFollowsFocusSearchAndProjects)
{
    RendererFixture f;
    struct Case
    {
        const char *name;
        std::optional<QString> hovered;
        // No value means that no search is running. A set without members is a search that found
        // nothing, and it dims the nodes instead of being ignored.
        std::optional<QSet<QString>> matches;
        QSet<QString> projects;
        double blend;
        QString id;
        double expected;
    };
    // An unlit node falls from 1 to 0.16 as the blend runs from 0 to 1, so a blend of 0.5 gives 1
    // - 0.84 × 0.5 = 0.58. Blends outside that range act as the nearer end and NaN acts as 0.
    // Focused projects dim outsiders to 0.2 instead, and an id the graph does not hold stays at 1.
    const Case cases[] = {
        {"focus, blend 1, unlit", u"D2"_s, {}, {}, 1, u"U1"_s, 0.16},
        {"focus, blend 0, unlit", u"D2"_s, {}, {}, 0, u"U1"_s, 1},
        {"focus, blend 0.5", u"D2"_s, {}, {}, 0.5, u"U1"_s, 1 - 0.42},
        {"focus, negative blend", u"D2"_s, {}, {}, -3, u"U1"_s, 1},
        {"focus, blend above 1", u"D2"_s, {}, {}, 7, u"U1"_s, 0.16},
        {"focus, NaN blend", u"D2"_s, {}, {}, std::nan(""), u"U1"_s, 1},
        {"focus lights its neighbour", u"D2"_s, {}, {}, 1, u"D1"_s, 1},
        {"focused theme lights its notes", u"T1"_s, {}, {}, 1, u"D1"_s, 1},
        {"focused project lights its folder", u"P2"_s, {}, {}, 1, u"D2"_s, 1},
        {"focused project lights its tasks", u"P1"_s, {}, {}, 1, u"K1"_s, 1},
        {"focused project, another project's note", u"P1"_s, {}, {}, 1, u"D2"_s, 0.16},
        {"unknown focus is no focus", u"ghost"_s, {}, {}, 1, u"U1"_s, 1},
        {"empty search dims all", {}, QSet<QString>{}, {}, 1, u"P1"_s, 0.16},
        {"search match", {}, QSet<QString>{u"D1"_s}, {}, 1, u"D1"_s, 1},
        {"search match's folder", {}, QSet<QString>{u"D1"_s}, {}, 1, u"T1"_s, 1},
        {"search match's project", {}, QSet<QString>{u"D1"_s}, {}, 1, u"P1"_s, 1},
        {"search elsewhere", {}, QSet<QString>{u"D1"_s}, {}, 1, u"D2"_s, 0.16},
        {"focused projects: inside", {}, {}, {u"P1"_s}, 1, u"K1"_s, 1},
        {"focused projects: theme inside", {}, {}, {u"P1"_s}, 1, u"T1"_s, 1},
        {"focused projects: outside", {}, {}, {u"P1"_s}, 1, u"D2"_s, 0.2},
        {"focused projects: no project", {}, {}, {u"P1"_s}, 1, u"U1"_s, 0.2},
        {"focused projects: empty key", {}, {}, {u""_s}, 1, u"U1"_s, 1},
        {"focused projects: unknown id", {}, {}, {u"P1"_s}, 1, u"ghost"_s, 1},
        {"nothing", {}, {}, {}, 1, u"U1"_s, 1},
    };
    for (const Case &c : cases) {
        DodorNetworkRenderInput in = f.input();
        in.hoveredNodeId = c.hovered;
        in.searchMatchIDs = c.matches;
        in.focusedProjectIDs = c.projects;
        in.emphasisBlend = c.blend;
        const DodorNetworkRenderer renderer = f.renderer(in);
        // The focus is worked out from the input once and then handed to emphasis(), so the two
        // must come from the same renderer.
        EXPECT_NEAR(renderer.emphasis(c.id, renderer.focus()), c.expected, 1e-12) << c.name;
    }
}

// A graph whose engine state a worker made draws what the engine's own setGraph draws, and hands back the
// former state; an equal graph takes nothing, so the last draw's hit regions stay.
TEST(DodorNetworkRendererTest, AnAdoptedGraphDrawsAsASetOne)
{
    RendererFixture set;
    RendererFixture adopted;
    // The second engine starts on a graph that lacks K1 and the U1 to U2 link. Adopting the full
    // graph is then a real change, and the state handed back can be told apart from the new one.
    DodorMapGraph former = adopted.graph;
    former.nodes.removeLast();
    former.edges.removeLast();
    adopted.engine.setGraph(former);
    const DodorMapEngineGraph prepared = DodorMapEngineGraph::make(adopted.graph);
    ASSERT_TRUE(prepared.isOf(adopted.graph));
    const DodorMapEngineGraph handedBack = adopted.engine.adoptGraph(prepared);
    EXPECT_EQ(handedBack.graph, former);
    EXPECT_TRUE(handedBack.nodeIndex.contains(u"P1"_s));
    // These three tables are derived from the graph, so a prepared state that left one out or
    // built it differently would show here before any drawing is compared.
    EXPECT_EQ(adopted.engine.nodeIndex, set.engine.nodeIndex);
    EXPECT_EQ(adopted.engine.adjacency, set.engine.adjacency);
    EXPECT_EQ(adopted.engine.phases, set.engine.phases);

    // The second round adds a focused project and a selected note, so the adopted tables are also
    // tried on the paths that dim and highlight.
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused on P1" : "unfocused");
        const auto input = [focused](const RendererFixture &f) {
            DodorNetworkRenderInput in = f.input();
            if (focused) {
                in.focusedProjectIDs = {u"P1"_s};
                in.selectedNodeId = u"D1"_s;
            }
            return in;
        };
        const DodorNetworkFrame a = set.renderer(input(set)).draw(rendererView);
        const DodorNetworkFrame b = adopted.renderer(input(adopted)).draw(rendererView);
        // Both draws have to come first, because draw() is what fills the hit regions compared
        // here.
        EXPECT_EQ(set.engine.hitRegions, adopted.engine.hitRegions);
        // Sizes are asserted, not just expected, since the loop reads both lists with the same
        // index and a shorter second list would be read past its end.
        ASSERT_EQ(a.nodeDiscs.size(), b.nodeDiscs.size());
        for (qsizetype i = 0; i < a.nodeDiscs.size(); ++i) {
            EXPECT_EQ(a.nodeDiscs.at(i).centre, b.nodeDiscs.at(i).centre) << i;
            EXPECT_EQ(a.nodeDiscs.at(i).radius, b.nodeDiscs.at(i).radius) << i;
            EXPECT_EQ(a.nodeDiscs.at(i).middle, b.nodeDiscs.at(i).middle) << i;
        }
        ASSERT_EQ(a.edges.size(), b.edges.size());
        for (qsizetype i = 0; i < a.edges.size(); ++i) {
            EXPECT_EQ(a.edges.at(i).p1, b.edges.at(i).p1) << i;
            EXPECT_EQ(a.edges.at(i).width, b.edges.at(i).width) << i;
            EXPECT_EQ(a.edges.at(i).startColour, b.edges.at(i).startColour) << i;
        }
        EXPECT_EQ(a.plates.size(), b.plates.size());
    }

    // A copy of what the last draw left behind. It must hold something, or the comparison after
    // the second adoption would pass without proving that the regions were kept.
    const QHash<QString, QRectF> regions = adopted.engine.hitRegions;
    ASSERT_FALSE(regions.isEmpty());
    const DodorMapEngineGraph again = adopted.engine.adoptGraph(DodorMapEngineGraph::make(adopted.graph));
    EXPECT_TRUE(again.graph.nodes.isEmpty()) << "an equal graph hands nothing back";
    EXPECT_EQ(adopted.engine.hitRegions, regions);
}

TEST(DodorNetworkRendererTest, EdgeOpacityAndWidth)
{
    RendererFixture f;
    struct Case
    {
        const char *name;
        std::optional<QString> hovered;
        std::optional<QString> selected;
        bool compact;
        QString source, target;
        bool oneSided;
        double opacity;
        double width;
    };
    // A lit edge has a width of 1.2 and an opacity of 0.8, which drops to 0.48 for an edge at a
    // hovered project when something is selected or the view is compact; a hovered note keeps 0.8
    // despite a selection. A one-sided edge takes a further factor of 0.65, as in 0.8 × 0.65 =
    // 0.52. In compact view a lit note parent that does not touch the focus keeps the thin 0.6
    // line at 0.312, which is 1.2 times its dim 0.26.
    const Case cases[] = {
        {"hovered, nothing selected", u"D2"_s, {}, false, u"D1"_s, u"D2"_s, false, 0.8, 1.2},
        {"hovered project, selection elsewhere", u"P2"_s, u"U1"_s, false, u"P1"_s, u"P2"_s, false, 0.48, 1.2},
        {"hovered note, selection elsewhere", u"D2"_s, u"U1"_s, false, u"D1"_s, u"D2"_s, false, 0.8, 1.2},
        {"hovered project, compact", u"P2"_s, {}, true, u"P1"_s, u"P2"_s, false, 0.48, 1.2},
        {"hovered, one-sided", u"P2"_s, {}, false, u"P1"_s, u"P2"_s, true, 0.8 * 0.65, 1.2},
        {"lit, not touching", u"P1"_s, {}, false, u"D1"_s, u"T1"_s, false, 0.8, 1.2},
        {"lit, not touching, compact: note parent", u"P1"_s, {}, true, u"D1"_s, u"T1"_s, false, 0.312, 0.6},
        {"touching, with a selection", u"P1"_s, u"P1"_s, false, u"T1"_s, u"P1"_s, false, 0.48, 1.2},
        {"dim theme parent, no focus", {}, {}, false, u"T1"_s, u"P1"_s, false, 0.35, 0.9},
        {"dim note parent", {}, {}, false, u"D2"_s, u"P2"_s, false, 0.26, 0.6},
        {"dim link across projects", {}, {}, false, u"D1"_s, u"D2"_s, false, 0.13, 0.6},
        {"dim link in no project (within one)", {}, {}, false, u"U1"_s, u"U2"_s, false, 0.23, 0.6},
        {"dim link, one-sided", {}, {}, false, u"U1"_s, u"U2"_s, true, 0.23 * 0.65, 0.6},
        {"unlit under a focus: dim × 0.16", u"P2"_s, {}, false, u"U1"_s, u"U2"_s, false, 0.23 * 0.16, 0.6},
    };
    for (const Case &c : cases) {
        DodorNetworkRenderInput in = f.input();
        in.hoveredNodeId = c.hovered;
        in.selectedNodeId = c.selected;
        in.compact = c.compact;
        // This edge is a copy, so making it one-sided leaves the fixture's graph as it was.
        // edgeLook() judges the edge it is given, not the one stored under the same ends.
        DodorMapEdge edge = f.edge(c.source, c.target);
        edge.isOneSided = c.oneSided;
        const DodorNetworkRenderer renderer = f.renderer(in);
        // The last argument is the distance between the ends. It is the same for each case here;
        // its effect on the bend is checked in the next test.
        const DodorNetworkEdgeLook look = renderer.edgeLook(edge, renderer.focus(), 100);
        EXPECT_NEAR(look.opacity, c.opacity, 1e-12) << c.name;
        EXPECT_DOUBLE_EQ(look.width, c.width) << c.name;
    }
}

TEST(DodorNetworkRendererTest, BendsAreCappedAndSafeForCoincidentEnds)
{
    RendererFixture f;
    const DodorNetworkRenderer renderer = f.renderer(f.input());
    const DodorNetworkFocus none = renderer.focus();
    const DodorMapEdge unfiled = f.edge(u"U1"_s, u"U2"_s);
    const DodorMapEdge across = f.edge(u"D1"_s, u"D2"_s);
    // The bend's side and strength come from a hash of the edge's id, so the same link curves the
    // same way in each frame. The test derives its expectation from that hash instead of pinning a
    // number.
    const double rU = StableHash::fraction(unfiled.id());
    const double rA = StableHash::fraction(across.id());

    const DodorNetworkEdgeLook within = renderer.edgeLook(unfiled, none, 1000);
    EXPECT_TRUE(within.withinProject); // two notes without a project
    // At a length of 1000 the cap decides: 38 for a link within a project and 120 for one across
    // projects. A fraction of 0.75 would bend them by 9.5 and 30, and a fraction below 0.5 bends
    // to the other side.
    EXPECT_NEAR(within.bend, (rU - 0.5) * 38, 1e-12);
    const DodorNetworkEdgeLook far = renderer.edgeLook(across, none, 1000);
    EXPECT_FALSE(far.withinProject);
    EXPECT_NEAR(far.bend, (rA - 0.5) * 120, 1e-12);
    // Below the cap the bend grows with the length at 0.32 per unit, so 50 gives 16 in place of
    // 120.
    EXPECT_NEAR(renderer.edgeLook(across, none, 50).bend, (rA - 0.5) * 16, 1e-12);
    const DodorNetworkEdgeLook tiny = renderer.edgeLook(unfiled, none, 0);
    // The bound matches a length taken as at least 1: half of 0.32 × 1 is 0.16. A zero length must
    // still give a small finite bend.
    EXPECT_LE(std::abs(tiny.bend), 0.16);

    // U1 and U2 share a position: the drawn curve stays finite.
    const DodorNetworkFrame frame = f.renderer(f.input()).draw(rendererView);
    // Without any edges the loop below would pass while checking nothing. A division by the zero
    // distance would surface in these points as NaN or infinity.
    ASSERT_FALSE(frame.edges.isEmpty());
    for (const DodorFrameCurve &curve : frame.edges) {
        for (const QPointF &p : {curve.p1, curve.p2})
            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
    }
}

TEST(DodorNetworkRendererTest, RadiiFollowKindAndScale)
{
    struct Case { DodorMapNode::Kind kind; qint64 entries; double scale; double radius; };
    // Radii scale with the view down to a floor for each kind. A project of 15 would shrink to 1.5
    // at scale 0.1 but stops at 6, and a theme of 7 would reach 0.7 but stops at 2.7.
    const Case cases[] = {
        {DodorMapNode::Kind::project(), 100, 1, 15}, {DodorMapNode::Kind::project(), 100, 0.1, 6},
        {DodorMapNode::Kind::project(), 0, 0.5, 7.5}, {DodorMapNode::Kind::theme(u"p"_s), 0, 1, 7},
        {DodorMapNode::Kind::theme(u"p"_s), 0, 0.5, 3.5}, {DodorMapNode::Kind::theme(u"p"_s), 0, 0.1, 2.7},
    };
    for (const Case &c : cases) {
        DodorMapNode node = rendererNode(u"n"_s, c.kind, {}, c.entries);
        EXPECT_DOUBLE_EQ(DodorNetworkRenderer::nodeRadius(node, c.scale), c.radius);
    }
    for (double scale : {0.2, 0.5, 0.9, 1.2, 3.0}) {
        for (int i = 0; i < 50; ++i) {
            const DodorMapNode doc = rendererNode(u"doc-"_s + QString::number(i), DodorMapNode::Kind::document(u"t"_s));
            const double rho = DodorNetworkRenderer::nodeRadius(doc, scale);
            // A note's base radius lies between 2.8 and 5 depending on its id, is scaled, then
            // held between 1.1 and 4. At scale 0.2 the range 0.56 to 1.0 collapses to 1.1, and at
            // scale 3 the range 8.4 to 15 collapses to 4.
            EXPECT_GE(rho, std::max(std::min(2.8 * scale, 4.0), 1.1) - 1e-12);
            EXPECT_LE(rho, std::max(std::min(5.0 * scale, 4.0), 1.1) + 1e-12);
            // Asking again must give the same size, or notes would flicker from frame to frame.
            EXPECT_EQ(rho, DodorNetworkRenderer::nodeRadius(doc, scale));
        }
    }
}

TEST(DodorNetworkRendererTest, SignalsTravelOnlyOnTheHashedShare)
{
    RendererFixture f;
    DodorNetworkRenderInput in = f.input();
    in.animateSignals = true;

    // A graph of many links: the share carrying signals follows the hash, parents never carry one.
    DodorMapGraph many;
    many.nodes = {rendererNode(u"A"_s, DodorMapNode::Kind::document(u"t"_s), u"p"_s)};
    int carriers = 0;
    for (int i = 0; i < 400; ++i) {
        const QString id = u"B"_s + QString::number(i);
        many.nodes.append(rendererNode(id, DodorMapNode::Kind::document(u"t"_s), u"p"_s));
        many.edges.append(rendererEdge(u"A"_s, id, DodorMapEdge::Kind::semantic(0.5, {})));
    }
    // The engine and the input must describe the same graph before the renderer is made, as it
    // works with both.
    f.engine.setGraph(many);
    in.graph = many;
    // The renderer reads the engine's motion clock as it runs.
    const DodorNetworkRenderer renderer = f.renderer(in);
    for (const DodorMapEdge &edge : std::as_const(many.edges)) {
        const bool carries = StableHash::fraction(edge.id()) < 0.16;
        carriers += carries;
        bool seen = false;
        // Over one whole cycle a carrier shows its signal; others never do.
        for (int k = 0; k < 160 && !seen; ++k) {
            f.engine.motionTime = k * 0.1;
            seen = renderer.signal(edge, true).has_value();
        }
        EXPECT_EQ(seen, carries) << edge.id().toStdString();
        DodorMapEdge parent = edge;
        parent.kind = DodorMapEdge::Kind::parent();
        EXPECT_FALSE(renderer.signal(parent, true)) << "parent edges carry none";
    }
    // The expected share is 0.16 × 400 = 64 links. The bounds are loose because the hash need not
    // spread evenly, but since the ids are fixed the count is the same on each run.
    EXPECT_GT(carriers, 30);
    EXPECT_LT(carriers, 100);

    // Where a signal is visible: u in 0 ... 1 and the envelope sin(πu); off with signals disabled.
    for (const DodorMapEdge &edge : std::as_const(many.edges)) {
        const double r = StableHash::fraction(edge.id());
        if (r >= 0.16)
            continue;
        // The departure time of this edge's signal plus 5% of its run.
        double start = (1 - std::fmod(17 * r, 1.0)) * 16;
        f.engine.motionTime = start + 0.05 * 0.18 * 16;
        const auto signal = renderer.signal(edge, true);
        ASSERT_TRUE(signal);
        // Adding 5% of the 2.88 run, 0.144, to the start must put the signal at u = 0.05. The
        // tolerance is wider than elsewhere because the time passes through a remainder and back.
        EXPECT_NEAR(signal->u, 0.05, 1e-6);
        EXPECT_NEAR(signal->envelope, std::sin(std::numbers::pi * 0.05), 1e-6);
        DodorNetworkRenderInput off = in;
        off.animateSignals = false;
        EXPECT_FALSE(f.renderer(off).signal(edge, true));
        // One carrier is enough here, as the loop above has already tried each link.
        break;
    }
}

TEST(DodorNetworkRendererTest, FrameSignalsStandStillAtAFixedMotionTime)
{
    RendererFixture f;
    DodorNetworkRenderInput in = f.input();
    in.animateSignals = true;
    in.isDark = true;
    // The clock belongs to the engine and not to the input, so two separate renderers see the same
    // moment and must place the signals alike.
    f.engine.motionTime = 3.25;
    const DodorNetworkFrame first = f.renderer(in).draw(rendererView);
    const DodorNetworkFrame second = f.renderer(in).draw(rendererView);
    ASSERT_EQ(first.signalTails.size(), second.signalTails.size());
    for (qsizetype i = 0; i < first.signalTails.size(); ++i) {
        EXPECT_EQ(first.signalTails[i].to, second.signalTails[i].to);
        // A tail trails its head by 0.1 along the curve and is cut off at the start: a head at
        // 0.04 has its tail begin at 0, not at -0.06.
        EXPECT_NEAR(first.signalTails[i].from, std::max(first.signalTails[i].to - 0.1, 0.0), 1e-12);
        EXPECT_TRUE(first.signalTails[i].additive);
    }
    // Dark nodes add light; light ones paint over.
    EXPECT_TRUE(std::all_of(first.nodeDiscs.cbegin(), first.nodeDiscs.cend(), [](const auto &d) { return d.additive; }));
    in.isDark = false;
    const DodorNetworkFrame light = f.renderer(in).draw(rendererView);
    EXPECT_TRUE(std::none_of(light.nodeDiscs.cbegin(), light.nodeDiscs.cend(), [](const auto &d) { return d.additive; }));
}

TEST(DodorNetworkRendererTest, CurveAndWorldRectHelpers)
{
    const QPointF a(0, 0), b(10, 30), c(20, -30), d(30, 0);
    EXPECT_EQ(DodorNetworkRenderer::curvePoint(a, b, c, d, 0), a);
    EXPECT_EQ(DodorNetworkRenderer::curvePoint(a, b, c, d, 1), d);
    // Halfway along a cubic curve the four points weigh 1/8, 3/8, 3/8 and 1/8. That gives x = 3.75
    // + 7.5 + 3.75 = 15, while the heights 11.25 and -11.25 cancel out.
    const QPointF mid = DodorNetworkRenderer::curvePoint(a, b, c, d, 0.5);
    EXPECT_NEAR(mid.x(), 15, 1e-12);
    EXPECT_NEAR(mid.y(), 0, 1e-12);

    RendererFixture f;
    f.engine.camera = DodorMapCamera{2, {10, -20}};
    // Going back to the world takes off the view's middle and the camera offset, then divides by
    // the scale: (510 - 500 - 10) / 2 = 0 and (380 - 400 + 20) / 2 = 0. The size is only divided,
    // so 40 by 20 becomes 20 by 10.
    const QRectF world = f.renderer(f.input()).worldRect(QRectF(510, 380, 40, 20), rendererView);
    EXPECT_NEAR(world.x(), 0, 1e-12);
    EXPECT_NEAR(world.y(), 0, 1e-12);
    EXPECT_NEAR(world.width(), 20, 1e-12);
    EXPECT_NEAR(world.height(), 10, 1e-12);
}

TEST(DodorNetworkRendererTest, WhichNodesAreLabelledAtEachScale)
{
    RendererFixture f;
    struct Case
    {
        double scale;
        bool compact;
        std::optional<QString> hovered;
        std::optional<QSet<QString>> matches;
        QString id;
        bool labelled;
    };
    // Projects are labelled even at 0.5. Themes need a closer view, though compact view already
    // shows them at 0.7, and notes appear just above 1.65, with 1.65 itself still too far out. A
    // focus or a search match brings labels in earlier, but it also holds back an unlit note that
    // the scale alone would allow. A task stays bare even at 5 until it is hovered.
    const Case cases[] = {
        {0.5, false, {}, {}, u"P1"_s, true},          {0.5, false, {}, {}, u"T1"_s, false},
        {0.5, false, u"P1"_s, {}, u"T1"_s, true},     {0.5, false, {}, {}, u"D1"_s, false},
        {0.5, false, {}, QSet<QString>{u"D1"_s}, u"D1"_s, true},
        {0.9, false, {}, {}, u"T1"_s, true},          {0.9, false, {}, {}, u"D1"_s, false},
        {0.7, true, {}, {}, u"T1"_s, true},           {0.7, false, {}, {}, u"T1"_s, false},
        {1.65, false, {}, {}, u"D1"_s, false},        {1.66, false, {}, {}, u"D1"_s, true},
        {1.7, false, u"P2"_s, {}, u"D1"_s, false},    {1.7, false, u"P2"_s, {}, u"D2"_s, true},
        {5, false, {}, {}, u"K1"_s, false},           {5, false, u"K1"_s, {}, u"K1"_s, true},
    };
    for (const Case &c : cases) {
        DodorNetworkRenderInput in = f.input();
        in.compact = c.compact;
        in.hoveredNodeId = c.hovered;
        in.searchMatchIDs = c.matches;
        const DodorNetworkRenderer renderer = f.renderer(in);
        // The scale is passed in by itself, so the fixture's camera needs no change. isLabelled()
        // wants the node's index, which the engine's table supplies.
        EXPECT_EQ(renderer.isLabelled(f.engine.nodeIndex.value(c.id), renderer.focus(), c.scale), c.labelled)
            << c.id.toStdString() << " at " << c.scale;
    }
}

TEST(DodorNetworkRendererTest, TitlesAreShortenedByKind)
{
    RendererFixture f;
    const QString letters = u"abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789"_s;
    struct Case { DodorMapNode::Kind kind; bool strong; bool compact; int length; QString expected; };
    // The limit counts the ellipsis: a note may have 34 characters, so 35 become 33 plus the
    // ellipsis. Projects get 28, or 20 in compact view. A strong label may run to 62, or 32 in
    // compact view.
    const Case cases[] = {
        {DodorMapNode::Kind::document(u"t"_s), false, false, 34, letters.left(34)},
        {DodorMapNode::Kind::document(u"t"_s), false, false, 35, letters.left(33) + u'…'},
        {DodorMapNode::Kind::project(), false, false, 28, letters.left(28)},
        {DodorMapNode::Kind::project(), false, false, 29, letters.left(27) + u'…'},
        {DodorMapNode::Kind::project(), false, true, 21, letters.left(19) + u'…'},
        {DodorMapNode::Kind::document(u"t"_s), true, false, 62, letters.left(62)},
        {DodorMapNode::Kind::document(u"t"_s), true, false, 63, letters.left(61) + u'…'},
        {DodorMapNode::Kind::project(), true, true, 33, letters.left(31) + u'…'},
    };
    for (const Case &c : cases) {
        DodorNetworkRenderInput in = f.input();
        in.compact = c.compact;
        DodorMapNode node = rendererNode(u"n"_s, c.kind);
        node.label = letters.left(c.length);
        EXPECT_EQ(f.renderer(in).labelTitle(node, c.strong), c.expected) << c.length;
    }
    // A flag emoji is two code points and one character: never cut in half.
    DodorMapNode flags = rendererNode(u"n"_s, DodorMapNode::Kind::document(u"t"_s));
    // 32 letters and two flags make 34 characters, which just fits, although the string holds 40
    // UTF-16 units. Counting by size() would shorten it.
    flags.label = letters.left(32) + u"🇫🇷🇫🇷"_s;
    EXPECT_EQ(f.renderer(f.input()).labelTitle(flags, false), flags.label);
    // The 35th character forces a cut to 33: the 32 letters and one whole flag, followed by the
    // ellipsis.
    flags.label += u"x"_s;
    EXPECT_EQ(f.renderer(f.input()).labelTitle(flags, false), letters.left(32) + u"🇫🇷…"_s);
}

TEST(DodorNetworkRendererTest, PlaceLabelTakesTheFirstFreeCandidate)
{
    const QRectF bounds(0, 0, 500, 500);
    const QRectF right(100, 100, 40, 20), left(20, 100, 40, 20), below(60, 140, 40, 20), above(60, 60, 40, 20);
    // The list order is the order of preference. The four places stand around the point (80, 110).
    const QList<QRectF> candidates{right, left, below, above};
    struct Case { const char *name; QList<QRectF> occupied; std::optional<QRectF> expected; };
    // The right-hand place ends at x = 140. A plate at 142.5 leaves a gap of 2.5 and blocks it,
    // while one at 143.5 leaves 3.5 and does not. When nothing is free there is no result, so the
    // caller can drop the label.
    const Case cases[] = {
        {"free", {}, right},
        {"right within 3 points of a plate", {QRectF(142.5, 100, 10, 10)}, left},
        {"right clear by more than 3 points", {QRectF(143.5, 100, 10, 10)}, right},
        {"right and left taken", {QRectF(20, 100, 120, 20)}, below},
        {"only above free", {QRectF(20, 100, 120, 20), QRectF(60, 140, 40, 20)}, above},
        {"all taken", {QRectF(0, 0, 500, 500)}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DodorNetworkRenderer::placeLabel(candidates, c.occupied, bounds), c.expected) << c.name;
    // A candidate reaching outside the bounds is passed over.
    EXPECT_EQ(DodorNetworkRenderer::placeLabel(candidates, {}, QRectF(0, 0, 139, 500)), left);
}

// A plate's second line counts its records: one record is singular.
TEST(DodorNetworkRendererTest, APlateCountsOneRecordAndManyRecords)
{
    for (const auto &[count, line] : {std::pair{1, u"1 record"_s}, std::pair{12, u"12 records"_s}}) {
        RendererFixture f;
        DodorMapGraph graph;
        graph.nodes = {rendererNode(u"A"_s, DodorMapNode::Kind::project(), {}, 3),
                       rendererNode(u"T"_s, DodorMapNode::Kind::theme(u"A"_s), {}, count)};
        f.engine.setGraph(graph);
        // At scale 2 a theme is close enough to be labelled. T lands at (700, 240) on the screen,
        // well away from A at (200, 400) and from the middle of the view.
        f.engine.camera = DodorMapCamera{2, {0, 0}};
        f.engine.positions = {{u"A"_s, {-150, 0}}, {u"T"_s, {100, -80}}};
        DodorNetworkRenderInput in;
        in.graph = graph;
        const DodorNetworkFrame frame = f.renderer(in).draw(rendererView);
        // Stays without a value when T gets no plate, so a label that was not drawn fails the
        // comparison instead of going unnoticed.
        std::optional<QString> second;
        for (const DodorFramePlate &plate : frame.plates)
            if (plate.nodeId == u"T"_s)
                second = plate.secondLine;
        EXPECT_EQ(second, std::optional<QString>(line)) << count;
    }
}

TEST(DodorNetworkRendererTest, DrawnLabelsKeepOrderReserveAndWorldHitRegions)
{
    RendererFixture f;
    DodorMapGraph graph;
    // B is listed before A on purpose. A still gets the better place below, so the tie is not
    // settled by the order of the nodes in the graph.
    graph.nodes = {rendererNode(u"B"_s, DodorMapNode::Kind::project(), {}, 3),
                   rendererNode(u"A"_s, DodorMapNode::Kind::project(), {}, 3),
                   rendererNode(u"Me"_s, DodorMapNode::Kind::project()),
                   rendererNode(u"T"_s, DodorMapNode::Kind::theme(u"A"_s), {}, 12),
                   rendererNode(u"D"_s, DodorMapNode::Kind::document(u"T"_s), u"A"_s)};
    f.engine.setGraph(graph);
    f.engine.camera = DodorMapCamera{2, {0, 0}};
    // A and B share a spot; "Me" sits on the "You" node; T and D lie apart.
    f.engine.positions = {{u"A"_s, {-150, 0}}, {u"B"_s, {-150, 0}}, {u"Me"_s, {0, 0}},
                          {u"T"_s, {100, -80}}, {u"D"_s, {100, 80}}};
    DodorNetworkRenderInput in;
    in.graph = graph;

    const DodorNetworkFrame frame = f.renderer(in).draw(rendererView);
    QHash<QString, DodorFramePlate> plates;
    for (const DodorFramePlate &plate : frame.plates)
        plates.insert(plate.nodeId, plate);
    // Checked before the lookups, because operator[] on the hash would quietly insert an empty
    // plate for a missing id.
    ASSERT_TRUE(plates.contains(u"A"_s) && plates.contains(u"B"_s));
    // Equal priority: A claims the right-hand place first, B moves to the left.
    EXPECT_GT(plates[u"A"_s].rect.left(), 500 - 300);
    EXPECT_LT(plates[u"B"_s].rect.right(), 500 - 300);
    EXPECT_FALSE(plates.contains(u"Me"_s)); // the "You" reserve leaves it no room
    EXPECT_EQ(plates[u"T"_s].secondLine, u"12 records"_s);
    // A plate with a second line is 38 high and one without is 23.
    EXPECT_DOUBLE_EQ(plates[u"T"_s].rect.height(), 38);
    EXPECT_FALSE(plates[u"D"_s].secondLine);
    EXPECT_DOUBLE_EQ(plates[u"D"_s].rect.height(), 23);
    // As wide as its wider line: the count under a one-letter title.
    EXPECT_DOUBLE_EQ(plates[u"A"_s].rect.width(), 7 * QStringLiteral("3 records").size() + 12);
    EXPECT_DOUBLE_EQ(plates[u"D"_s].rect.width(), 7 * plates[u"D"_s].title.size() + 12);

    // Regions go back in world units, in placement order, and a pointer on a plate finds its node.
    ASSERT_EQ(f.engine.labelHitRegions.size(), frame.plates.size());
    for (qsizetype i = 0; i < frame.plates.size(); ++i) {
        const DodorFramePlate &plate = frame.plates[i];
        EXPECT_EQ(f.engine.labelHitRegions[i].id, plate.nodeId);
        const QRectF world = f.engine.labelHitRegions[i].rect;
        // Plates are measured on the screen and regions in the world, so at scale 2 a plate 75
        // wide has a region of 37.5. Leaving out the division would make the clickable area grow
        // with the zoom.
        EXPECT_NEAR(world.width(), plate.rect.width() / 2, 1e-9);
        const QPointF inside = f.engine.camera.worldPoint(plate.rect.center(), rendererView);
        EXPECT_EQ(f.engine.hitTest(inside)->id, plate.nodeId);
    }
    const QRectF aDisc = f.engine.hitRegions.value(u"A"_s);
    // The hit area is wider than the disc by 4 screen units on each side. The 2 in front turns the
    // radius into a width, and the division by 2 is the camera scale. nodes[1] is A.
    EXPECT_NEAR(aDisc.width(), 2 * (DodorNetworkRenderer::nodeRadius(graph.nodes[1], 2) + 4) / 2, 1e-9);
    EXPECT_NEAR(aDisc.center().x(), -150, 1e-9);

    // The hovered node's label is strong: forced onto the right even over the reserve.
    in.hoveredNodeId = u"Me"_s;
    const DodorNetworkFrame hovered = f.renderer(in).draw(rendererView);
    const auto forced = std::find_if(hovered.plates.cbegin(), hovered.plates.cend(),
                                     [](const DodorFramePlate &p) { return p.nodeId == u"Me"_s; });
    // The search may come back empty-handed, and the lines below dereference its result, so this
    // has to stop the test.
    ASSERT_NE(forced, hovered.plates.cend());
    // The node sits at (500, 400) on the screen, and its plate starts 24 to the right of it and 11
    // above.
    EXPECT_DOUBLE_EQ(forced->rect.left(), 500 + 15 + 9);
    EXPECT_DOUBLE_EQ(forced->rect.top(), 400 - 11);
    // A strong label is placed before the others, so they have to make room for it and not the
    // reverse.
    EXPECT_EQ(hovered.plates.first().nodeId, u"Me"_s);
}
