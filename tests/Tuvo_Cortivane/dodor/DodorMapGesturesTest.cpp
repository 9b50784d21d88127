/*
 * Feeds taps, drags, wheel events, pinches and hovers straight into the map's view state and
 * checks what they do to the selection, the camera and the host. GestureMap prepares a map that
 * stands still, with a known camera and known hit regions, and records the requests that reach the
 * host. Gestures are given in screen points, which at() works out from a node's world position.
 * Most cases start from a new GestureMap, because selection, camera and recorded requests carry
 * over from one gesture to the next.
 */
#include "DodorMapScreenFixture.h"

#include "MainWindowRequests.h"

#include <gtest/gtest.h>

#include <QtGui/QWheelEvent>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace dodor_map_gestures {

// show() and at() must use the same size, or the computed screen points would miss the nodes.
const QSizeF viewport(900, 800);

// The standard map shown 900 × 800 at scale 1 with the world origin in the middle; every node's
// hit region is a 20-point square round where it stands, and one task of P1 is added to the canvas.
struct GestureMap : DodorMapScreenFixture
{
    QString task = u"task-1"_s;
    QList<std::optional<QString>> focusRequests;
    QStringList openedDocuments;
    QStringList openedProjects;

    GestureMap()
    {
        show(viewport);
        // The graph is copied, extended and handed back through setGraph(), and the position is
        // added separately, 80 points right of and below P1. Only the engine learns of the task;
        // the model behind vm() does not, which the double click test relies on.
        DodorMapGraph graph = engine().graph;
        DodorMapNode taskNode;
        taskNode.id = task;
        taskNode.kind = DodorMapNode::Kind::task(f.ids.p1);
        taskNode.label = u"Call back"_s;
        graph.nodes.append(taskNode);
        engine().setGraph(graph);
        engine().positions.insert(task, engine().positions.value(f.ids.p1) + QPointF(80, 80));
        // Motion is stopped before positions are read for the hit regions. A drifting node would
        // leave the square recorded for it, and taps aimed at the node could miss.
        engine().motionEnabled = false;
        engine().motionTime = 0;
        state->setCamera(false, false, 1, {});
        // The regions are in world coordinates, not screen points, so they stay valid when a test
        // pans or zooms.
        for (const DodorMapNode &node : std::as_const(engine().graph.nodes))
            engine().hitRegions.insert(node.id, QRectF(world(node.id) - QPointF(10, 10), QSizeF(20, 20)));
        state->setHostActions({
            .focusProject = [this](std::optional<QString> key) { focusRequests.append(key); },
            .openDocument = [this](QString id) { openedDocuments.append(id); },
        });
        // Projects are opened through a posted notification and not through the host actions. The
        // id is written without braces so that it can be compared with the fixture's ids.
        f.centre.addObserver(MainWindowRequests::openProject, nullptr, [this](const Notification &posted) {
            openedProjects.append(MainWindowRequests::payload(posted).value<QUuid>().toString(QUuid::WithoutBraces));
        });
    }

    // A node without a position falls back to the world origin, which at the starting camera is
    // the screen point (450, 400).
    QPointF world(const QString &id) const { return state->engine()->position(id).value_or(QPointF()); }
    QPointF at(const QString &id) const { return state->engine()->camera.screenPoint(world(id), viewport); }
    QPointF empty() const { return {5, 5}; }
    QSet<QString> selected() { return vm().selectedDocumentIds(); }

    void tap(QPointF point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The modifiers are held while the tap is handled and settles, and released afterwards, so
        // that a later gesture does not inherit them.
        held = modifiers;
        state->handleTap(point);
        settle();
        held = Qt::NoModifier;
    }
};

TEST(DodorMapGestures, ClicksSelectCentreAndToggle)
{
    {
        GestureMap m;
        // A label plate over another node's disc: the label wins.
        m.engine().labelHitRegions = {{m.f.ids.t1, QRectF(m.world(m.f.ids.p1) - QPointF(4, 4), QSizeF(8, 8))}};
        m.tap(m.at(m.f.ids.p1));
        EXPECT_EQ(m.vm().centerId(), m.f.ids.t1);
        EXPECT_EQ(m.vm().selectedNodeId(), m.f.ids.t1);
        EXPECT_EQ(m.focusRequests.value(0), m.f.ids.p1) << "a theme focuses its project";
    }
    {
        GestureMap m;
        m.vm().setSelectedDocumentIds({m.f.ids.n1, m.f.ids.n2});
        m.tap(m.at(m.task));
        EXPECT_EQ(m.vm().centerId(), m.f.ids.p1) << "a task centres its parent";
        EXPECT_EQ(m.vm().selectedNodeId(), m.f.ids.p1);
        EXPECT_TRUE(m.selected().isEmpty());
    }
    {
        GestureMap m;
        m.vm().setSelectedDocumentIds({m.f.ids.n1, m.f.ids.n2, m.f.ids.n3});
        m.tap(m.at(m.f.ids.n2));
        EXPECT_EQ(m.selected(), QSet<QString>{m.f.ids.n2}) << "a plain click keeps only the clicked note";
        EXPECT_EQ(m.vm().centerId(), m.f.ids.n2);
        EXPECT_TRUE(m.focusRequests.isEmpty()) << "notes do not move the host's focus";
    }
    {
        GestureMap m;
        m.tap(m.at(m.f.ids.n1), Qt::ControlModifier);
        m.tap(m.at(m.f.ids.n3), Qt::ControlModifier);
        EXPECT_EQ(m.selected(), (QSet<QString>{m.f.ids.n1, m.f.ids.n3}));
        m.tap(m.at(m.f.ids.n1), Qt::ControlModifier);
        EXPECT_EQ(m.selected(), QSet<QString>{m.f.ids.n3}) << "Ctrl-click removes a selected note";
        // Ctrl-clicks on a project and on empty canvas leave the note selection as it is, whereas
        // a plain click on empty canvas clears it.
        m.tap(m.at(m.f.ids.p2), Qt::ControlModifier);
        m.tap(m.empty(), Qt::ControlModifier);
        EXPECT_EQ(m.selected(), QSet<QString>{m.f.ids.n3});
        EXPECT_FALSE(m.vm().centerId()) << "Ctrl-clicks never centre";
    }
    {
        GestureMap m;
        m.vm().setSelectedDocumentIds({m.f.ids.n1});
        m.vm().setSelectedNodeId(m.f.ids.p2);
        m.tap(m.empty());
        EXPECT_TRUE(m.selected().isEmpty());
        EXPECT_EQ(m.vm().selectedNodeId(), m.f.ids.p2) << "the first empty click only clears the notes";
        m.tap(m.empty());
        EXPECT_FALSE(m.vm().selectedNodeId());
    }
    {
        GestureMap m;
        // Surface frames are in screen points, unlike the hit regions, hence at() and not world().
        // The 60-point square covers the whole hit region of P1.
        m.state->setSurfaceFrames({{u"search"_s, QRectF(m.at(m.f.ids.p1) - QPointF(30, 30), QSizeF(60, 60))}});
        m.tap(m.at(m.f.ids.p1));
        EXPECT_FALSE(m.vm().centerId()) << "a click over a surface belongs to the surface";
    }
}

TEST(DodorMapGestures, DoubleClicksOpenOrRefit)
{
    GestureMap m;
    m.state->handleDoubleTap(m.at(m.f.ids.n1));
    EXPECT_EQ(m.openedDocuments, QStringList{m.f.ids.n1});
    m.state->handleDoubleTap(m.at(m.f.ids.p2));
    // The canvas's task is unknown to the model, so its id is taken as a project's and, being no UUID, opens nothing.
    m.state->handleDoubleTap(m.at(m.task));
    EXPECT_EQ(m.openedProjects, QStringList{m.f.ids.p2});
    m.state->handleDoubleTap(m.empty());
    ASSERT_TRUE(m.engine().isCameraAnimating()) << "empty canvas refits";
    EXPECT_DOUBLE_EQ(m.engine().cameraResponse, 0.4);
}

TEST(DodorMapGestures, DragsPanOrDrawAMarqueeChosenAtTheFirstMove)
{
    {
        GestureMap m;
        m.state->dragChanged({100, 100}, {110, 105});
        m.held = Qt::ShiftModifier; // pressed later: the drag keeps panning
        // The offset follows the distance from the start of the drag: (140, 130) - (100, 100) =
        // (40, 30). Adding up the two calls would give (50, 35).
        m.state->dragChanged({100, 100}, {140, 130});
        EXPECT_EQ(m.state->dragMode().kind, DragMode::Kind::panning);
        EXPECT_EQ(m.engine().camera.offset, QPointF(40, 30));
        EXPECT_TRUE(m.state->isMotionPaused());
        m.state->dragEnded();
        EXPECT_TRUE(m.state->dragMode().isNone());
        EXPECT_FALSE(m.state->isMotionPaused());
    }
    {
        GestureMap m;
        m.vm().setSelectedDocumentIds({m.f.ids.n2});
        const QPointF n1 = m.at(m.f.ids.n1);
        m.held = Qt::ShiftModifier;
        // The marquee grows up and to the left of its start, so its corners have to be put in
        // order: from n1 + (15, 12) to n1 - (6, 6) is a rectangle of 21 × 18 with its top left at
        // n1 - (6, 6). It holds the middle of n1 but not its whole 20-point square, and that is
        // enough to select it.
        m.state->dragChanged(n1 + QPointF(15, 12), n1 + QPointF(-5, 20));
        m.state->dragChanged(n1 + QPointF(15, 12), n1 - QPointF(6, 6));
        EXPECT_EQ(m.state->marquee(), QRectF(n1 - QPointF(6, 6), QSizeF(21, 18)));
        m.state->dragEnded();
        EXPECT_EQ(m.selected(), (QSet<QString>{m.f.ids.n1, m.f.ids.n2})) << "a marquee adds to the selection";
        EXPECT_FALSE(m.state->marquee());

        m.state->dragChanged({1, 1}, {20, 20});
        m.state->dragEnded();
        EXPECT_EQ(m.selected().size(), 2) << "a marquee over no note changes nothing";
    }
    {
        GestureMap m;
        m.state->setSurfaceFrames({{u"search"_s, QRectF(0, 0, 300, 60)}});
        // Where the drag starts decides: it begins inside the surface and ends well outside it,
        // and still does nothing.
        m.state->dragChanged({100, 30}, {200, 300});
        EXPECT_TRUE(m.state->dragMode().isNone()) << "a drag from a surface neither pans nor draws";
        EXPECT_EQ(m.engine().camera.offset, QPointF(0, 0));
    }
}

TEST(DodorMapGestures, TheWheelZoomsByNotchesAndPansWithTouchpads)
{
    struct Case
    {
        const char *name;
        QPoint pixels;
        QPoint angle;
        Qt::ScrollPhase phase;
        QPointF point;
        bool consumed;
        double scale;
        QPointF offset;
    };
    const QPointF pointer(600, 500); // 150, 100 right of and below the centre
    // A whole vertical notch without a scroll phase zooms by 1.1 about the pointer: 150 × (1 -
    // 1.1) = -15 and 100 × (1 - 1.1) = -10. Everything else pans, by the pixels if there are some
    // and otherwise by a quarter of the angle, so 120 gives 30 and 30 gives 7.5. An event of zeros
    // is consumed without effect, while one over a surface is not consumed.
    const Case cases[] = {
        {"notch up", {}, {0, 120}, Qt::NoScrollPhase, pointer, true, 1.1, QPointF(-15, -10)},
        {"notch down", {}, {0, -120}, Qt::NoScrollPhase, pointer, true, 1 / 1.1, QPointF(150, 100) * (1 - 1 / 1.1)},
        {"touchpad pixels", {5, -7}, {10, -14}, Qt::ScrollUpdate, pointer, true, 1, QPointF(5, -7)},
        {"touchpad phase without pixels", {}, {0, 120}, Qt::ScrollUpdate, pointer, true, 1, QPointF(0, 30)},
        {"fraction of a notch", {}, {0, 30}, Qt::NoScrollPhase, pointer, true, 1, QPointF(0, 7.5)},
        {"horizontal notch", {}, {-120, 0}, Qt::NoScrollPhase, pointer, true, 1, QPointF(-30, 0)},
        {"all zero", {}, {}, Qt::NoScrollPhase, pointer, true, 1, QPointF(0, 0)},
        {"over the results", {}, {0, 120}, Qt::NoScrollPhase, {20, 300}, false, 1, QPointF(0, 0)},
    };
    for (const Case &c : cases) {
        GestureMap m;
        m.state->setSurfaceFrames({{u"results"_s, QRectF(0, 100, 300, 500)}});
        const QWheelEvent event(c.point, c.point, c.pixels, c.angle, Qt::NoButton, Qt::NoModifier, c.phase, false);
        EXPECT_EQ(m.state->handleScroll(event, c.point), c.consumed) << c.name;
        EXPECT_NEAR(m.engine().camera.scale, c.scale, 1e-12) << c.name;
        EXPECT_NEAR(m.engine().camera.offset.x(), c.offset.x(), 1e-9) << c.name;
        EXPECT_NEAR(m.engine().camera.offset.y(), c.offset.y(), 1e-9) << c.name;
    }
}

TEST(DodorMapGestures, APinchScalesFromItsStartWithinTheLimits)
{
    GestureMap m;
    m.state->setCamera(false, false, 4, {});
    m.state->magnifyChanged(1.1);
    EXPECT_NEAR(m.engine().camera.scale, 4.4, 1e-12);
    EXPECT_TRUE(m.state->isMotionPaused());
    // Each factor applies to the scale at the start of the pinch, 4, and not to the 4.4 just
    // reached. Ending the pinch clears that base, so the next one starts from 5, and 5 × 0.001 is
    // held at the lower limit.
    m.state->magnifyChanged(2);
    EXPECT_DOUBLE_EQ(m.engine().camera.scale, 5) << "4 × 2 stops at 5";
    m.state->magnifyEnded();
    EXPECT_FALSE(m.state->magnifyBase());
    m.state->magnifyChanged(0.001);
    EXPECT_DOUBLE_EQ(m.engine().camera.scale, DodorMapCamera::minScale);
}

TEST(DodorMapGestures, HoverNamesTheNodeAndChangesTheCursorOnlyOnChange)
{
    GestureMap m;
    QList<bool> cursors;
    // Five hover calls lead to three reports. Reaching P2 gives true, moving one point within it
    // gives nothing, and the three calls after that, over the trail and off the canvas, give false
    // twice.
    QObject::connect(m.state.get(), &DodorMapViewState::cursorChanged, [&](bool hand) { cursors.append(hand); });
    m.state->setSurfaceFrames({{u"trail"_s, QRectF(0, 0, 100, 40)}});
    m.state->handleHover(m.at(m.f.ids.p2));
    m.state->handleHover(m.at(m.f.ids.p2) + QPointF(1, 0));
    EXPECT_EQ(m.state->canvasHoveredNodeId(), m.f.ids.p2);
    EXPECT_TRUE(m.state->isMotionPaused());
    m.state->handleHover(QPointF(50, 20)); // onto the trail
    EXPECT_FALSE(m.state->canvasHoveredNodeId());
    m.state->handleHover(QPointF(60, 20));
    m.state->handleHover(std::nullopt);
    EXPECT_EQ(cursors, (QList<bool>{true, false, false}));
}

} // namespace dodor_map_gestures
