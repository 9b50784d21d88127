/*
 * Checks where the camera ends up when the map frames its content, by working out scale and offset
 * by hand and comparing them with the engine's camera. The canvas is reduced by a top and a bottom
 * inset, and by a docked inspector on wide windows; content is fitted into what remains and
 * centred there. Most tests show the map at a chosen size, centre or set the camera, and let
 * pending work settle before they read the result.
 */
#include "DodorMapScreenFixture.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace dodor_map_framing {

// A dodor of one project and nothing else on the map.
void useSingleProject(DodorMapScreenFixture &s)
{
    // The three answers are replaced together, as links or boards left over could put more nodes
    // on the map. This has to happen before show(), after which the graph already holds its one
    // node.
    HomeBoard single;
    single.projects = {dodorHomeRow(s.f.ids.p1)};
    s.f.home.answer = single;
    s.f.noteLinks.answer = QList<DodorEntryLink>();
    s.f.boards.clear();
}

TEST(DodorMapFraming, FitsAWholeDodorOfOneProjectIntoTheBandBetweenTheInsets)
{
    struct Case
    {
        double width;
        double bottom;
    };
    // The bottom inset grows from 135 to 175 below a width of 620. At 1200 × 800 the band is 800 -
    // 75 - 135 = 590 high, so the scale is the smaller of 550 / 650 = 0.846 and 1160 / 670 =
    // 1.731. At 619 the band is 550 high and the scale 510 / 650 = 0.785.
    for (const Case c : {Case{1200, 135}, Case{620, 135}, Case{619, 175}}) {
        DodorMapScreenFixture s;
        useSingleProject(s);
        s.show({c.width, 800});
        ASSERT_EQ(s.engine().graph.nodes.size(), 1) << c.width;
        const QPointF at = s.vm().canvasPositions().value(s.f.ids.p1);
        // 520 points round the project, grown to 670 × 650, fitted with 20 points of padding.
        const double areaHeight = 800 - 75 - c.bottom;
        const double scale = std::min((areaHeight - 40) / 650, (c.width - 40) / 670);
        EXPECT_NEAR(s.engine().camera.scale, scale, 1e-9) << c.width;
        EXPECT_NEAR(s.engine().camera.offset.x(), -scale * at.x(), 1e-9) << c.width;
        EXPECT_NEAR(s.engine().camera.offset.y(), -scale * at.y() + (75 - c.bottom) / 2, 1e-9) << c.width;
    }
}

TEST(DodorMapFraming, ACloseUpKeepsAScaleOfAtLeast1Point8AndShiftsLeftOfADockedInspector)
{
    struct Case
    {
        double width;
        double scaleBefore;
        double scale;
        double shift;
    };
    // A scale of 1 is raised to 1.8, while 2.5 is kept. At 1200 points the inspector is docked and
    // the record moves left by 162, half of the 324 points the inspector takes from the canvas.
    for (const Case c : {Case{900, 1, 1.8, 0}, Case{900, 2.5, 2.5, 0}, Case{1200, 1, 1.8, 162}}) {
        DodorMapScreenFixture s;
        DodorMapViewState &state = s.show({c.width, 800});
        s.vm().centerOn(s.f.ids.n1, false);
        s.settle();
        ASSERT_EQ(state.isInspectorDocked(), c.shift > 0) << c.width;
        // Sets a known camera at once, so that the fit starts from scaleBefore and not from
        // whatever centring the record left behind.
        state.setCamera(false, false, c.scaleBefore, {});
        state.fitCurrentView(false, false);
        const QPointF at = s.vm().canvasPositions().value(s.f.ids.n1);
        EXPECT_DOUBLE_EQ(s.engine().camera.scale, c.scale) << c.width << " " << c.scaleBefore;
        EXPECT_NEAR(s.engine().camera.offset.x(), -c.scale * at.x() - c.shift, 1e-9);
        EXPECT_NEAR(s.engine().camera.offset.y(), -c.scale * at.y() + (115 - 135) / 2.0, 1e-9);
    }
}

TEST(DodorMapFraming, ZoomStepsStopAtTheLimitAndTurnAboutTheFreeCanvas)
{
    DodorMapScreenFixture s;
    DodorMapViewState &state = s.show({900, 800});
    // One step in would give 4.5 × 1.3 = 5.85 and stops at 5. The step out divides the limited
    // value, giving 5 / 1.3, not the 4.5 from before.
    state.setCamera(false, false, 4.5, {});
    state.zoomByStep(DodorMapViewState::zoomStepFactor);
    EXPECT_DOUBLE_EQ(s.engine().camera.scale, 5);
    state.zoomByStep(1 / DodorMapViewState::zoomStepFactor);
    EXPECT_DOUBLE_EQ(s.engine().camera.scale, 5 / 1.3);

    // Docked at 1324 points: the free canvas's centre is x = 500, not 662.
    state.canvasResized({1324, 800});
    s.vm().centerOn(s.f.ids.p1, false);
    s.settle();
    ASSERT_TRUE(state.isInspectorDocked());
    state.setCamera(false, false, 1, QPointF(30, 20));
    const QSizeF viewport(1324, 800);
    // The world point under the free centre is taken before the zoom and must lie under the same
    // screen point after it. Zooming about the middle of the window, x = 662, would move it
    // sideways.
    const QPointF anchored = s.engine().camera.worldPoint({500, 400}, viewport);
    state.zoomByStep(1.3);
    EXPECT_NEAR(s.engine().camera.screenPoint(anchored, viewport).x(), 500, 1e-9);
    EXPECT_NEAR(s.engine().camera.screenPoint(anchored, viewport).y(), 400, 1e-9);
    EXPECT_FALSE(s.engine().isCameraAnimating());
}

TEST(DodorMapFraming, SetCameraEasesOnlyWhenAnimatedAndMotionIsAllowed)
{
    struct Case
    {
        bool animated;
        bool quick;
        bool reduceMotion;
        std::optional<double> response; // none: set at once
    };
    // The quick flag chooses the response, 0.4 or 0.75, and matters only if the camera may ease.
    // Without animation or with reduced motion the camera must hold the new values as soon as the
    // call returns.
    for (const Case c : {Case{true, true, false, 0.4}, Case{true, false, false, 0.75}, Case{false, true, false, {}},
                         Case{true, true, true, {}}}) {
        DodorMapScreenFixture s;
        DodorMapViewState &state = s.show({900, 800});
        state.setReduceMotion(c.reduceMotion);
        state.setCamera(c.animated, c.quick, 2, QPointF(5, 6));
        EXPECT_EQ(s.engine().isCameraAnimating(), c.response.has_value());
        if (c.response)
            EXPECT_DOUBLE_EQ(s.engine().cameraResponse, *c.response);
        else
            EXPECT_EQ(s.engine().camera, (DodorMapCamera{2, QPointF(5, 6)}));
    }
}

TEST(DodorMapFraming, AnEmptyMapOrAZeroViewportLeavesTheFirstFitPending)
{
    DodorMapScreenFixture s;
    s.f.home.answer = HomeBoard();
    s.f.noteLinks.answer = QList<DodorEntryLink>();
    s.f.boards.clear();
    DodorMapViewState &state = s.show({900, 800});
    EXPECT_TRUE(s.engine().graph.nodes.isEmpty());
    EXPECT_FALSE(state.didInitialFit());
    EXPECT_FALSE(state.lastFramedView());
}

// A centred project frames itself, its themes and its notes, each a point wide; other projects' nodes lie
// outside the box.
TEST(DodorMapFraming, ACentredProjectFramesItsOwnNodesOnly)
{
    DodorMapScreenFixture s;
    s.f.loadAll();
    DodorMapViewState &state = s.show({900, 760});
    s.vm().centerOn(s.f.ids.p1, false);
    s.settle();
    // The expected camera is compared with the one in the engine, which holds its final values
    // only once the flight is over.
    s.finishFlight();

    QRectF box;
    qsizetype outside = 0;
    for (const DodorMapNode &node : s.engine().graph.nodes) {
        // A node belongs to the project in one of three ways: it is the project, it is a
        // non-project node with p1 as its parent, or its projectId is p1.
        const bool member = node.id == s.f.ids.p1 || (!node.isProject() && node.kind.parentId == s.f.ids.p1) ||
                            node.projectId == s.f.ids.p1;
        const auto at = s.engine().positions.constFind(node.id);
        if (at == s.engine().positions.cend())
            continue;
        if (!member) {
            ++outside;
            continue;
        }
        const QRectF square(at->x() - 1, at->y() - 1, 2, 2);
        box = box.isNull() ? square : box.united(square);
    }
    ASSERT_GT(outside, 0) << "the map holds nodes of other projects";
    ASSERT_FALSE(box.isNull());
    // These are the margins of the single project above: 520 + 2 × 75 = 670 and 520 + 2 × 65 =
    // 650. The box is then fitted into a band of 900 × 510 and moved up by 10, half the difference
    // of the insets 115 and 135.
    box.adjust(-75, -65, 75, 65);
    DodorMapCamera expected = s.engine().camera;
    expected.fit(box, QSizeF(900, 760 - 115 - 135), 20);
    expected.offset += QPointF(0, (115 - 135) / 2.0);
    ASSERT_FALSE(state.isInspectorDocked());
    EXPECT_NEAR(s.engine().camera.scale, DodorMapCamera::clampedScale(expected.scale), 1e-9);
    EXPECT_NEAR(s.engine().camera.offset.x(), expected.offset.x(), 1e-6);
    EXPECT_NEAR(s.engine().camera.offset.y(), expected.offset.y(), 1e-6);
}

} // namespace dodor_map_framing
