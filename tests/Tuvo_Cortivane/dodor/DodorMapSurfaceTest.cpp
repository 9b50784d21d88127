// The map panels' backdrop choice and the registry of their rectangles, alone and over live items.
#include "DodorMapDesktopSurfaceState.h"
#include "DodorMapSurfaceFrames.h"
#include "QmlHarness.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Either flag alone is enough to switch the panel, and both together give the same look as one:
// opaque, a stronger border and no shadow. The Look values stand in the order opaque, border
// opacity, shadow, as the getters checked further down show.
TEST(DodorMapDesktopSurfaceTest, ContrastOrLessTransparencyTurnsThePanelOpaqueWithoutShadow)
{
    using Look = DodorMapDesktopSurfaceState::Look;
    EXPECT_EQ(DodorMapDesktopSurfaceState::look(false, false), (Look{false, 0.08, true}));
    EXPECT_EQ(DodorMapDesktopSurfaceState::look(true, false), (Look{true, 0.2, false}));
    EXPECT_EQ(DodorMapDesktopSurfaceState::look(false, true), (Look{true, 0.2, false}));
    EXPECT_EQ(DodorMapDesktopSurfaceState::look(true, true), (Look{true, 0.2, false}));

    DodorMapDesktopSurfaceState state;
    EXPECT_FALSE(state.reduceTransparency());
    QSignalSpy changed(&state, &DodorMapDesktopSurfaceState::lookChanged);
    state.setIncreasedContrast(true);
    // Setting the value it already has must stay silent, so the spy counts one signal for two
    // calls.
    state.setIncreasedContrast(true);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(state.isOpaque());
    EXPECT_FALSE(state.hasShadow());
    EXPECT_DOUBLE_EQ(state.borderOpacity(), 0.2);
}

// Covers the registry without QML. Reports are kept per reporting object under a name, so two
// panels may share a name, and withdrawing one must uncover the other instead of clearing the
// name.
TEST(DodorMapSurfaceFramesTest, TheLaterPanelOfANameWinsAndAHiddenOneLeaves)
{
    DodorMapSurfaceFrames frames;
    EXPECT_TRUE(frames.frames().isEmpty());
    QSignalSpy changed(&frames, &DodorMapSurfaceFrames::framesChanged);
    // Plain QObjects are enough here: the registry tells reporters apart by their address and is
    // handed the rectangle, so no real item is needed.
    QObject first, second, card;
    frames.setFrame(&first, u"search"_s, QRectF(0, 0, 10, 10));
    frames.setFrame(&card, u"dashboard"_s, QRectF(0, 90, 340, 100));
    frames.setFrame(&second, u"search"_s, QRectF(5, 5, 20, 20));
    EXPECT_EQ(frames.frames().value(u"search"_s), QRectF(5, 5, 20, 20));
    // A later move of the earlier panel does not take the name back.
    frames.setFrame(&first, u"search"_s, QRectF(1, 1, 10, 10));
    EXPECT_EQ(frames.frames().value(u"search"_s), QRectF(5, 5, 20, 20));
    // Hidden, the later one leaves; the earlier one shows through.
    frames.setFrame(&second, u"search"_s, std::nullopt);
    EXPECT_EQ(frames.frames().value(u"search"_s), QRectF(1, 1, 10, 10));
    // The second panel has already withdrawn with nullopt, so forgetting the first leaves nobody
    // under "search" and the name itself must go, not just its rectangle.
    frames.forget(&first);
    EXPECT_FALSE(frames.frames().contains(u"search"_s));
    EXPECT_EQ(frames.occludedRects(), QList<QRectF>{QRectF(0, 90, 340, 100)});
    // The card covers y from 90 to 190, so y 100 hits it while y 50 lies above it and the search
    // rectangles are gone by now.
    EXPECT_TRUE(frames.isOverSurface(QPointF(10, 100)));
    EXPECT_FALSE(frames.isOverSurface(QPointF(10, 50)));
    // Counted from here because the test does not fix how many signals the earlier steps sent,
    // just that the repeated report adds none.
    const qsizetype emitted = changed.size();
    frames.setFrame(&card, u"dashboard"_s, QRectF(0, 90, 340, 100));
    EXPECT_EQ(changed.size(), emitted) << "an unchanged report is no news";
}

// From a local file: the module's composite types then load at once.
bool loadHost(QmlHarness &harness, const QTemporaryDir &folder, const QByteArray &qml)
{
    harness.engine().addImportPath(u"qrc:/"_s);
    QFile file(folder.filePath(u"Host.qml"_s));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(qml);
    // Closing flushes the written text to disk; the engine reads the file by its URL in the next
    // step and could otherwise find it incomplete.
    file.close();
    return harness.load(QUrl::fromLocalFile(file.fileName())) != nullptr;
}

// The canvas and the column are siblings at different offsets, so a rectangle reported in window
// or column coordinates would differ from the one in canvas coordinates.
const QByteArray framesHost = R"(
import TuvoCortivane
import TuvoCortivane.Dodor
import QtQuick
import QtQuick.Window

Window {
    width: 500
    height: 400
    visible: true
    DodorMapSurfaceFrames { id: screenFrames; objectName: "frames"; canvas: canvas }
    Item {
        id: canvas
        x: 20
        y: 30
        width: 460
        height: 360
    }
    Item {
        objectName: "column"
        x: 36
        y: 46
        width: 400
        height: 300
        DodorMapDesktopSurface {
            objectName: "card"
            x: 10
            y: 200
            width: 340
            height: 90
            radius: 20
            surfaceName: "dashboard"
            frames: screenFrames
        }
    }
}
)";

TEST(DodorMapSurfaceFramesTest, ASurfaceReportsItsRectangleInCanvasCoordinatesAndFollowsItsColumn)
{
    QmlHarness harness;
    QTemporaryDir folder;
    ASSERT_TRUE(loadHost(harness, folder, framesHost));
    auto *frames = qobject_cast<DodorMapSurfaceFrames *>(harness.find(u"frames"_s));
    QQuickItem *column = harness.findItem(u"column"_s);
    QQuickItem *card = harness.findItem(u"card"_s);
    // A wrong object name or type gives a null pointer here, so the test stops before it
    // dereferences one.
    ASSERT_TRUE(frames && column && card);

    // Column (36, 46) plus card (10, 200) is (46, 246) in the window; less the canvas origin (20,
    // 30) that makes (26, 216).
    EXPECT_EQ(frames->frames().value(u"dashboard"_s), QRectF(26, 216, 340, 90));
    // The card's own x and y do not change, so the new rectangle can come only from watching its
    // parent: 10 further down, 216 becomes 226.
    column->setY(56);
    EXPECT_EQ(frames->frames().value(u"dashboard"_s), QRectF(26, 226, 340, 90));
    EXPECT_EQ(frames->framesMap().value(u"dashboard"_s).toRectF(), QRectF(26, 226, 340, 90));
    column->setVisible(false);
    EXPECT_TRUE(frames->frames().isEmpty());
    column->setVisible(true);
    EXPECT_EQ(frames->frames().size(), 1);
    // Destroying a surface must withdraw its report without an explicit call. The card pointer
    // dangles from here on and is not used again.
    delete card;
    EXPECT_TRUE(frames->frames().isEmpty());
}

} // namespace
} // namespace quorvel::test
