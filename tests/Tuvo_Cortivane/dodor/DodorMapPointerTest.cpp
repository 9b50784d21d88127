/*
 * Drives the map's pointer canvas with synthetic mouse and touchpad events and checks what they
 * change in the view state, the engine and the host actions. PointerMap fixes the camera and the
 * hit regions first, so that a node id can be turned into a window point to click. Clicks are
 * decided by time: the event comes first, then the manual clock is moved past the double-click
 * interval and the queued work runs. The last test loads the complete QML view instead and follows
 * it from its first framing to its destruction.
 */
#include "DodorMapScreenFixture.h"

#include "DodorMapPointerCanvas.h"

#include <gtest/gtest.h>

#include <QtGui/QPointingDevice>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <chrono>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace dodor_map_pointer {

// The pointer canvas in a window of its own over the standard map, at scale 1 with the world origin in the
// middle; every node's hit region is a 20-point square round where it stands.
struct PointerMap : DodorMapScreenFixture
{
    QQuickWindow window;
    DodorMapPointerCanvas *canvas = nullptr;
    QStringList opened;

    PointerMap()
    {
        window.resize(900, 800);
        canvas = new DodorMapPointerCanvas(window.contentItem());
        canvas->setSize(QSizeF(900, 800));
        // The state must exist before show(), which makes one only when there is none; a second
        // make() would replace the state the canvas was given.
        canvas->setState(&make());
        show({900, 800});
        window.show();
        engine().motionEnabled = false;
        engine().motionTime = 0;
        state->setCamera(false, false, 1, {});
        // The regions are in world coordinates and computed once, so a test may move the camera
        // afterwards and they still match the nodes.
        for (const DodorMapNode &node : std::as_const(engine().graph.nodes))
            engine().hitRegions.insert(node.id, QRectF(world(node.id) - QPointF(10, 10), QSizeF(20, 20)));
        state->setHostActions({.openDocument = [this](QString id) { opened.append(id); }});
    }
    // Detaches the canvas while the state still exists: this body runs before the window is
    // destroyed, and the base fixture's state goes last.
    ~PointerMap() { canvas->setState(nullptr); }

    QPointF world(const QString &id) const { return state->engine()->position(id).value_or(QPointF()); }
    // Uses the camera as it is at the call, so a test sets its camera first. The size must equal
    // the window's: at scale 1 and offset 0 the world origin lands on (450, 400).
    QPoint at(const QString &id) const { return state->engine()->camera.screenPoint(world(id), {900, 800}).toPoint(); }
    void waitOutDoubleClick()
    {
        // One millisecond beyond the interval, so that a click waiting for its second one is due
        // when settle() runs the events.
        f.clock.advance(std::chrono::milliseconds(DodorMapPointerCanvas::doubleClickIntervalMs() + 1));
        settle();
    }
    void pinch(Qt::NativeGestureType type, double value)
    {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(450, 400),
                                  QPointF(450, 400), QPointF(450, 400), value, QPointF(), 1);
        // Sent straight to the canvas and handled before the call returns, so the tests check the
        // camera without settling.
        QCoreApplication::sendEvent(canvas, &event);
    }
};

TEST(DodorMapPointer, ASingleClickActsOnceTheDoubleClickIntervalPassed)
{
    PointerMap m;
    QTest::mouseClick(&m.window, Qt::LeftButton, Qt::NoModifier, m.at(m.f.ids.p2));
    m.settle();
    EXPECT_FALSE(m.vm().centerId()) << "a second click may still come";
    m.waitOutDoubleClick();
    EXPECT_EQ(m.vm().centerId(), m.f.ids.p2);
}

TEST(DodorMapPointer, ADoubleClickRunsOnlyTheDoubleClickHandler)
{
    PointerMap m;
    m.state->setCamera(false, false, 1, -m.world(m.f.ids.n1)); // the note in the middle of the window
    QTest::mouseDClick(&m.window, Qt::LeftButton, Qt::NoModifier, m.at(m.f.ids.n1));
    m.settle();
    // Gives a pending single click its chance to run; without this wait the check that nothing was
    // centred would prove little.
    m.waitOutDoubleClick();
    EXPECT_EQ(m.opened, QStringList{m.f.ids.n1});
    EXPECT_FALSE(m.vm().centerId()) << "the single click never ran";
}

TEST(DodorMapPointer, ADragStartsAfterThreePointsAndPans)
{
    PointerMap m;
    QTest::mousePress(&m.window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // Moves by (2, 1), about 2.2 points from the press and so still under three.
    QTest::mouseMove(&m.window, QPoint(102, 101));
    EXPECT_TRUE(m.state->dragMode().isNone()) << "under the threshold";
    QTest::mouseMove(&m.window, QPoint(130, 120));
    EXPECT_EQ(m.state->dragMode().kind, DragMode::Kind::panning);
    // The pan counts from the press point, not from where the threshold was crossed: (130, 120)
    // minus (100, 100).
    EXPECT_EQ(m.engine().camera.offset, QPointF(30, 20));
    QTest::mouseRelease(&m.window, Qt::LeftButton, Qt::NoModifier, QPoint(130, 120));
    EXPECT_TRUE(m.state->dragMode().isNone());
    m.waitOutDoubleClick();
    EXPECT_FALSE(m.vm().selectedNodeId()) << "a drag is no click";
}

TEST(DodorMapPointer, ATouchpadPinchZoomsFromWhereItBegan)
{
    PointerMap m;
    m.state->setCamera(false, false, 2, {});
    m.pinch(Qt::BeginNativeGesture, 0);
    m.pinch(Qt::ZoomNativeGesture, 0.005);
    EXPECT_DOUBLE_EQ(m.engine().camera.scale, 2) << "below the pinch threshold";
    m.pinch(Qt::ZoomNativeGesture, 0.5);
    // The step below the threshold is not lost: it counts once the pinch takes effect, giving 2 ×
    // 1.005 × 1.5 = 3.015.
    EXPECT_NEAR(m.engine().camera.scale, 2 * 1.005 * 1.5, 1e-9);
    EXPECT_TRUE(m.state->magnifyBase());
    m.pinch(Qt::EndNativeGesture, 0);
    EXPECT_FALSE(m.state->magnifyBase());
}

} // namespace dodor_map_pointer

namespace dodor_map_pointer {

TEST(DodorMapPointer, TheScreenStartsWithItsViewAndEscapeStepsBackOnceTheMapWasClicked)
{
    DodorMapScreenFixture s;
    DodorMapViewState &state = s.make();
    QQmlEngine engine;
    // The screen's panels use the module's types from other folders, found as the app finds them.
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&engine, QUrl(u"qrc:/TuvoCortivane/Dodor/map/DodorMapView.qml"_s));
    QQuickWindow window;
    window.resize(900, 700);
    // The pointer keeps ownership, as setParentItem only places the view in the window's scene. It
    // is declared after the state and the window, so the view goes before both.
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{u"state"_s, QVariant::fromValue(&state)}}));
    auto *view = qobject_cast<QQuickItem *>(made.get());
    ASSERT_NE(view, nullptr) << component.errorString().toStdString();
    view->setParentItem(window.contentItem());
    view->setSize(QSizeF(900, 700));
    window.show();
    s.settle();
    EXPECT_EQ(state.viewportSize(), QSizeF(900, 700));
    EXPECT_TRUE(state.didInitialFit()) << "shown, loaded and framed";
    EXPECT_TRUE(state.isFrameLoopRunning());

    s.vm().setSelectedDocumentIds({s.f.ids.n1});
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(s.vm().selectedDocumentIds().isEmpty());

    // With the search field focused, Escape reaches the screen as well.
    s.vm().setSelectedDocumentIds({s.f.ids.n1});
    state.setSearchFocused(true);
    s.settle();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(s.vm().selectedDocumentIds().isEmpty()) << "Escape from the search field";

    // Destroys the view while its state lives on, so that the state can still be asked about the
    // frame loop.
    made.reset();
    EXPECT_FALSE(state.isFrameLoopRunning()) << "the view's end stops the frames";
}

} // namespace dodor_map_pointer
