// The map's floating layers loaded offscreen over a model with fake services: what shows in each state,
// what the blocks' buttons do, and pictures of the panels (the canvas itself draws nothing offscreen).
#include "DodorMapFloatingLayersState.h"
#include "DodorMapModelFixture.h"
#include "DodorMapScreenFixture.h"
#include "DodorMapSurfaceFrames.h"
#include "EventWait.h"
#include "QmlHarness.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace dodor_map_layers_view {

// `model` starts as null, so the layers are first built without a view model. show() sets the
// property later, and the `vm` binding then passes the model on.
const QByteArray layersHost = R"(
import TuvoCortivane
import TuvoCortivane.Dodor
import QtQuick
import QtQuick.Window

Window {
    width: 1100
    height: 700
    visible: true
    property QtObject model: null
    color: "#20242c"
    DodorMapFloatingLayers {
        objectName: "layers"
        anchors.fill: parent
        vm: model
    }
}
)";

class DodorMapLayersViewTest : public ::testing::Test
{
protected:
    // Every test in this fixture calls this first, since shows(), click() and the item pointers
    // need a loaded window. An ASSERT in here ends only this function and not the calling test, so
    // after a failure some of the pointers can still be null.
    void show(DodorMapModelFixture &fixture, QSize size = {1100, 700})
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        QFile file(folder.filePath(u"Host.qml"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(layersHost);
        // Closing flushes the text to disk before the engine reads the same path.
        file.close();
        window = harness.load(QUrl::fromLocalFile(file.fileName()));
        ASSERT_NE(window, nullptr);
        window->resize(size);
        window->setProperty("model", QVariant::fromValue<QObject *>(fixture.model.get()));
        // Items are looked up by objectName, so the names in the QML and the strings in these
        // tests have to change together.
        layers = harness.findItem(u"layers"_s);
        ASSERT_NE(layers, nullptr);
        layersState = qvariant_cast<DodorMapFloatingLayersState *>(layers->property("layersState"));
        frames = qvariant_cast<DodorMapSurfaceFrames *>(layers->property("frames"));
        ASSERT_TRUE(layersState && frames);
        // The callback only counts, so a test can tell how often the button asked for a recording.
        layersState->setVoiceNoteToggle([this] { ++voiceToggles; });
        settle();
    }
    // Handling one event can post further ones, hence several rounds. Deferred deletes are sent
    // explicitly because processEvents() alone does not deliver them here, and items that were
    // removed would linger. No time is waited for, so anything animated needs waitUntil() instead.
    static void settle()
    {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // A missing item and a hidden one both give false. isVisible() also takes hidden parents into
    // account, but not opacity, so an item that is fully faded out still counts as shown.
    bool shows(const QString &name) const
    {
        QQuickItem *item = harness.findItem(name);
        return item && item->isVisible();
    }
    // Sends a real mouse click to the window at the item's centre, so an item lying on top would
    // receive it instead. An item 100 by 40 with its corner at (16, 600) is clicked at (66, 620).
    // The events are settled before returning, so callers can check the result at once.
    void click(const QString &name)
    {
        QQuickItem *item = harness.findItem(name);
        ASSERT_TRUE(item && item->isVisible()) << name.toStdString();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        settle();
    }
    // Fails only when no picture could be saved; the pixels are not compared with anything.
    void picture(const QString &name) { EXPECT_FALSE(harness.saveGrab(name).isEmpty()) << name.toStdString(); }

    // Declared before the harness, so it is destroyed after it and the QML file exists for as long
    // as the engine does.
    QTemporaryDir folder;
    QmlHarness harness;
    // This pointer and the three below are filled by show() and are null before it. Nothing here
    // deletes them.
    QQuickWindow *window = nullptr;
    QQuickItem *layers = nullptr;
    DodorMapFloatingLayersState *layersState = nullptr;
    DodorMapSurfaceFrames *frames = nullptr;
    int voiceToggles = 0;
};

TEST_F(DodorMapLayersViewTest, FirstLoadShowsOnlyTheProgressThenTheErrorWithItsRetry)
{
    DodorMapModelFixture f;
    // With `hold` set, a home request waits in `held` until the test answers or fails it, which
    // keeps the loading state still for the checks.
    f.home.hold = true;
    show(f);
    f.model->startLoad(false);
    settle();
    EXPECT_TRUE(shows(u"openingDodor"_s));
    EXPECT_FALSE(shows(u"dodorMapErrorBlock"_s));
    EXPECT_FALSE(shows(u"dodorMapEmptyBlock"_s));
    EXPECT_FALSE(shows(u"projectCard"_s));
    picture(u"dodor-map-loading"_s);

    f.home.held.takeFirst()->fail();
    ASSERT_TRUE(test::waitUntil([&] { return shows(u"dodorMapErrorBlock"_s); }, 10000));
    EXPECT_FALSE(shows(u"openingDodor"_s));
    EXPECT_EQ(harness.find(u"errorText"_s)->property("text").toString(), DodorMapViewModel::homeFailedText);
    picture(u"dodor-map-error"_s);

    // The first load is already in the list, so the retry is measured against this count.
    const qsizetype before = f.home.calls.size();
    click(u"errorRetry"_s);
    ASSERT_EQ(f.home.calls.size(), before + 1);
    EXPECT_TRUE(std::get<1>(f.home.calls.last())) << "the retry loads with force";
    EXPECT_TRUE(shows(u"openingDodor"_s));
    // `hold` is still on, so the retry also stays open until it is answered by hand; that is why
    // the progress could be checked just before.
    f.home.held.takeFirst()->answer(*f.home.answer);
    ASSERT_TRUE(test::waitUntil([&] { return !shows(u"openingDodor"_s); }, 10000));
    EXPECT_FALSE(shows(u"dodorMapErrorBlock"_s));
}

TEST_F(DodorMapLayersViewTest, EmptyMapInvitesOneVoiceNote)
{
    DodorMapModelFixture f;
    // Home, links and boards are all emptied before the load; a record left in one of them could
    // keep the map from counting as empty.
    f.home.answer = HomeBoard();
    f.noteLinks.answer = QList<DodorEntryLink>();
    f.boards.clear();
    show(f);
    f.loadAll();
    settle();
    ASSERT_TRUE(shows(u"dodorMapEmptyBlock"_s));
    picture(u"dodor-map-empty"_s);
    click(u"recordVoiceNote"_s);
    EXPECT_EQ(voiceToggles, 1);
}

TEST_F(DodorMapLayersViewTest, WholeDodorPutsTheCardLeftAndTheToolbarRightOrStacksThemWhenNarrow)
{
    DodorMapModelFixture f;
    show(f);
    f.loadAll();
    settle();
    // Passes when the state layer is hidden, and also when it shows but neither the progress nor
    // the empty block does.
    EXPECT_FALSE(shows(u"stateLayer"_s) && (shows(u"openingDodor"_s) || shows(u"dodorMapEmptyBlock"_s)));
    QQuickItem *card = harness.findItem(u"dodorMapDashboard"_s);
    QQuickItem *toolbar = harness.findItem(u"dodorMapCameraToolbar"_s);
    ASSERT_TRUE(card && toolbar);
    EXPECT_EQ(harness.find(u"dashboardTitle"_s)->property("text").toString(), u"Your whole dodor"_s);
    EXPECT_FALSE(shows(u"cameraReturn"_s));
    // Both frames are taken in scene coordinates, where the window's left edge is 0 and its right
    // edge 1100. With a margin of 16 the toolbar has to end at 1084.
    const QRectF cardFrame = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    const QRectF toolbarFrame = toolbar->mapRectToScene(QRectF(0, 0, toolbar->width(), toolbar->height()));
    EXPECT_EQ(cardFrame.left(), 16);
    EXPECT_EQ(toolbarFrame.right(), 1100 - 16);
    EXPECT_EQ(cardFrame.bottom(), toolbarFrame.bottom());
    // The registered frames must equal the real geometry exactly, as they are what tells the
    // screen where a surface covers the map.
    EXPECT_EQ(frames->frames().value(u"dashboard"_s), cardFrame);
    EXPECT_EQ(frames->frames().value(u"camera"_s), toolbarFrame);
    EXPECT_TRUE(frames->frames().contains(u"search"_s));
    picture(u"dodor-map-whole-wide"_s);

    // With the host's organisation actions the menu joins the search row, which takes 450 of 1100.
    layers->setProperty("offersOrganizing", true);
    settle();
    QQuickItem *row = harness.findItem(u"searchRow"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->width(), 450);
    EXPECT_TRUE(frames->frames().contains(u"organize"_s));
    // The row starts at the margin of 16 and is 450 wide, so the menu may reach 466 at most.
    EXPECT_LE(frames->frames().value(u"organize"_s).right(), 16 + 450);
    picture(u"dodor-map-whole-organize"_s);
    layers->setProperty("offersOrganizing", false);
    settle();
    // A frame has to go together with its surface, or the map would still treat that area as
    // covered.
    EXPECT_FALSE(frames->frames().contains(u"organize"_s));

    // At 560 wide the two no longer sit side by side: both centre on 560 / 2 = 280, with the card
    // 10 above the toolbar.
    window->resize(560, 700);
    settle();
    const QRectF narrowCard = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    const QRectF narrowToolbar = toolbar->mapRectToScene(QRectF(0, 0, toolbar->width(), toolbar->height()));
    EXPECT_EQ(narrowCard.center().x(), 280);
    EXPECT_EQ(narrowToolbar.center().x(), 280);
    EXPECT_EQ(narrowCard.bottom() + 10, narrowToolbar.top());
    EXPECT_EQ(frames->frames().value(u"dashboard"_s), narrowCard);
    picture(u"dodor-map-whole-narrow"_s);

    // A second selected record hands the bottom over to the selection bar; the toolbar stays.
    f.model->setSelectedDocumentIds({f.ids.n1, f.ids.n2});
    settle();
    // The dashboard has to leave the item tree, not merely hide, so `card` must not be used from
    // here on.
    EXPECT_EQ(harness.findItem(u"dodorMapDashboard"_s), nullptr);
    EXPECT_FALSE(frames->frames().contains(u"dashboard"_s));
    EXPECT_TRUE(shows(u"dodorMapCameraToolbar"_s));
    // Where the bar ends its slide in is what the screen keeps.
    QQuickItem *bar = harness.findItem(u"galaxySelectionBar"_s);
    ASSERT_NE(bar, nullptr);
    // While the bar slides, its place and its registered frame keep changing, so both full opacity
    // and equal frames are awaited before the test goes on.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return bar->opacity() == 1
                && frames->frames().value(u"selection"_s)
                == bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        },
        10000));
    // Leaving is awaited as well, because the frame may stay until the bar has gone.
    f.model->setSelectedDocumentIds({});
    ASSERT_TRUE(test::waitUntil([&] { return !frames->frames().contains(u"selection"_s); }, 10000));
}

TEST_F(DodorMapLayersViewTest, RecordsTileOpensTheSourcesPopover)
{
    DodorMapModelFixture f;
    // Held boards split the load in two: home arrives during settle(), the boards only after
    // releaseBoards(). runTask() then carries the pending load to its end.
    f.holdBoards = true;
    show(f);
    auto loading = f.model->load(false);
    settle();
    ASSERT_TRUE(f.model->hasLoadedHome());
    f.releaseBoards();
    runTask(std::move(loading));
    settle();
    QObject *popover = harness.find(u"dashboardSources"_s);
    ASSERT_NE(popover, nullptr);
    EXPECT_FALSE(popover->property("visible").toBool());
    click(u"dashboardTile0"_s);
    // The geometry is read only once `opened` holds, since a popup can be visible while it is
    // still opening.
    ASSERT_TRUE(test::waitUntil([&] { return popover->property("opened").toBool(); }, 10000));
    // No room below the card at the bottom of the map: it opens upwards, 6 above the whole card, so
    // the card's title is not covered.
    auto *tile = qobject_cast<QQuickItem *>(harness.find(u"dashboardTile0"_s));
    auto *card = qobject_cast<QQuickItem *>(harness.find(u"dodorMapDashboard"_s));
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(card, nullptr);
    // The popover's y is relative to the tile, so its bottom edge is mapped from there to the
    // scene. With the tile at 600, y at -300 and a height of 200, the bottom is at 500 and the
    // card's top has to be at 506.
    const double popoverBottom = tile->mapToItem(nullptr, QPointF(0, popover->property("y").toDouble()
                                                                         + popover->property("height").toDouble())).y();
    EXPECT_DOUBLE_EQ(popoverBottom, card->mapToItem(nullptr, QPointF(0, 0)).y() - 6);
    picture(u"dodor-map-sources"_s);
}

TEST_F(DodorMapLayersViewTest, ACentredProjectWithoutItsBoardShowsTheOpeningCardThenTheFailure)
{
    DodorMapModelFixture f;
    f.holdBoards = true;
    show(f);
    auto loading = f.model->load(false);
    settle();
    ASSERT_TRUE(f.model->hasLoadedHome());
    // The project is known from home while its board is still held, so the centre is set but there
    // is no exploration to draw yet.
    f.model->centerOn(f.ids.p1, false);
    ASSERT_EQ(f.model->centerId(), f.ids.p1);
    ASSERT_FALSE(f.model->exploration());
    settle();
    EXPECT_TRUE(shows(u"projectCard"_s));
    EXPECT_TRUE(shows(u"projectOpening"_s));
    EXPECT_FALSE(shows(u"projectFailed"_s));
    picture(u"dodor-map-project-loading"_s);

    // Taking the board away before the release makes this project's board fail while the rest of
    // the load goes on.
    f.boards.remove(f.ids.p1);
    f.releaseBoards();
    runTask(std::move(loading));
    settle();
    ASSERT_TRUE(f.model->networkFailed());
    EXPECT_TRUE(shows(u"projectFailed"_s));
    EXPECT_EQ(harness.find(u"projectFailed"_s)->property("text").toString(), u"This project couldn’t load."_s);
    EXPECT_FALSE(shows(u"projectOpening"_s));
    picture(u"dodor-map-project-failed"_s);

    // Going back to the whole map clears the centre, and the project card leaves with it, failure
    // text included.
    click(u"projectWholeDodor"_s);
    EXPECT_FALSE(f.model->centerId());
    EXPECT_FALSE(shows(u"projectCard"_s));
}

// The view sits in a Component because its `state` is handed over at creation; showScreen()
// creates it once the test has one.
const QByteArray screenHost = R"(
import TuvoCortivane
import TuvoCortivane.Dodor
import QtQuick
import QtQuick.Window

Window {
    id: window
    width: 1100
    height: 700
    visible: true
    Component { id: screen; DodorMapView { anchors.fill: parent } }
    function showScreen(screenState) {
        screen.createObject(window.contentItem, { state: screenState })
    }
}
)";

// The layers inside the map screen: their frames reach the screen, Ctrl+F focuses the search, and the
// motion button flips the stored switch.
TEST(DodorMapScreenLayersTest, FramesReachTheScreenAndTheToolbarDrivesIt)
{
    // Declared before the harness, so the state outlives the QML items that refer to it.
    DodorMapScreenFixture s;
    DodorMapViewState &state = s.make();
    QTemporaryDir folder;
    QmlHarness harness;
    harness.engine().addImportPath(u"qrc:/"_s);
    QFile file(folder.filePath(u"Host.qml"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(screenHost);
    file.close();
    QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
    ASSERT_NE(window, nullptr);
    // A QML function with untyped parameters takes QVariant arguments, so the state pointer is
    // wrapped in one.
    QMetaObject::invokeMethod(window, "showScreen", Q_ARG(QVariant, QVariant::fromValue<QObject *>(&state)));
    s.load();
    ASSERT_TRUE(test::waitUntil([&] { return state.surfaceFrames().contains(u"dashboard"_s); }, 10000));
    EXPECT_TRUE(state.surfaceFrames().contains(u"camera"_s));
    EXPECT_TRUE(state.surfaceFrames().contains(u"search"_s));
    const QRectF camera = state.surfaceFrames().value(u"camera"_s);
    EXPECT_TRUE(state.isOverSurface(camera.center()));
    // This point lies between the surfaces, which shows that the test is made per frame and not
    // for the whole window.
    EXPECT_FALSE(state.isOverSurface(QPointF(550, 200)));

    // Key events need an active window to reach the shortcut.
    window->requestActivate();
    QTest::keySequence(window, QKeySequence(QKeySequence::Find));
    ASSERT_TRUE(test::waitUntil([&] { return state.searchFocused(); }, 10000));

    QQuickItem *motion = harness.findItem(u"cameraMotion"_s);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->property("symbol").toString(), u"pause"_s);
    // The point (13, 14) is in the button's own coordinates. mouseClick() delivers the event
    // before it returns, so the effects are checked without waiting.
    QTest::mouseClick(window, Qt::LeftButton, {}, motion->mapToScene(QPointF(13, 14)).toPoint());
    EXPECT_FALSE(state.motionEnabled());
    EXPECT_EQ(motion->property("symbol").toString(), u"play"_s);
    EXPECT_EQ(motion->property("help").toString(), u"Resume motion"_s);
    EXPECT_EQ(s.preferences.boolValue(DodorMapViewState::motionEnabledKey), false);

    state.setReduceMotion(true);
    // Reduced motion outranks the switch: even when turned on, the button stays disabled and shows
    // the paused symbol.
    state.setMotionEnabled(true);
    EXPECT_FALSE(motion->isEnabled());
    EXPECT_EQ(motion->property("symbol").toString(), u"play"_s);
    EXPECT_EQ(motion->property("help").toString(), u"Motion reduced in Accessibility settings"_s);
    // Turns the switch off again, so the next state is built from a stored false.
    state.setMotionEnabled(false);

    // The next screen (the next launch) starts paused.
    DodorMapScreenFixture next;
    // Only the preferences are shared with the first screen. Model, clock and notifications come
    // from `next`, so the paused start can only stem from the stored value.
    DodorMapViewState later(DodorMapViewState::Collaborators{.model = next.f.model.release(),
                                                             .preferences = s.preferences,
                                                             .clock = next.f.clock,
                                                             .notifications = next.f.centre,
                                                             .arguments = next.arguments,
                                                             .modifiers = [] { return Qt::KeyboardModifiers(); }});
    EXPECT_FALSE(later.motionEnabled());
}

} // namespace dodor_map_layers_view
} // namespace quorvel::test
