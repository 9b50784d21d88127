/*
 * Loads the map inspector's QML in a real window over a fixture model and checks what it shows for
 * each centre, window width and switch. The fixture class fills the test doubles and loads the
 * model before load() creates the window. A test then centres the model, pumps the event loop and
 * finds items by object name. Docking, the popover and hover run through properties of the host
 * window, which hands the inspector's requests back to it as bindings. The last test uses the
 * whole map screen instead, where a C++ state object holds those fields.
 */
#include "ColumnWalkExpect.h"
#include "DodorMapScreenFixture.h"
#include "EventWait.h"

#include "../notes/NoteViewHost.h"

#include "DodorMapInspectorPresentationState.h"
#include "ProbeAnchorView.h"

#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace dodor_inspector_views {

// The inspector items in the map's top-right corner, and a free-standing inspector for explorations made
// by hand, over the fixture's model.
const QByteArray inspectorHost = R"(
import TuvoCortivane
import TuvoCortivane.Dodor
import QtQuick
import QtQuick.Window

Window {
    id: window
    width: 1200
    height: 800
    visible: true
    color: "#f2f2f2"
    property alias items: items
    property Item loose: null
    // The screen's fields and its docking rule.
    property bool showsInspector: true
    property bool showCompactInspector: false
    property string inspectorHoveredNodeId
    property string canvasHoveredNodeId
    DodorMapInspectorPresentation {
        id: items
        objectName: "items"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        vm: mapModel
        viewport: Qt.size(window.width, window.height)
        docked: window.width >= 980 && window.showsInspector && mapModel.exploration !== undefined
        showCompactInspector: window.showCompactInspector
        inspectorHoveredNodeId: window.inspectorHoveredNodeId
        canvasHoveredNodeId: window.canvasHoveredNodeId
        onShowsInspectorRequested: (shows) => window.showsInspector = shows
        onCompactInspectorRequested: (shows) => window.showCompactInspector = shows
        onInspectorHoveredNodeWritten: (nodeId) => window.inspectorHoveredNodeId = nodeId
    }
    Component {
        id: looseInspector
        Rectangle {
            property alias inspector: inner
            x: 16; y: 16; width: 292; height: 560; radius: 24
            color: "white"
            DodorMapInspector { id: inner; objectName: "looseInspector"; anchors.fill: parent; vm: mapModel; closable: true }
        }
    }
    function showLoose(exploration) {
        loose = looseInspector.createObject(window.contentItem)
        loose.inspector.exploration = exploration
    }
}
)";

// A Popup is a plain QObject, not a QQuickItem, so it is looked up among the window's children.
bool popoverShows(QQuickWindow *window)
{
    // Null means no popover object was found, which reads as not shown, so a wait can poll this
    // before one is created.
    const QObject *popover = window->findChild<QObject *>(u"inspectorPopover"_s);
    return popover && popover->property("visible").toBool();
}

// Holds one loaded model and one engine per test. SetUp() only prepares data; each test calls
// load() itself, so it can choose the moment the QML is created, and the three raw pointers mean
// nothing before that.
class DodorMapInspectorViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The anchor table is static and outlives a test, so entries left by an earlier one must
        // go before ids are read.
        ProbeAnchorView::clearTable();
        // The doubles must hold the richer data before loadAll() reads them.
        richerWorld();
        f.loadAll(true);
        // The host's bindings name mapModel, so the property has to be in the context before
        // load() creates them.
        harness.engine().rootContext()->setContextProperty(u"mapModel"_s, f.model.get());
    }
    // The override is process-wide. Putting it back to nullopt keeps one test's choice from
    // reaching the next.
    void TearDown() override { overrideDodorInspectorProbe(std::nullopt); }

    // P1 gains a second theme whose note is linked to one of T1's, two open tasks (one standalone first)
    // and a note linked to P2's, so the project shows pairs, tasks and another project.
    void richerWorld()
    {
        // Taken from the fixture's clock, not the system's, so the new note stays four days old
        // whenever the test runs.
        const QDateTime at = f.clock.now();
        BoardTheme t1{.id = f.ids.t1, .name = u"Ideas"_s, .color = u"#4A90E2"_s};
        BoardTheme t2{.id = t2Id, .name = u"Quotes and contractors"_s, .color = u"#F5A623"_s};
        HomeBoard home = *f.home.answer;
        home.projects[0].name = u"Roof repairs"_s;
        home.projects[0].color = u"#E0543A"_s;
        // The themes go both on the home row here and on the project's board below, so the two
        // answers agree.
        home.projects[0].themes = {t1, t2};
        home.projects[1].name = u"Garden shed"_s;
        f.home.answer = home;
        ProjectBoard p1 = f.boards.value(f.ids.p1);
        p1.themes = {t1, t2};
        // Appended, so the notes the fixture already put on the board stay and n1 can still be
        // linked to.
        p1.entries.append(dodorEntry(n4Id, t2Id, u"Roofer quote for the north side"_s, at.addDays(-4), u"meeting"_s));
        // k1 has no entryId and so stands alone; k2 points to n1 and has a record to open.
        p1.tasks = {BoardTask{.id = u"k1"_s, .title = u"Buy a tarp before the rain"_s},
                    BoardTask{.id = u"k2"_s, .title = u"Call the roofer back about the gutter"_s, .entryId = f.ids.n1}};
        f.boards.insert(f.ids.p1, p1);
        // The 0.8 link crosses from P1 to P2. The 0.9 link stays inside P1 and joins a note of T1
        // to the new note of T2, which is what yields the pair row T1→T2.
        f.noteLinks.answer = QList<DodorEntryLink>{dodorLink(f.ids.n1, f.ids.n3, 0.8, f.ids.p1, f.ids.p2),
                                                   dodorLink(f.ids.n1, n4Id, 0.9, f.ids.p1, f.ids.p1)};
    }

    // Creates the host window and takes from it the inspector item and the C++ state behind that
    // item. SetUp() must have set mapModel by then.
    void load()
    {
        window = loadNoteViewHost(harness, folder, inspectorHost);
        ASSERT_NE(window, nullptr);
        items = qvariant_cast<QQuickItem *>(window->property("items"));
        ASSERT_NE(items, nullptr);
        presentation = qvariant_cast<DodorMapInspectorPresentationState *>(items->property("presentation"));
        ASSERT_NE(presentation, nullptr);
    }
    // Lets queued work settle without waiting for time to pass. Handling one event can post
    // another, hence several rounds; animations may still be running afterwards, so tests that
    // depend on them use waitUntil.
    void pump()
    {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            // processEvents() leaves deferred deletions alone when no event loop is running, so
            // they are sent by hand. Without this, items dropped with deleteLater() would still be
            // found.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Searches afresh at each call, because rows and whole inspectors are destroyed and rebuilt
    // during a test.
    QQuickItem *item(const QString &name) const { return findVisualItem(window, name); }
    // An item that was never built and one that is hidden, itself or through a parent, both count
    // as not shown.
    bool shows(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        // A missing item yields a text with its name in it, so a failed comparison says which item
        // was absent.
        return found ? found->property("text").toString() : u"<missing %1>"_s.arg(name);
    }
    void click(const QString &name)
    {
        QQuickItem *found = item(name);
        ASSERT_NE(found, nullptr) << name.toStdString();
        // Invokes clicked by name, with no mouse event, so the item's position and whatever lies
        // over it play no part. The real mouse is used only where hover or an outside click is
        // being tested.
        QMetaObject::invokeMethod(found, "clicked");
        pump();
    }
    void resize(int width, int height)
    {
        window->setWidth(width);
        window->setHeight(height);
        // The docking rule reads the window's width, so its bindings need to settle before the
        // next check.
        pump();
    }
    void render(const QString &name)
    {
        pump();
        // Only asks that a grab was made; the picture is not compared with anything.
        EXPECT_FALSE(harness.saveGrab(u"dodor-inspector-"_s + name).isEmpty());
    }
    QPoint centreOf(QQuickItem *found) const
    {
        // Scene coordinates are the window's own, which is what QTest's mouse calls take.
        return found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint();
    }

    // Declared before the harness, so it is destroyed after it: the engine's bindings go first and
    // the model they read goes last.
    DodorMapModelFixture f;
    // These ids are ready when SetUp() runs, since richerWorld() already builds on them.
    const QString t2Id = dodorId('2', 2);
    const QString n4Id = dodorId('3', 5);
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = nullptr;
    QQuickItem *items = nullptr;
    DodorMapInspectorPresentationState *presentation = nullptr;
};

// Walks one docked inspector from project to category to record, checking that labels and controls
// change with the kind of centre.
TEST_F(DodorMapInspectorViewsTest, EachCentreKindDocked)
{
    load();
    // The host docks only when the model has an exploration, and before the first centring there
    // is none.
    EXPECT_FALSE(items->isVisible()) << "nothing without an exploration";

    f.model->centerOn(f.ids.p1, false);
    pump();
    ASSERT_TRUE(shows(u"inspectorPanel"_s));
    EXPECT_EQ(item(u"inspectorPanel"_s)->height(), 590);
    EXPECT_EQ(item(u"dockedInspector"_s)->width(), 292);
    EXPECT_EQ(text(u"inspectorTopLabel"_s), u"Inside this project"_s);
    EXPECT_EQ(text(u"inspectorTitle"_s), u"Roof repairs"_s);
    EXPECT_EQ(text(u"inspectorCategoryCount"_s), u"3 categories"_s) << "two themes and the notes of none";
    EXPECT_EQ(text(u"inspectorListTitle"_s), u"Categories"_s);
    EXPECT_TRUE(shows(u"openProjectButton"_s));
    EXPECT_TRUE(shows(u"inspectorClose"_s));
    EXPECT_TRUE(shows(u"tasksDisclosure"_s));
    EXPECT_TRUE(shows(u"othersDisclosure"_s));
    render(u"project"_s);

    f.model->centerOn(f.ids.t1, false);
    pump();
    EXPECT_EQ(text(u"inspectorTopLabel"_s), u"Inside this category"_s);
    EXPECT_EQ(text(u"inspectorListTitle"_s), u"Records"_s);
    // The count of categories belongs to a project; a category lists records instead.
    EXPECT_FALSE(shows(u"inspectorCategoryCount"_s));
    render(u"category"_s);

    f.model->centerOn(f.ids.n1, false);
    pump();
    EXPECT_EQ(text(u"inspectorTopLabel"_s), u"Record connections"_s);
    EXPECT_EQ(text(u"inspectorSourceLabel"_s), u"Voice"_s);
    EXPECT_FALSE(shows(u"inspectorCounts"_s));
    EXPECT_TRUE(shows(u"openRecordButton"_s));
    EXPECT_TRUE(shows(u"copyButton"_s));
    // A record offers a switch for including other projects, where a project has the disclosure
    // that lists them.
    EXPECT_TRUE(shows(u"includeOtherProjects"_s));
    EXPECT_FALSE(shows(u"othersDisclosure"_s));
    render(u"record"_s);
}

// A pair row carries two names, and each must lead to its own theme rather than both to the same
// one.
TEST_F(DodorMapInspectorViewsTest, EachNameOfAPairCentresOnItsOwnCategory)
{
    load();
    QList<std::optional<QString>> focusAsked;
    f.model->onFocusRequest = [&](std::optional<QString> key) { focusAsked.append(key); };
    for (const bool target : {false, true}) {
        // The click of the previous pass moved the centre to a category, so the project is centred
        // again to bring the pair row back.
        f.model->centerOn(f.ids.p1, false);
        pump();
        QQuickItem *pair = item(u"pairRow_"_s + f.ids.t1 + u"→"_s + t2Id);
        ASSERT_NE(pair, nullptr);
        // Looked up inside the row, so another pair's name cannot be picked by mistake.
        QMetaObject::invokeMethod(findVisualItem(pair, target ? u"pairTarget"_s : u"pairSource"_s), "clicked");
        pump();
        EXPECT_EQ(f.model->centerId(), target ? t2Id : f.ids.t1);
    }
    // Two passes leave two requests in all, both with the project's id although the centre ends on
    // a category.
    EXPECT_EQ(focusAsked, (QList<std::optional<QString>>{f.ids.p1, f.ids.p1})) << "the host hears of each";
}

// The exploration is put together by hand and given to the free-standing inspector. The model
// itself has no centre here, so the docked inspector stays hidden.
TEST_F(DodorMapInspectorViewsTest, ATaskCentre)
{
    load();
    DodorMapExploration exploration;
    DodorMapNode task;
    task.id = u"k2"_s;
    // The kind carries the id of the record the task belongs to, the same n1 that the parent edge
    // below leads to.
    task.kind = DodorMapNode::Kind::task(f.ids.n1);
    task.label = u"Call the roofer back about the gutter"_s;
    task.projectId = f.ids.p1;
    exploration.constellation.centerId = task.id;
    exploration.constellation.nodes = {task};
    // A copy of the loaded model's node, so the list holds a real record rather than an invented
    // one.
    exploration.items = {*f.model->node(f.ids.n1)};
    exploration.relationships = {DodorMapEdge{task.id, f.ids.n1, DodorMapEdge::Kind::parent(), 1, false}};
    exploration.recordCount = 1;
    // An untyped QML function takes its parameters as QVariant, so the exploration is wrapped in
    // one for the call by name to match.
    QMetaObject::invokeMethod(window, "showLoose", Q_ARG(QVariant, QVariant::fromValue(exploration)));
    pump();
    EXPECT_EQ(text(u"inspectorTopLabel"_s), u"Record connections"_s);
    EXPECT_EQ(text(u"inspectorRecordCount"_s), u"1 record"_s) << "one record, not \"1 records\"";
    EXPECT_EQ(text(u"inspectorListTitle"_s), u"Related records"_s);
    EXPECT_TRUE(shows(u"openProjectButton"_s));
    render(u"task"_s);
}

// Follows two disclosures through opening, fading in, closing and dropping their rows, then checks
// how long the open flags live.
TEST_F(DodorMapInspectorViewsTest, DisclosuresBuildTheirRowsOnlyWhenOpen)
{
    load();
    f.model->centerOn(f.ids.p1, false);
    pump();
    auto *tasks = item(u"tasksDisclosure"_s);
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(findVisualItem(tasks, u"taskRow_k1"_s), nullptr) << "closed: nothing built";
    QQuickItem *header = findVisualItem(tasks, u"disclosureHeader_tasks-header"_s);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->property("accessibilityValue").toString(), u"Collapsed"_s);
    click(u"disclosureHeader_tasks-header"_s);
    click(u"disclosureHeader_others-header"_s);
    EXPECT_EQ(header->property("accessibilityValue").toString(), u"Expanded"_s);
    EXPECT_NE(findVisualItem(tasks, u"taskRow_k1"_s), nullptr);
    EXPECT_NE(item(u"nodeRow_"_s + f.ids.p2), nullptr) << "the other project's row";
    // The picture once both have turned and faded in, scrolled to the end.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Exact end values, 90 degrees and opacity 1, hold only once both animations have
            // finished; an earlier picture would catch them halfway.
            return findVisualItem(tasks, u"disclosureChevron"_s)->rotation() == 90
                && findVisualItem(tasks, u"disclosureContent"_s)->property("item").value<QQuickItem *>()->opacity()
                == 1;
        },
        10000));
    QQuickItem *scroller = item(u"inspectorScroll"_s);
    // Content height less visible height is the furthest scroll offset, which brings the last rows
    // into the picture.
    scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
    render(u"disclosures-open"_s);

    // Closing fades the rows out, then drops them.
    click(u"disclosureHeader_others-header"_s);
    // Read before the wait: the header already says Collapsed while the rows may still be fading.
    EXPECT_EQ(findVisualItem(item(u"othersDisclosure"_s), u"disclosureHeader_others-header"_s)->property("accessibilityValue").toString(),
              u"Collapsed"_s);
    ASSERT_TRUE(test::waitUntil([&] { return item(u"nodeRow_"_s + f.ids.p2) == nullptr; }, 10000))
        << ::testing::PrintToString(item(u"nodeRow_"_s + f.ids.p2));

    // The flags belong to the inspector: another centre keeps them, a new inspector starts closed.
    f.model->centerOn(f.ids.t1, false);
    pump();
    EXPECT_TRUE(item(u"dockedInspector"_s)->property("inspectorState").value<QObject *>()->property("showTasks").toBool());
    // Closing and reopening builds a new inspector with its own state object, so showTasks is
    // false again.
    click(u"inspectorClose"_s);
    click(u"detailsButton"_s);
    EXPECT_FALSE(item(u"dockedInspector"_s)->property("inspectorState").value<QObject *>()->property("showTasks").toBool());
}

// The hovered id makes a round trip: the row reports it, the host window stores it, and the
// binding returns it to the presentation state. The checks read that returned value, so a break
// anywhere on the way shows.
TEST_F(DodorMapInspectorViewsTest, HoveringARowHighlightsItsNodeAndLeavingClears)
{
    load();
    f.model->centerOn(f.ids.t1, false);
    pump();
    QQuickItem *row = item(u"nodeRow_"_s + f.ids.n1);
    ASSERT_NE(row, nullptr);
    // Two positions a pixel apart give the row a movement within its bounds, not just an arrival.
    QTest::mouseMove(window, centreOf(row) + QPoint(0, 1));
    QTest::mouseMove(window, centreOf(row));
    ASSERT_TRUE(test::waitUntil([&] { return presentation->inspectorHoveredNodeId() == f.ids.n1; }, 10000))
        << ::testing::PrintToString(presentation->inspectorHoveredNodeId());
    EXPECT_EQ(presentation->highlightedNodeId(), f.ids.n1);
    QQuickItem *fill = findVisualItem(row, u"rowHighlight"_s);
    ASSERT_NE(fill, nullptr);
    // The fill is judged by its alpha: above 0 is highlighted, 0 is not.
    ASSERT_TRUE(test::waitUntil([&] { return fill->property("color").value<QColor>().alphaF() > 0; }, 10000));
    render(u"hovered-row"_s);

    // The panel's left edge is at 1200 - 16 - 292 = 892, so x = 300 is well outside it.
    QTest::mouseMove(window, QPoint(300, 400));
    ASSERT_TRUE(test::waitUntil([&] { return presentation->inspectorHoveredNodeId() == QString(); }, 10000))
        << ::testing::PrintToString(presentation->inspectorHoveredNodeId());

    // A canvas hover comes back as the highlight while the inspector has none.
    EXPECT_EQ(fill->property("color").value<QColor>().alphaF(), 0);
    window->setProperty("canvasHoveredNodeId", f.ids.n1);
    pump();
    EXPECT_GT(fill->property("color").value<QColor>().alphaF(), 0);
    // Cleared so that the hover which follows is the inspector's alone.
    window->setProperty("canvasHoveredNodeId", QString());

    // The inspector going away while a row is hovered clears the host's value.
    QTest::mouseMove(window, centreOf(item(u"nodeRow_"_s + f.ids.n1)));
    ASSERT_TRUE(test::waitUntil([&] { return presentation->inspectorHoveredNodeId() == f.ids.n1; }, 10000))
        << ::testing::PrintToString(presentation->inspectorHoveredNodeId());
    // Hiding removes the hovered row without the mouse leaving it, so no leave event can be
    // counted on to clear the id.
    presentation->hideDetails();
    pump();
    EXPECT_EQ(presentation->inspectorHoveredNodeId(), QString());
}

TEST_F(DodorMapInspectorViewsTest, ANewCentreScrollsToTheTopAndTheSameOneKeepsItsPlace)
{
    load();
    // A low window makes the opened lists taller than the view. The check on contentHeight below
    // confirms it, since an offset of 30 means nothing without room to scroll.
    resize(1200, 400);
    f.model->centerOn(f.ids.p1, false);
    pump();
    click(u"disclosureHeader_tasks-header"_s);
    click(u"disclosureHeader_others-header"_s);
    QQuickItem *scroller = item(u"inspectorScroll"_s);
    ASSERT_NE(scroller, nullptr);
    ASSERT_GT(scroller->property("contentHeight").toReal(), scroller->height());
    scroller->setProperty("contentY", 30);
    // Changes the model but not the centre, so the offset of 30 must survive; the new centre after
    // it resets it to 0.
    f.model->toggleDocument(f.ids.n1);
    pump();
    EXPECT_EQ(scroller->property("contentY").toReal(), 30);
    f.model->centerOn(f.ids.t1, false);
    pump();
    EXPECT_EQ(scroller->property("contentY").toReal(), 0);
}

TEST_F(DodorMapInspectorViewsTest, NarrowWindowsUseTheButtonAndItsPopover)
{
    load();
    // One pixel under the 980 at which the host allows docking.
    resize(979, 700);
    f.model->centerOn(f.ids.n1, false);
    pump();
    EXPECT_FALSE(shows(u"inspectorPanel"_s));
    ASSERT_TRUE(shows(u"detailsButton"_s));
    EXPECT_EQ(item(u"detailsButton"_s)->width(), 28);
    click(u"detailsButton"_s);
    QQuickItem *popover = item(u"popoverInspector"_s);
    ASSERT_NE(popover, nullptr);
    // 620 at a window height of 700. At 500, further down, it is 460, which is 40 less than the
    // window.
    ASSERT_TRUE(test::waitUntil([&] { return popover->height() == 620.0; }, 10000))
        << ::testing::PrintToString(popover->height());
    EXPECT_FALSE(shows(u"inspectorClose"_s)) << "a popover has no close control";
    render(u"popover"_s);
    click(u"detailsButton"_s);
    EXPECT_FALSE(presentation->showCompactInspector());

    // A click outside closes it, and the screen hears so.
    click(u"detailsButton"_s);
    // The popover has to be visible first, or the click outside would have nothing to close.
    ASSERT_TRUE(test::waitUntil([&] { return popoverShows(window); }, 10000));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(40, 650));
    ASSERT_TRUE(test::waitUntil([&] { return !window->property("showCompactInspector").toBool(); }, 10000));

    // Resized while the popover is closed, so the next opening measures itself against the lower
    // window.
    resize(979, 500);
    click(u"detailsButton"_s);
    ASSERT_TRUE(test::waitUntil(
        [&] { return item(u"popoverInspector"_s) && item(u"popoverInspector"_s)->height() == 460.0; }, 10000));

    // Opening the record closes the popover first, then opens on the next turn.
    QStringList opened;
    f.model->onOpenDocument = [&](QString id) { opened.append(id); };
    QQuickItem *open = item(u"openRecordButton"_s);
    ASSERT_NE(open, nullptr);
    // Invoked directly because click() pumps the event loop, which would hide that the record is
    // not yet open when the popover has already been told to close.
    QMetaObject::invokeMethod(open, "clicked");
    EXPECT_FALSE(presentation->showCompactInspector());
    EXPECT_TRUE(opened.isEmpty());
    pump();
    EXPECT_EQ(opened, QStringList{f.ids.n1});
}

// Above the docking width the details button brings the panel back instead of opening a popover,
// so no popover item is ever built here.
TEST_F(DodorMapInspectorViewsTest, HidingDetailsInAWideWindowDocksAgainFromTheButton)
{
    load();
    f.model->centerOn(f.ids.p1, false);
    pump();
    click(u"inspectorClose"_s);
    ASSERT_TRUE(shows(u"detailsButton"_s));
    render(u"details-button"_s);
    click(u"detailsButton"_s);
    EXPECT_TRUE(shows(u"inspectorPanel"_s));
    EXPECT_FALSE(presentation->showCompactInspector());
    EXPECT_EQ(item(u"popoverInspector"_s), nullptr);
}

TEST_F(DodorMapInspectorViewsTest, ProbeAnchorsOnlyUnderTheSwitch)
{
    for (const bool probe : {false, true}) {
        SCOPED_TRACE(probe);
        // Set before load(), so the views are created with the switch already in the state under
        // test.
        overrideDodorInspectorProbe(probe);
        ProbeAnchorView::clearTable();
        load();
        f.model->centerOn(f.ids.p1, false);
        pump();
        click(u"disclosureHeader_tasks-header"_s);
        click(u"disclosureHeader_others-header"_s);
        // Read twice, docked and closed, because no single state has both sets: title goes with
        // the docked inspector and details-button comes only once it is closed.
        QStringList ids = ProbeAnchorView::registeredIds();
        click(u"inspectorClose"_s);
        ids += ProbeAnchorView::registeredIds();
        if (!probe) {
            EXPECT_TRUE(ids.isEmpty()) << ids.join(u' ').toStdString();
        } else {
            for (const QString &id : {u"details-button"_s, u"title"_s, u"open-project"_s, u"item-row"_s,
                                      u"tasks-header"_s, u"others-header"_s, u"task-with-record"_s, u"others-row"_s})
                EXPECT_TRUE(ids.contains(id)) << id.toStdString() << " in " << ids.join(u' ').toStdString();
            QQuickItem *anchor = ProbeAnchorView::find(u"details-button"_s);
            ASSERT_NE(anchor, nullptr);
            // An anchor that accepts no buttons lets clicks through to the control it marks.
            EXPECT_EQ(anchor->acceptedMouseButtons(), Qt::NoButton);
            EXPECT_EQ(ProbeAnchorView::find(u"title"_s), nullptr) << "the docked inspector is gone";
        }
        // The second pass loads another window into the same engine, so this one is removed first;
        // otherwise its anchors and items would linger beside the new ones.
        window->close();
        delete window;
        window = nullptr;
        pump();
    }
}

// The screen sits in a Component until showScreen() is given a state. Passing the state as an
// initial property means it is there before the screen's bindings first run.
const QByteArray mapScreenHost = R"(
import TuvoCortivane
import TuvoCortivane.Dodor
import QtQuick
import QtQuick.Window

Window {
    id: window
    width: 1200
    height: 800
    visible: true
    Component { id: screen; DodorMapView { anchors.fill: parent } }
    function showScreen(screenState) {
        screen.createObject(window.contentItem, { state: screenState })
    }
}
)";

// The inspector items in the map screen's inspector column, over the screen's own fields.
// A project's categories, its open tasks and the other projects are one list the keys move through, top to
// bottom, the current row ringed; a standalone task, which opens nothing, is passed over.
TEST_F(DodorMapInspectorViewsTest, TheKeysMoveThroughTheRowsOfEveryList)
{
    load();
    f.model->centerOn(f.ids.p1, false);
    pump();
    click(u"disclosureHeader_tasks-header"_s);
    click(u"disclosureHeader_others-header"_s);
    // Both lists must have faded in before the walk starts. The content's item is null until its
    // rows are loaded, which counts as not ready.
    for (const char *disclosure : {"tasksDisclosure", "othersDisclosure"})
        ASSERT_TRUE(test::waitUntil(
            [&] {
                QQuickItem *content = findVisualItem(item(QString::fromLatin1(disclosure)), u"disclosureContent"_s);
                QQuickItem *shown = content ? content->property("item").value<QQuickItem *>() : nullptr;
                return shown && shown->opacity() == 1;
            },
            10000))
            << disclosure;
    expectTheColumnWalks(harness, item(u"inspectorScroll"_s), u"dodor-inspector-keys"_s);
}

TEST(DodorMapInspectorInScreenTest, DocksReportsItsFramesAndFollowsTheScreen)
{
    // Done by hand at both ends, since a plain TEST has no SetUp() or TearDown() to do it.
    overrideDodorInspectorProbe(true);
    ProbeAnchorView::clearTable();
    DodorMapScreenFixture s;
    // Added before make(), so the state is created with the argument in place.
    s.arguments.append(u"--probe-dodor-inspector"_s);
    DodorMapViewState &state = s.make();
    QTemporaryDir folder;
    QmlHarness harness;
    QQuickWindow *window = loadNoteViewHost(harness, folder, mapScreenHost);
    ASSERT_NE(window, nullptr);
    QMetaObject::invokeMethod(window, "showScreen", Q_ARG(QVariant, QVariant::fromValue<QObject *>(&state)));
    s.load();
    // The size comes back from the laid-out view, so this shows that the screen and its state are
    // connected before anything is centred.
    ASSERT_TRUE(test::waitUntil([&] { return state.viewportSize() == QSizeF(1200, 800); }, 10000));
    s.vm().centerOn(s.f.ids.p1, false);
    ASSERT_TRUE(test::waitUntil([&] { return state.surfaceFrames().contains(u"inspector"_s); }, 10000));
    const QRectF panel = state.surfaceFrames().value(u"inspector"_s);
    // Right margin 16 and width 292 put the left edge at 892, and the centre of the frame, tested
    // next, at x = 1038, y = 311.
    EXPECT_EQ(panel, QRectF(1200 - 16 - 292, 16, 292, 590));
    EXPECT_TRUE(state.isOverSurface(panel.center()));
    EXPECT_FALSE(harness.saveGrab(u"dodor-inspector-in-screen-docked"_s).isEmpty());
    const QStringList ids = ProbeAnchorView::registeredIds();
    for (const QString &id : {u"canvas"_s, u"title"_s, u"open-project"_s, u"item-row"_s})
        EXPECT_TRUE(ids.contains(id)) << id.toStdString() << " in " << ids.join(u' ').toStdString();

    QQuickItem *close = findVisualItem(window, u"inspectorClose"_s);
    ASSERT_NE(close, nullptr);
    QMetaObject::invokeMethod(close, "clicked");
    // Checked with no event processing in between: the click must change the state at once, while
    // the reported frames may follow later.
    EXPECT_FALSE(state.showsInspector());
    // Waits for both halves, as the button's frame must appear and the panel's must be withdrawn.
    ASSERT_TRUE(test::waitUntil(
        [&] { return state.surfaceFrames().contains(u"details"_s) && !state.surfaceFrames().contains(u"inspector"_s); },
        10000));
    EXPECT_TRUE(ProbeAnchorView::registeredIds().contains(u"details-button"_s));
    QMetaObject::invokeMethod(findVisualItem(window, u"detailsButton"_s), "clicked");
    EXPECT_TRUE(state.isInspectorDocked());

    // Narrow: the probe's request opens the popover; a new centre closes it.
    window->setWidth(900);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !state.isInspectorDocked() && findVisualItem(window, u"detailsButton"_s)->isVisible(); }, 10000));
    s.f.centre.post(DodorMapViewState::openCompactInspectorNotification);
    // The notification is handled during post(), so the flag is already set here; only the popover
    // item needs a wait.
    EXPECT_TRUE(state.showCompactInspector());
    ASSERT_TRUE(test::waitUntil([&] { return findVisualItem(window, u"popoverInspector"_s) != nullptr; }, 10000));
    s.vm().centerOn(s.f.ids.t1, false);
    ASSERT_TRUE(test::waitUntil([&] { return !state.showCompactInspector(); }, 10000));
    // The flag and the popover are awaited separately, because the popover may remain visible for
    // a while after the flag has dropped.
    ASSERT_TRUE(test::waitUntil([&] { return !popoverShows(window); }, 10000));
    EXPECT_FALSE(harness.saveGrab(u"dodor-inspector-in-screen"_s).isEmpty());
    overrideDodorInspectorProbe(std::nullopt);
}

} // namespace dodor_inspector_views
} // namespace quorvel::test
