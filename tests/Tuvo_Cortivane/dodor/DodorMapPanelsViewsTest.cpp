/*
 * Drives the panels that lie over the map (search bar, organise menu, trail, search results and
 * selection bar) in a real window and checks what they show and what they report. The fixture
 * writes a QML host to a temporary folder, loads it and keeps the window. Tests push state in
 * through the host's properties, act by mouse, keyboard or directly emitted signals, then read
 * counters and lists back from the same host. Tests that need search results also attach a model
 * from a model fixture, whose clock they move by hand. State that settles over time, such as an
 * opening menu, is polled with a ten-second limit.
 */
#include "DodorMapModelFixture.h"
#include "QmlHarness.h"

#include "../notes/NoteViewHost.h"

#include "DodorMapSurfaceFrames.h"
#include "EventWait.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace dodor_map_panels_views {

// The panels as the map's header column and selection layer place them, over a stand-in for the canvas
// that counts the clicks and wheel turns reaching it; the host keeps the bound query and filter.
const QByteArray panelsHost = R"(
import TuvoCortivane
import TuvoCortivane.Dodor
import QtQuick
import QtQuick.Window

Window {
    id: host
    width: 900
    height: 620
    visible: true
    color: "#1E2430"
    property QtObject mapModel: null
    property string query
    property var filter
    property bool searching: false
    property bool searchFocused: false
    property int queryChanges: 0
    property int clears: 0
    property int canvasClicks: 0
    property int canvasWheels: 0
    property var stops: []
    property var chosenStops: []
    property int exits: 0
    property int selectedCount: 0
    property string status
    property var actions: []
    property var projects: []
    property string currentProject
    property int unfiled: 0
    property bool organizing: false
    readonly property alias registry: registry

    DodorMapSurfaceFrames { id: registry; canvas: canvas }
    MouseArea {
        id: canvas
        objectName: "canvasStandIn"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: host.canvasClicks++
        onWheel: host.canvasWheels++
    }
    Column {
        x: 16
        y: 16
        spacing: 10
        Row {
            spacing: 10
            GalaxySearchBar {
                width: 450 - 10 - organize.width
                frames: registry
                query: host.query
                filter: host.filter
                isSearching: host.searching
                fieldFocused: host.searchFocused
                onFieldFocusEdited: focused => host.searchFocused = focused
                onQueryEdited: text => host.query = text
                onFilterEdited: filter => host.filter = filter
                // As the map's model does: starting a search notifies the query with the search state.
                onQueryChange: { host.queryChanges++; host.queryChanged() }
                onClear: host.clears++
            }
            DodorMapOrganizationMenu {
                id: organize
                frames: registry
                projects: host.projects
                currentProjectID: host.currentProject
                unfiledCount: host.unfiled
                isBusy: host.organizing
                onFileUnfiled: host.actions = host.actions.concat(["file"])
                onOrganizeProject: id => host.actions = host.actions.concat(["organize " + id])
                onGroupAreas: host.actions = host.actions.concat(["group"])
            }
        }
        ConstellationTrail {
            visible: host.stops.length > 0
            width: Math.min(implicitWidth, host.width - 32)
            frames: registry
            stops: host.stops
            onSelect: id => host.chosenStops = host.chosenStops.concat([id])
            onExit: host.exits++
        }
        DodorMapSearchResults {
            visible: host.query.length > 0
            width: 310
            frames: registry
            model: host.mapModel
        }
    }
    GalaxySelectionBar {
        anchors.fill: parent
        shown: host.selectedCount >= 2
        frames: registry
        count: host.selectedCount
        statusMessage: host.status
        onCopy: host.actions = host.actions.concat(["copy"])
        onAsk: host.actions = host.actions.concat(["ask"])
        onClear: host.actions = host.actions.concat(["clear"])
    }
}
)";

// Every test gets its own harness, folder and window, so the host's counters start at zero and its
// lists start empty. The helpers assume that SetUp has filled in the window.
class DodorMapPanelsViewsTest : public ::testing::Test
{
protected:
    // A fatal assertion here keeps the test body from running, so the tests use the window without
    // checking it again.
    void SetUp() override
    {
        // The import path has to be in place before the load, because the host's own import lines
        // are resolved while it loads.
        harness.engine().addImportPath(u"qrc:/"_s);
        QFile file(folder.filePath(u"Host.qml"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(panelsHost);
        // Closing flushes the text to disk, so the engine reads the complete file on the next
        // line.
        file.close();
        window = harness.load(QUrl::fromLocalFile(file.fileName()));
        ASSERT_NE(window, nullptr);
        // Key presses, clicks and rendering need a window that is really on screen, so loading it
        // is not enough.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // Handles the events that are pending and those that they post in turn, for four rounds. It
    // does not wait for time to pass, so anything animated needs waitUntil instead.
    static void pump()
    {
        for (int round = 0; round < 4; ++round)
            QCoreApplication::processEvents();
    }
    // Searches the visual tree under the window's content item and gives null when nothing has
    // that name. Menus are looked up with popup instead.
    QQuickItem *item(const QString &name) const { return findVisualItem(window->contentItem(), name); }
    bool shows(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // Reads a property of the host by name, including the window's built-in ones and the registry
    // alias.
    QVariant hostValue(const char *name) const { return window->property(name); }
    // The name has to match a property that the host declares. With any other name, setProperty
    // just attaches a dynamic property and no panel notices. The events are pumped afterwards, so
    // bindings and their follow-up work have run when this returns.
    void set(const char *name, const QVariant &value)
    {
        window->setProperty(name, value);
        pump();
    }
    // Sends a real left click through the window at a point in the target's own coordinates.
    // Whatever lies on top there receives it, which is how the tests prove that a panel covers the
    // canvas.
    void clickAt(QQuickItem *target, QPointF local)
    {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, {}, target->mapToScene(local).toPoint());
        pump();
    }
    // A button's own click; where a click lands is checked with clickAt.
    void click(const QString &name)
    {
        // The signal is emitted directly and no mouse event is sent. The handlers therefore run
        // wherever the button lies, whatever covers it, and even when it is disabled.
        QQuickItem *target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        QMetaObject::invokeMethod(target, "clicked");
        pump();
    }
    // Sends one wheel notch downwards (an angle delta of -120) at the target's centre. It goes to
    // the window, which picks the receiver as it would for a real wheel turn.
    void wheelOver(QQuickItem *target)
    {
        const QPointF at = target->mapToScene({target->width() / 2, target->height() / 2});
        QWheelEvent wheel(at, window->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &wheel);
        pump();
    }
    // Finds a menu by objectName through the harness, since a popup is no visual item to be found
    // under the window's content item.
    QObject *popup(const QString &name) const { return harness.find(name); }
    bool opens(QObject *menu) const
    {
        // The `opened` property turns true only when the opening transition is over, while
        // `visible` is true from its start. A null menu counts as not opened, so callers need no
        // check of their own.
        return menu && test::waitUntil([&] { return menu->property("opened").toBool(); }, 10000);
    }
    // A menu's row by objectName among its items.
    QQuickItem *menuRow(QObject *menu, const QString &name) const
    {
        // Goes through the menu's own index order and skips rows that are null. Hidden rows count
        // as well, which lets the tests tell a hidden row from one that does not exist. The result
        // is null when no row has the name.
        const int count = menu->property("count").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
            if (row && row->objectName() == name)
                return row;
        }
        return nullptr;
    }
    // Pumps first so that the picture shows the latest state, then fails the test if the grab
    // yields an empty result. The picture itself is not compared with anything here.
    void render(const QString &name)
    {
        pump();
        EXPECT_FALSE(harness.saveGrab(u"dodor-map-"_s + name).isEmpty());
    }
    // Gives the names of the surfaces now in the registry. They are sorted, so expected lists have
    // to be written in alphabetical order, for example organize, results, search. If the host's
    // value is no registry, the list is empty and a comparison fails without a crash.
    QStringList reported() const
    {
        auto *registry = hostValue("registry").value<DodorMapSurfaceFrames *>();
        QStringList names = registry ? registry->frames().keys() : QStringList();
        names.sort();
        return names;
    }

    // `count` matches for "roof" in the results panel, its rows laid out.
    QQuickItem *showRoofNotes(DodorMapModelFixture &f, int count)
    {
        // The notes are numbered from 1 while the result rows are numbered from 0, so forty notes
        // fill the rows searchResult_0 to searchResult_39.
        QList<JournalEntry> notes;
        for (int n = 1; n <= count; ++n) {
            JournalEntry each;
            each.id = QUuid(dodorId('6', n));
            each.projectId = QUuid(f.ids.p2);
            each.title = u"Roof note %1"_s.arg(n);
            each.rawContent = *each.title;
            each.sourceType = EntrySourceType::share;
            notes.append(each);
        }
        // The answer has to be in place before the clock moves, because moving the clock is what
        // lets the search run.
        f.search.answer = notes;
        set("mapModel", QVariant::fromValue<QObject *>(f.model.get()));
        set("query", u"roof"_s);
        // The host's query only makes the panel visible, while the rows come from the model, so
        // both are set. The model gets its text and then the change notice as two steps, and its
        // search starts once the fixture's clock has moved by the debounce time. No real time has
        // to pass for that.
        f.model->setSearchQuery(u"roof"_s);
        f.model->searchQueryChanged();
        f.clock.advance(DodorMapViewModel::searchDebounce);
        pump();
        QQuickItem *list = item(u"searchResultsList"_s);
        // A missing list and a row count that never reaches the wanted number both end in null,
        // which callers have to check.
        if (!list || !test::waitUntil([&] { return list->property("count").toInt() == count; }, 10000))
            return nullptr;
        return list;
    }
    // An empty name stands for no focus at all, so a comparison with a row's name fails cleanly.
    QString focusedName() const
    {
        QQuickItem *focused = window->activeFocusItem();
        return focused ? focused->objectName() : QString();
    }

    // The window is a plain pointer obtained from the harness and is not deleted here. It must not
    // be used after the harness is gone.
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = nullptr;
};

// Follows the query and the filter through the bar. The bar only reports edits, and the host
// stores them and binds them back, so each step checks the host's value, the bar's display or
// both.
TEST_F(DodorMapPanelsViewsTest, TheSearchBarTypesSubmitsClearsAndFiltersThroughItsHost)
{
    QQuickItem *field = item(u"galaxySearchField"_s);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(shows(u"galaxySearchClear"_s));
    EXPECT_FALSE(shows(u"galaxySearchSpinner"_s));
    // The screen's focus state moves the focus into the field, and the field's focus goes back to it.
    set("searchFocused", true);
    EXPECT_TRUE(field->hasActiveFocus());
    // Moving the focus to another item is what makes the field report that it has lost it.
    item(u"canvasStandIn"_s)->forceActiveFocus();
    pump();
    EXPECT_FALSE(hostValue("searchFocused").toBool());
    field->forceActiveFocus();
    pump();
    EXPECT_TRUE(hostValue("searchFocused").toBool());
    QTest::keyClick(window, Qt::Key_R);
    pump();
    EXPECT_EQ(hostValue("query").toString(), u"r"_s);
    EXPECT_EQ(hostValue("queryChanges").toInt(), 1) << "the first letter asks once";
    EXPECT_TRUE(shows(u"galaxySearchClear"_s));
    // Return leaves the text as it is, so the second count comes from submitting and not from an
    // edit.
    QTest::keyClick(window, Qt::Key_Return);
    pump();
    EXPECT_EQ(hostValue("queryChanges").toInt(), 2) << "Return asks again";

    set("searching", true);
    EXPECT_TRUE(test::waitUntil([&] { return harness.showsInk(item(u"galaxySearchSpinner"_s)); }, 10000));
    EXPECT_FALSE(shows(u"galaxySearchClear"_s)) << "no clear button during a search";
    set("searching", false);
    // The clear button only raises its signal. The host here merely counts it, so the typed letter
    // stays until the test empties the query itself.
    click(u"galaxySearchClear"_s);
    EXPECT_EQ(hostValue("clears").toInt(), 1);
    EXPECT_EQ(hostValue("query").toString(), u"r"_s) << "the host clears the query, not the bar";
    set("query", QString());
    EXPECT_EQ(hostValue("queryChanges").toInt(), 3) << "the bound value changed from outside";
    EXPECT_EQ(item(u"galaxySearchField"_s)->property("text").toString(), QString());

    // A window only: the filled brand symbol and "Clear filters"; clearing brings the outline back.
    QObject *filterMenu = popup(u"galaxyFilterMenu"_s);
    click(u"galaxyFilterButton"_s);
    ASSERT_TRUE(opens(filterMenu));
    // With no filter set, the row exists in the menu but is hidden, which is why its visibility is
    // checked and not its absence.
    EXPECT_FALSE(menuRow(filterMenu, u"galaxyClearFilters"_s)->isVisible());
    QObject *timeMenu = popup(u"galaxyTimeMenu"_s);
    // The submenu is opened by a direct call, so the test does not depend on hovering over its
    // parent row.
    QMetaObject::invokeMethod(timeMenu, "open");
    ASSERT_TRUE(opens(timeMenu));
    QQuickItem *week = menuRow(timeMenu, u"galaxyTime_week"_s);
    ASSERT_NE(week, nullptr);
    QMetaObject::invokeMethod(week, "triggered");
    pump();
    // The first field is the record type and the second the time window, so choosing a week leaves
    // the type unset.
    EXPECT_EQ(hostValue("filter").value<DocumentFilter>(), (DocumentFilter{std::nullopt, TimeWindow::week}));
    EXPECT_EQ(item(u"galaxyFilterSymbol"_s)->property("name").toString(), u"line.3.horizontal.decrease.circle.fill"_s);
    EXPECT_TRUE(week->property("checked").toBool());
    EXPECT_FALSE(menuRow(timeMenu, u"galaxyTime_any"_s)->property("checked").toBool());
    // A chosen row closes the menus; the next opening offers "Clear filters".
    ASSERT_TRUE(test::waitUntil([&] { return !filterMenu->property("visible").toBool(); }, 10000));
    click(u"galaxyFilterButton"_s);
    ASSERT_TRUE(opens(filterMenu));
    EXPECT_TRUE(menuRow(filterMenu, u"galaxyClearFilters"_s)->isVisible());
    QMetaObject::invokeMethod(menuRow(filterMenu, u"galaxyClearFilters"_s), "triggered");
    pump();
    EXPECT_EQ(hostValue("filter").value<DocumentFilter>(), DocumentFilter{});
    EXPECT_EQ(item(u"galaxyFilterSymbol"_s)->property("name").toString(), u"line.3.horizontal.decrease.circle"_s);
    EXPECT_TRUE(menuRow(timeMenu, u"galaxyTime_any"_s)->property("checked").toBool());
    EXPECT_FALSE(week->property("checked").toBool());
    // The three are the first letter, the Return and the emptying from outside. Setting and
    // clearing the filter added none.
    EXPECT_EQ(hostValue("queryChanges").toInt(), 3) << "filters never ask for a query change";
}

// Uses three record sets in turn: forty rows to check the height limit and Tab, then two rows to
// check replacement, then a chosen row that moves the map's centre and ends the search.
TEST_F(DodorMapPanelsViewsTest, ResultsListTheMatchesAndARowCentresTheMap)
{
    DodorMapModelFixture f;
    f.loadAll();
    const QString hit = dodorId('8', 1);
    JournalEntry found;
    found.id = QUuid(hit);
    found.projectId = QUuid(f.ids.p1);
    found.title = u"Roofer quote and the long question about the gutters that runs on and on over two lines"_s;
    found.rawContent = *found.title;
    found.sourceType = EntrySourceType::meeting;
    JournalEntry loose = found;
    loose.id = QUuid(dodorId('8', 2));
    // The second record belongs to no project, so the results also have to cope with a row that
    // has no project to name.
    loose.projectId.reset();
    loose.title = u"Roof photos"_s;
    loose.sourceType = EntrySourceType::share;
    QList<JournalEntry> forty;
    for (int n = 1; n <= 40; ++n) {
        JournalEntry each = loose;
        each.id = QUuid(dodorId('6', n));
        each.projectId = QUuid(f.ids.p2);
        each.title = u"Roof note %1"_s.arg(n);
        forty.append(each);
    }
    // The first search uses "roo", so that "roof" later is a changed query that asks again and
    // fetches the replaced answer.
    f.search.answer = forty;
    set("mapModel", QVariant::fromValue<QObject *>(f.model.get()));
    set("query", u"roof"_s);
    f.model->setSearchQuery(u"roo"_s);
    f.model->searchQueryChanged();
    f.clock.advance(DodorMapViewModel::searchDebounce);
    pump();
    QQuickItem *list = item(u"searchResultsList"_s);
    // The wait is on the content height, because the list creates and lays out its rows over time.
    // Once the content is taller than 230, the list's own height must stop at exactly that.
    ASSERT_TRUE(test::waitUntil([&] { return list->property("contentHeight").toDouble() > 230; }, 10000));
    EXPECT_EQ(list->height(), 230) << "forty rows scroll inside the ceiling";
    // Tab walks the rows and the list keeps the focused one in view.
    item(u"searchResult_0"_s)->forceActiveFocus();
    for (int step = 0; step < 12; ++step) {
        QTest::keyClick(window, Qt::Key_Tab);
        pump();
    }
    QQuickItem *focusedRow = window->activeFocusItem();
    ASSERT_NE(focusedRow, nullptr);
    EXPECT_EQ(focusedRow->objectName(), u"searchResult_12"_s);
    // The row's rectangle is measured in the list's coordinates, where the visible part runs from
    // 0 to the list's height. Twelve Tabs from row 0 lead to row 12, which must lie wholly inside
    // that range.
    const QRectF rowInList = focusedRow->mapRectToItem(list, focusedRow->boundingRect());
    EXPECT_GE(rowInList.top(), 0);
    EXPECT_LE(rowInList.bottom(), list->height());

    // The new answer is already waiting, but the clock has not moved yet, so the panel must still
    // count the forty earlier matches. Only after the debounce time does the count change to 2.
    f.search.answer = QList<JournalEntry>{found, loose};
    f.model->setSearchQuery(u"roof"_s);
    f.model->searchQueryChanged();
    pump();
    EXPECT_EQ(item(u"searchResultsCount"_s)->property("text").toString(), u"40 matching records"_s)
        << "matches outrank a request still running";
    f.clock.advance(DodorMapViewModel::searchDebounce);
    pump();
    EXPECT_EQ(item(u"searchResultsCount"_s)->property("text").toString(), u"2 matching records"_s);
    EXPECT_TRUE(shows(u"searchResultsList"_s));
    // Two rows need less room than the ceiling allows, so the list shrinks to its content but must
    // not collapse.
    EXPECT_GT(item(u"searchResultsList"_s)->height(), 40);
    EXPECT_LE(item(u"searchResultsList"_s)->height(), 230);

    set("filter", QVariant::fromValue(DocumentFilter{EntrySourceType::meeting, std::nullopt}));
    click(u"galaxyFilterButton"_s);
    QObject *filterMenu = popup(u"galaxyFilterMenu"_s);
    ASSERT_TRUE(opens(filterMenu));
    QObject *typeMenu = popup(u"galaxyRecordTypeMenu"_s);
    QMetaObject::invokeMethod(typeMenu, "open");
    ASSERT_TRUE(opens(typeMenu));
    render(u"search-results-filter-menu"_s);
    // The trail has no stops and no records are selected, so neither of those two panels is in the
    // registry.
    EXPECT_EQ(QStringList(reported()), (QStringList{u"organize"_s, u"results"_s, u"search"_s}));
    QMetaObject::invokeMethod(typeMenu, "close");
    QMetaObject::invokeMethod(filterMenu, "close");
    ASSERT_TRUE(test::waitUntil([&] { return !filterMenu->property("visible").toBool(); }, 10000));

    click(u"searchResult_0"_s);
    // Choosing the row centres the map on that record and empties the model's query. The host's
    // own query is still "roof", so the panel stays up and now says that there are no matches.
    EXPECT_EQ(f.model->centerId(), hit);
    EXPECT_TRUE(f.model->searchQuery().isEmpty());
    EXPECT_EQ(item(u"searchResultsCount"_s)->property("text").toString(), u"No matches"_s);
    EXPECT_EQ(hostValue("canvasClicks").toInt(), 0);
}

// A list remakes the rows it scrolled away from as they come back, appending each to its content, so the
// rows' order among the items is no longer theirs; Tab and Backtab still step to the neighbouring row.
TEST_F(DodorMapPanelsViewsTest, TabStepsRowByRowWhicheverOrderTheListMadeItsRowsIn)
{
    DodorMapModelFixture f;
    f.loadAll();
    QQuickItem *list = showRoofNotes(f, 40);
    ASSERT_NE(list, nullptr);
    // Jumping to the end and then scrolling back in small steps makes the list drop its first rows
    // and create them again, which mixes up their order among the items.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    pump();
    // A list's content need not start at 0, so the top is read from originY.
    const qreal top = list->property("originY").toReal();
    for (qreal y = list->property("contentY").toReal(); y > top;) {
        // The clamp makes the last step land exactly on the top, which also ends the loop. With
        // the top at 0, a position of 35 goes to 15 and then to 0.
        y = std::max(top, y - 20);
        list->setProperty("contentY", y);
        pump();
    }
    QQuickItem *first = item(u"searchResult_0"_s);
    ASSERT_NE(first, nullptr);
    first->forceActiveFocus(Qt::TabFocusReason);
    // Tells whether the focused row lies wholly inside the visible part of the list. It relies on
    // there being a focused item, which the name assertion before each call has already
    // established.
    const auto showsWhole = [&] {
        QQuickItem *row = window->activeFocusItem();
        const QRectF inList = row->mapRectToItem(list, row->boundingRect());
        return inList.top() >= 0 && inList.bottom() <= list->height();
    };
    for (int row = 1; row <= 14; ++row) {
        QTest::keyClick(window, Qt::Key_Tab);
        pump();
        ASSERT_EQ(focusedName(), u"searchResult_%1"_s.arg(row)) << "Tab from row " << row - 1;
        EXPECT_TRUE(showsWhole()) << "row " << row;
    }
    // The walk down ended on row 14, so the first Backtab has to reach row 13.
    for (int row = 13; row >= 0; --row) {
        QTest::keyClick(window, Qt::Key_Backtab);
        pump();
        ASSERT_EQ(focusedName(), u"searchResult_%1"_s.arg(row)) << "Backtab from row " << row + 1;
        EXPECT_TRUE(showsWhole()) << "row " << row;
    }
    // The first row's Backtab and the last row's Tab leave the list as the window's order has it.
    QTest::keyClick(window, Qt::Key_Backtab);
    pump();
    EXPECT_EQ(focusedName(), u"dodorOrganizeMenu"_s) << "the control before the list";
    // Row 39 may not exist while the list stands at its top, so the list is scrolled to the end
    // before the row is looked up.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    pump();
    QQuickItem *last = item(u"searchResult_39"_s);
    ASSERT_NE(last, nullptr);
    last->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Tab);
    pump();
    EXPECT_EQ(focusedName(), u"galaxySearchField"_s) << "round to the window's first control";
}

// Clicks and wheel turns go to the panels' padding, where no button takes them, and the canvas
// counters must stay at zero. A last click beside the panels shows that the counter does work.
TEST_F(DodorMapPanelsViewsTest, TrailAndSelectionBarKeepTheirClicksAndWheelFromTheCanvas)
{
    // Each stop's id is its label in lower case, so choosing "Roofer quote" has to report "roofer
    // quote". The last stop is the centre and is drawn in a heavier weight.
    QVariantList stops;
    for (const char *label : {"Roof repairs", "Quotes", "Roofer quote"})
        stops.append(QVariantMap{{u"id"_s, QString::fromLatin1(label).toLower()}, {u"label"_s, QString::fromLatin1(label)}});
    set("stops", stops);
    EXPECT_EQ(item(u"trailStopLabel_2"_s)->property("font").value<QFont>().weight(), QFont::DemiBold);
    EXPECT_EQ(item(u"trailStopLabel_1"_s)->property("font").value<QFont>().weight(), QFont::Normal);
    QQuickItem *centre = item(u"trailStopLabel_2"_s);
    EXPECT_FALSE(centre->property("truncated").toBool()) << "a trail with room cuts nothing";
    click(u"trailStop_2"_s);
    EXPECT_EQ(hostValue("chosenStops").toStringList(), QStringList{u"roofer quote"_s}) << "the centre itself too";
    click(u"trailWholeDodor"_s);
    EXPECT_EQ(hostValue("exits").toInt(), 1);
    QQuickItem *trail = item(u"constellationTrail"_s);
    // Three pixels in from the corner is the trail's padding and not one of its stops.
    clickAt(trail, {3, 3});
    wheelOver(trail);

    QQuickItem *bar = item(u"galaxySelectionBar"_s);
    ASSERT_NE(bar, nullptr);
    set("selectedCount", 1);
    EXPECT_FALSE(bar->isVisible()) << "one selected record shows no bar";
    set("selectedCount", 12);
    set("status", u"Copied 12 notes."_s);
    // The bar fades in, so the test waits for full opacity before it clicks on it.
    ASSERT_TRUE(test::waitUntil([&] { return bar->opacity() == 1.0; }, 10000));
    EXPECT_EQ(item(u"selectionCount"_s)->property("text").toString(), u"12 selected"_s);
    ASSERT_TRUE(test::waitUntil([&] { return item(u"selectionStatus"_s)->opacity() == 1.0; }, 10000));
    EXPECT_EQ(item(u"selectionStatus"_s)->property("text").toString(), u"Copied 12 notes."_s);
    clickAt(bar, {3, bar->height() / 2});
    wheelOver(bar);
    // The other panels' padding keeps its clicks and wheel too.
    for (const char *panel : {"galaxySearchBar", "dodorOrganizeSurface"}) {
        QQuickItem *surface = item(QString::fromLatin1(panel));
        clickAt(surface, {surface->width() - 4, surface->height() - 4});
        wheelOver(surface);
    }
    EXPECT_EQ(hostValue("canvasClicks").toInt(), 0);
    EXPECT_EQ(hostValue("canvasWheels").toInt(), 0);
    for (const char *button : {"selectionCopy", "selectionAsk", "selectionClear"})
        click(QString::fromLatin1(button));
    EXPECT_EQ(hostValue("actions").toStringList(), (QStringList{u"copy"_s, u"ask"_s, u"clear"_s}));
    // The bar's bottom edge comes to rest 72 above the window's bottom, which is 620 - 72 = 548 at
    // the host's height. The wait covers any movement on the way there.
    ASSERT_TRUE(test::waitUntil([&] { return bar->mapToScene({0, bar->height()}).y() == window->height() - 72; }, 10000));
    EXPECT_EQ(reported(), (QStringList{u"organize"_s, u"search"_s, u"selection"_s, u"trail"_s}));
    render(u"trail-and-selection-bar"_s);

    // Beside the panels the canvas gets its clicks.
    clickAt(item(u"canvasStandIn"_s), {600, 300});
    EXPECT_EQ(hostValue("canvasClicks").toInt(), 1);
    set("status", QString());
    ASSERT_TRUE(test::waitUntil([&] { return !item(u"selectionStatus"_s)->isVisible(); }, 10000));
    set("selectedCount", 0);
    ASSERT_TRUE(test::waitUntil([&] { return !bar->isVisible(); }, 10000));
    EXPECT_EQ(reported(), (QStringList{u"organize"_s, u"search"_s, u"trail"_s})) << "a hidden bar leaves the registry";
}

// Checks which rows the menu offers with a centred project, after the centre moves, with no
// projects at all, and while a job is running.
TEST_F(DodorMapPanelsViewsTest, TheOrganiseMenuOffersItsJobsAndIsClosedWhileOneRuns)
{
    set("projects", QVariantList{QVariantMap{{u"id"_s, u"p1"_s}, {u"name"_s, u"Garden shed"_s}},
                                 QVariantMap{{u"id"_s, u"p2"_s}, {u"name"_s, u"Roof repairs"_s}},
                                 QVariantMap{{u"id"_s, u"p3"_s}, {u"name"_s, u"Trip 2026 🏕️"_s}}});
    set("currentProject", u"p2"_s);
    set("unfiled", 4);
    QQuickItem *button = item(u"dodorOrganizeMenu"_s);
    ASSERT_NE(button, nullptr);
    QObject *menu = popup(u"organizeMenu"_s);
    click(u"dodorOrganizeMenu"_s);
    ASSERT_TRUE(opens(menu));
    // The header is searched for under the menu's content item, since it is checked as a piece of
    // text inside the menu and not as a row to choose.
    EXPECT_EQ(findVisualItem(menu->property("contentItem").value<QQuickItem *>(), u"organizeProjectsHeader"_s)
                  ->property("text").toString(),
              u"Projects · 4 unfiled records"_s);
    QQuickItem *direct = menuRow(menu, u"organizeCurrentProject"_s);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->property("text").toString(), u"Organize categories in Roof repairs"_s);
    QObject *others = popup(u"organizeProjectsMenu"_s);
    EXPECT_EQ(others->property("title").toString(), u"Organize another project"_s);
    QMetaObject::invokeMethod(others, "open");
    ASSERT_TRUE(opens(others));
    // The rows are made a few each frame, possibly out of order; they stand in the projects' order.
    ASSERT_TRUE(test::waitUntil([&] { return others->property("count").toInt() == 3; }, 10000));
    QStringList order;
    for (int index = 0; index < 3; ++index) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(others, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        order.append(row ? row->objectName() : QString());
    }
    EXPECT_EQ(order, (QStringList{u"organizeProject_p1"_s, u"organizeProject_p2"_s, u"organizeProject_p3"_s}));
    // The centred project's row is there but hidden.
    EXPECT_FALSE(menuRow(others, u"organizeProject_p2"_s)->isVisible());
    EXPECT_TRUE(menuRow(others, u"organizeProject_p1"_s)->isVisible());
    EXPECT_TRUE(menuRow(others, u"organizeProject_p3"_s)->isVisible());
    // A new centre shows and hides rows; the rows themselves stay.
    QQuickItem *roofRow = menuRow(others, u"organizeProject_p2"_s);
    set("currentProject", u"p3"_s);
    pump();
    EXPECT_EQ(menuRow(others, u"organizeProject_p2"_s), roofRow);
    EXPECT_TRUE(roofRow->isVisible());
    EXPECT_FALSE(menuRow(others, u"organizeProject_p3"_s)->isVisible());
    set("currentProject", u"p2"_s);
    pump();
    render(u"organize-menu-open"_s);
    // The rows' signals are emitted directly, so several can be triggered without the menu being
    // opened again between them. The host appends each action, so the expected list follows the
    // order of these calls.
    QMetaObject::invokeMethod(menuRow(others, u"organizeProject_p3"_s), "triggered");
    QMetaObject::invokeMethod(direct, "triggered");
    QMetaObject::invokeMethod(menuRow(menu, u"organizeFileUnfiled"_s), "triggered");
    QMetaObject::invokeMethod(menuRow(menu, u"organizeGroupAreas"_s), "triggered");
    pump();
    EXPECT_EQ(hostValue("actions").toStringList(), (QStringList{u"organize p3"_s, u"organize p2"_s, u"file"_s, u"group"_s}));
    QMetaObject::invokeMethod(others, "close");
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(test::waitUntil([&] { return !menu->property("visible").toBool(); }, 10000));

    set("projects", QVariantList());
    set("currentProject", QString());
    // The row that leads to the submenu is recognised by its subMenu property. The loop stops at
    // the first match and leaves null if there is none, which the assertion below catches.
    QQuickItem *submenuRow = nullptr;
    for (int index = 0; index < menu->property("count").toInt() && !submenuRow; ++index) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        if (row && row->property("subMenu").value<QObject *>() == others)
            submenuRow = row;
    }
    ASSERT_NE(submenuRow, nullptr);
    // With no centred project there is no "another" one, so the title changes as well.
    EXPECT_EQ(others->property("title").toString(), u"Organize project categories"_s);
    EXPECT_FALSE(submenuRow->isEnabled()) << "no projects, no submenu";
    EXPECT_TRUE(menuRow(menu, u"organizeFileUnfiled"_s)->isEnabled());
    EXPECT_TRUE(menuRow(menu, u"organizeGroupAreas"_s)->isEnabled());
    click(u"dodorOrganizeMenu"_s);
    ASSERT_TRUE(opens(menu));
    render(u"organize-menu-no-projects"_s);
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(test::waitUntil([&] { return !menu->property("visible").toBool(); }, 10000));

    set("organizing", true);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(item(u"organizeLabel"_s)->property("text").toString(), u"Organizing…"_s);
    EXPECT_TRUE(test::waitUntil([&] { return harness.showsInk(item(u"organizeSpinner"_s)); }, 10000));
    // This has to be a real mouse click. The click helper would emit the button's signal even
    // though the button is disabled, and so could not show that the menu stays shut.
    clickAt(button, {button->width() / 2, button->height() / 2});
    EXPECT_FALSE(menu->property("visible").toBool()) << "a running job keeps the menu shut";
    EXPECT_EQ(hostValue("canvasClicks").toInt(), 0);
    render(u"organize-menu-busy"_s);
}

// Opens the menu and its submenu in a wide and then in a narrow window. In both, no title may be
// cut off, but only the narrow one may force the long title onto several lines.
TEST_F(DodorMapPanelsViewsTest, TheOrganiseMenuIsAsWideAsItsWidestRowAndWrapsWhatTheWindowCannotHold)
{
    // 40 characters: the row that names it is far wider than a default menu.
    const QString longName = u"Community garden and allotment projects"_s + u"!"_s;
    // Guards the test's own premise: the name is 39 characters plus the exclamation mark.
    ASSERT_EQ(longName.size(), 40);
    set("projects", QVariantList{QVariantMap{{u"id"_s, u"p1"_s}, {u"name"_s, longName}},
                                 QVariantMap{{u"id"_s, u"p2"_s}, {u"name"_s, u"Roof repairs and the new gutters of the shed"_s}}});
    set("currentProject", u"p1"_s);
    QObject *menu = popup(u"organizeMenu"_s);
    QObject *others = popup(u"organizeProjectsMenu"_s);
    // Gives the item that draws a row's title, so that its text can be measured apart from the
    // row. The result is null when the menu has no such row.
    const auto titleOf = [&](QObject *in, const QString &row) {
        QQuickItem *found = menuRow(in, row);
        return found ? found->property("contentItem").value<QQuickItem *>() : nullptr;
    };
    // Pairs a window width with whether the long title has to wrap at that width.
    struct Case
    {
        int windowWidth;
        bool wraps;
    };
    for (const Case c : {Case{900, false}, Case{340, true}}) {
        SCOPED_TRACE(c.windowWidth);
        set("width", c.windowWidth);
        click(u"dodorOrganizeMenu"_s);
        ASSERT_TRUE(opens(menu));
        QMetaObject::invokeMethod(others, "open");
        ASSERT_TRUE(opens(others));
        ASSERT_TRUE(test::waitUntil([&] { return others->property("count").toInt() == 2; }, 10000));
        pump();
        for (const auto &[in, row] : {std::pair{menu, u"organizeCurrentProject"_s},
                                      std::pair{menu, u"organizeFileUnfiled"_s},
                                      std::pair{others, u"organizeProject_p2"_s}}) {
            QQuickItem *title = titleOf(in, row);
            ASSERT_NE(title, nullptr) << row.toStdString();
            EXPECT_FALSE(title->property("truncated").toBool()) << row.toStdString();
            // The menu has to leave 32 of the window's width free, so it may be at most 868 wide
            // in the window of 900 and 308 in the one of 340. The extra 0.5 allows for fractional
            // sizes.
            EXPECT_LE(in->property("width").toDouble(), c.windowWidth - 32 + 0.5) << row.toStdString();
            // Every line of the title lies inside the row.
            EXPECT_LE(title->property("contentWidth").toDouble(), title->width() + 0.5) << row.toStdString();
        }
        QQuickItem *direct = titleOf(menu, u"organizeCurrentProject"_s);
        EXPECT_EQ(direct->property("text").toString(), u"Organize categories in "_s + longName);
        // More than one line is required in the narrow window and forbidden in the wide one, so
        // wrapping without need fails too.
        EXPECT_EQ(direct->property("lineCount").toInt() > 1, c.wraps);
        if (!c.wraps)
            render(u"organize-menu-long-name"_s);
        else
            render(u"organize-menu-long-name-narrow"_s);
        QMetaObject::invokeMethod(others, "close");
        QMetaObject::invokeMethod(menu, "close");
        // The menu has to be fully gone before the next width is set, so that the second case
        // opens it afresh and its width is worked out for the narrow window.
        ASSERT_TRUE(test::waitUntil([&] { return !menu->property("visible").toBool(); }, 10000));
    }
}

} // namespace dodor_map_panels_views
} // namespace quorvel::test
