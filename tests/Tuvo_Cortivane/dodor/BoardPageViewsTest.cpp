#include "ColumnWalkExpect.h"
#include "SceneAtRest.h"
#include "BoardFixtures.h"
#include "QmlHarness.h"
#include "WindowReadability.h"
#include "NoteRowFixtures.h"
#include "TestOutput.h"
#include "TriageSource.h"

#include "../notes/NoteViewHost.h"

#include "BoardEntrySheetState.h"
#include "DodorBoardViewState.h"
#include "MacUnfiledTriageSheetState.h"
#include "MacBoardTreeLensState.h"
#include "AppAppearance.h"
#include "EventWait.h"
#include "planning/Project.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QPointer>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>
#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace board_page_views {

using namespace board_fixtures;
using Json = nlohmann::ordered_json;

const QByteArray boardViewsHost = R"(
import TuvoCortivane
import TuvoCortivane.Dodor
import QtQuick
import QtQuick.Window

// Each view is made once with its state and destroyed (later) when replaced, so no binding ever sees none.
Window {
    id: window
    width: 1100
    height: 680
    visible: true
    property Item shown: null
    Component { id: pageView; DodorBoardView { anchors.fill: parent } }
    Component { id: triageView; MacUnfiledTriageSheet { anchors.centerIn: parent; width: 560; height: 560 } }
    Component { id: entryView; BoardEntrySheet { anchors.fill: parent } }
    function clear() {
        if (shown)
            shown.destroy()
        shown = null
    }
    function showPage(page) {
        clear()
        shown = pageView.createObject(window.contentItem, { page: page })
    }
    function showEntrySheet(state) {
        clear()
        shown = entryView.createObject(window.contentItem, { sheetState: state })
    }
    function showTriage(state) {
        clear()
        shown = triageView.createObject(window.contentItem, { sheetState: state })
    }
}
)";

// A home board with badges and ages: overdue counts, open tasks, a last activity.
Json viewsHomeJson()
{
    Json roof = homeProject(roofId, "Roof repairs", 2, 3, "#4A90E2");
    roof["emoji"] = "🏠";
    roof["lastActivity"] = "2025-12-20T09:00:00Z";
    Json garden = homeProject(gardenId, "Garden shed and the long list of things it still needs", 0, 0);
    garden["lastActivity"] = "2026-01-04T09:00:00Z";
    return Json{{"projects", Json::array({garden, roof})},
                {"unfiled", {{"entryCount", 4}, {"openTaskCount", 1}, {"overdueTaskCount", 0}, {"lastActivity", "2026-01-05T08:00:00Z"},
                             {"themes", Json::array()}}},
                {"totals", {{"noteCount", 12345}, {"openTaskCount", 7}, {"overdueTaskCount", 3}}}};
}

Json viewsTreeBoard()
{
    Json e1 = entryJson(noteA, "Roofer quote and the gutter question");
    e1["themeId"] = "t-quotes";
    e1["timestamp"] = "2026-01-02T10:00:00Z";
    Json e2 = entryJson(noteB, "Call with the insurer");
    e2["themeId"] = "t-quotes";
    Json e3 = entryJson(noteC, "A loose thought about skylights");
    return Json{{"project", {{"name", "Roof repairs"}}},
                {"themes", Json::array({Json{{"id", "t-quotes"}, {"name", "Quotes"}, {"emoji", "💬"}, {"contextLabel", "from Roof repairs"}},
                                        Json{{"id", "t-permits"}, {"name", "Permits"}, {"sortOrder", 1}}})},
                {"entries", Json::array({e1, e2, e3})},
                {"tasks", Json::array({Json{{"id", "k1"}, {"title", "Ask for a second quote"}, {"isCompleted", false}, {"entryId", noteA}},
                                       Json{{"id", "k2"}, {"title", "Order the permit forms"}, {"isCompleted", false}}})},
                {"links", Json::array()}};
}

// A centre linked to thirteen notes: twelve are placed.
Json viewsStarBoard()
{
    Json entries = Json::array({entryJson(noteA, "Roof plan for spring")});
    Json links = Json::array();
    for (int i = 1; i <= 13; ++i) {
        char id[37];
        std::snprintf(id, sizeof id, "%08x-0000-4000-8000-0000000000aa", 0x100 + i);
        entries.push_back(entryJson(id, ("Related note " + std::to_string(i)).c_str()));
        links.push_back(linkJson(noteA, id, 1.0 - i * 0.07));
    }
    return Json{{"project", {{"name", "Roof repairs"}}}, {"themes", Json::array()}, {"entries", entries},
                {"tasks", Json::array()}, {"links", links}};
}

class BoardPageViewsTest : public BoardModelTest
{
protected:
    void SetUp() override
    {
        BoardModelTest::SetUp();
        if (IsSkipped())
            return;
        harness.engine().addImportPath(u"qrc:/"_s);
        QFile file(folder.filePath(u"Host.qml"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(boardViewsHost);
        file.close();
        window = harness.load(QUrl::fromLocalFile(file.fileName()));
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        if (window) {
            QMetaObject::invokeMethod(window, "clear");
            pump();
        }
    }
    static void pump()
    {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void showPage()
    {
        QMetaObject::invokeMethod(window, "clear");
        pump();
        page = std::make_unique<DodorBoardViewState>(DodorBoardViewState::Collaborators{service, boards, {}});
        QMetaObject::invokeMethod(window, "showPage", Q_ARG(QVariant, QVariant::fromValue<QObject *>(page.get())));
        pump();
    }
    bool shows(const QString &name) const
    {
        QQuickItem *found = findVisualItem(window, name);
        return found && found->isVisible();
    }
    void render(const QString &name)
    {
        pump();
        EXPECT_FALSE(harness.saveGrab(u"dodor-"_s + name).isEmpty());
    }
    void click(const QString &name)
    {
        QQuickItem *found = findVisualItem(window, name);
        ASSERT_NE(found, nullptr) << name.toStdString();
        QMetaObject::invokeMethod(found, "clicked");
        pump();
    }

    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = nullptr;
    std::unique_ptr<DodorBoardViewState> page;
};

TEST_F(BoardPageViewsTest, TheSidebarShowsLoadingErrorEmptyAndTheLoadedBoard)
{
    ScriptedReply held = ScriptedReply::json(200, viewsHomeJson());
    held.hold = true;
    homeReply = held;
    showPage();
    EXPECT_TRUE(shows(u"dodorSidebarLoading"_s));
    EXPECT_TRUE(shows(u"dodorMapLens"_s)) << "the map lens by default";
    render(u"sidebar-loading"_s);
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() >= 1; }));
    // Only the first answer is held: a later ask (the signed-in user published after the first load) answers at once.
    homeReply = ScriptedReply::json(200, viewsHomeJson());
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] {
        return shows(u"dodorSidebarList"_s) && !page->vm()->isLoadingHome() && page->vm()->board() && !page->vm()->isLoadingBoard();
    }));
    EXPECT_TRUE(shows(u"areasSection"_s));
    EXPECT_TRUE(shows(u"projectRow_unfiled"_s));
    EXPECT_EQ(findVisualItem(window, u"ungroupedLine"_s)->property("text"), u"1 of 7 themes aren't grouped yet"_s);
    EXPECT_TRUE(shows(u"totalsOverdue"_s));
    render(u"sidebar-loaded"_s);

    click(u"areaRow_area-home"_s);
    EXPECT_EQ(page->vm()->selection(), BoardScope::area(u"area-home"_s));

    homeReply = ScriptedReply::nginxUnavailable();
    boards.invalidateAll();
    showPage();
    ASSERT_TRUE(waitUntil([&] { return shows(u"dodorSidebarError"_s); }));
    render(u"sidebar-error"_s);

    service.publishSignedOut();
    showPage();
    EXPECT_TRUE(shows(u"dodorSidebarEmpty"_s));
    render(u"sidebar-empty"_s);
}

// Every item under `root` whose object or class name starts with `prefix`, or of the class `prefix` names.
QList<QQuickItem *> itemsUnder(QQuickItem *root, const QString &prefix)
{
    QList<QQuickItem *> found;
    if (!root || !root->isVisible())
        return found;
    if (root->objectName().startsWith(prefix) || QString::fromLatin1(root->metaObject()->className()).startsWith(prefix)
        || root->inherits(prefix.toLatin1().constData()))
        found << root;
    for (QQuickItem *child : root->childItems())
        found += itemsUnder(child, prefix);
    return found;
}

QRectF sceneBox(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// At 900×600 the page has about 680 by 548 beside the app's sidebar: a row's counts show whole (on a
// second line if they must), never under its overdue badge, and the badges stay clear of the scroll bar.
TEST_F(BoardPageViewsTest, AtTheSmallestWindowTheSidebarRowsFitBesideTheScrollBar)
{
    Json busy = homeProject(roofId, "Roof repairs", 14, 5);
    busy["entryCount"] = 25;
    busy["lastActivity"] = "2026-01-05T08:00:00Z";
    homeReply = ScriptedReply::json(
        200, Json{{"projects", Json::array({busy, homeProject(gardenId, "Garden", 0, 1)})},
                  {"unfiled", {{"entryCount", 4}, {"openTaskCount", 1}, {"overdueTaskCount", 0}, {"themes", Json::array()}}},
                  {"totals", {{"noteCount", 29}, {"openTaskCount", 15}, {"overdueTaskCount", 6}}}});
    window->resize(680, 548);
    showPage();
    ASSERT_TRUE(waitUntil([&] { return shows(u"dodorSidebarList"_s) && !page->vm()->isLoadingHome(); }));
    pump();
    render(u"sidebar-900x600"_s);
    QQuickItem *list = findVisualItem(window, u"dodorSidebarList"_s);
    ASSERT_NE(list, nullptr);
    QList<QQuickItem *> bars = itemsUnder(list, u"QQuickScrollBar"_s);
    bars.removeIf([](QQuickItem *bar) { return bar->property("orientation").toInt() != Qt::Vertical; });
    ASSERT_EQ(bars.size(), 1);
    const QRectF bar = sceneBox(bars.first());
    const QList<QQuickItem *> rows = itemsUnder(list, u"projectRow_"_s);
    ASSERT_EQ(rows.size(), 3);
    int badges = 0;
    for (QQuickItem *row : rows) {
        const std::string name = row->objectName().toStdString();
        const QList<QQuickItem *> badge = itemsUnder(row, u"OverdueBadge"_s);
        const double end = badge.isEmpty() ? sceneBox(row).right() : sceneBox(badge.first()).left();
        if (!badge.isEmpty()) {
            ++badges;
            EXPECT_FALSE(sceneBox(badge.first()).intersects(bar)) << name << ": the badge clear of the scroll bar";
        }
        EXPECT_LE(sceneBox(row).right(), bar.left() + 0.5) << name;
        for (QQuickItem *text : itemsUnder(row, u"QQuickText"_s)) {
            if (!badge.isEmpty() && badge.first()->isAncestorOf(text))
                continue;
            EXPECT_FALSE(text->property("truncated").toBool()) << name << " " << text->property("text").toString().toStdString();
            const double painted = text->mapToScene(QPointF(0, 0)).x() + text->property("contentWidth").toDouble();
            EXPECT_LE(painted, end + 0.5) << name << " " << text->property("text").toString().toStdString();
        }
    }
    EXPECT_EQ(badges, 2);
    QStringList metas;
    for (QQuickItem *text : itemsUnder(list, u"QQuickText"_s))
        if (text->property("text").toString().startsWith(u"25 notes"_s))
            metas << text->property("text").toString();
    EXPECT_EQ(metas.size(), 1) << metas.join(u" | "_s).toStdString();
    EXPECT_TRUE(!metas.isEmpty() && metas.first().startsWith(u"25 notes · 14 open"_s)) << metas.join(u" | "_s).toStdString();
}

// A click on a sidebar row leaves the keyboard there, marked by a ring: Down opens the next project and takes the
// keyboard with it, never reaching the window's own sidebar.
TEST_F(BoardPageViewsTest, AClickedSidebarRowKeepsTheKeyboardAndDownOpensTheNextProject)
{
    showPage();
    ASSERT_TRUE(waitUntil([&] { return shows(u"dodorSidebarList"_s) && !page->vm()->isLoadingHome(); }));
    pump();
    QQuickItem *roof = findVisualItem(window, u"projectRow_"_s + QString::fromLatin1(roofId));
    ASSERT_NE(roof, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, roof->mapToScene(QPointF(roof->width() / 2, roof->height() / 2)).toPoint());
    pump();
    EXPECT_TRUE(roof->hasActiveFocus()) << "the clicked row holds the keyboard";
    EXPECT_EQ(roof->property("border").value<QObject *>()->property("width").toReal(), 2.0) << "and shows it";
    QTest::keyClick(window, Qt::Key_Down);
    pump();
    QQuickItem *next = window->activeFocusItem();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, roof);
    EXPECT_TRUE(next->property("boardSidebarRow").toBool()) << "Down stays in the sidebar's list";
    EXPECT_TRUE(next->property("selected").toBool()) << "and opens the row it moves to";
    render(u"sidebar-row-focused"_s);
}

TEST_F(BoardPageViewsTest, TheMapLensHostsAFreshMapWithItsLayersAndTheBoardErrorBanner)
{
    showPage();
    ASSERT_TRUE(waitUntil([&] { return page->vm()->board() && !page->vm()->isLoadingBoard(); }));
    EXPECT_TRUE(shows(u"dodorMapView"_s));
    EXPECT_TRUE(shows(u"dodorMapCanvas"_s));
    QQuickItem *layers = findVisualItem(window, u"dodorMapFloatingLayers"_s);
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->size(), findVisualItem(window, u"dodorMapCanvas"_s)->size()) << "the layers cover the canvas";
    EXPECT_FALSE(shows(u"dodorMapErrorBanner"_s));
    QPointer<QObject> firstMap = findVisualItem(window, u"dodorMapView"_s)->property("state").value<QObject *>();
    ASSERT_NE(firstMap, nullptr);
    EXPECT_EQ(firstMap->property("focusedProjectId"), u"unfiled"_s);
    EXPECT_TRUE(waitUntil([&] { return sent("/rest/v1/rpc/fetch_project_links") > 0; }))
        << "the map loads over the page's own gateway";

    // The map has loaded every project's board through the same service: forget them, so the page asks again.
    projectReply = ScriptedReply::json(500, Json{{"message", "The board is resting"}});
    boards.invalidateAll();
    click(u"projectRow_"_s + QString::fromLatin1(roofId));
    ASSERT_TRUE(waitUntil([&] { return shows(u"dodorMapErrorBanner"_s); }));
    EXPECT_EQ(findVisualItem(window, u"dodorMapErrorText"_s)->property("text"), page->boardError());
    render(u"map-lens-error"_s);
    // The banner leaves the search field, Organize and the trail free to use until Retry.
    const QRectF banner = sceneBox(findVisualItem(window, u"dodorMapErrorBanner"_s));
    for (const QString &name : {u"searchRow"_s, u"trailSlot"_s}) {
        QQuickItem *above = findVisualItem(window, name);
        ASSERT_NE(above, nullptr) << name.toStdString();
        if (above->isVisible() && above->height() > 0)
            EXPECT_FALSE(banner.intersects(sceneBox(above))) << name.toStdString() << " at " << sceneBox(above).bottom()
                                                             << ", the banner from " << banner.top();
    }

    page->setLens(u"tree"_s);
    pump();
    EXPECT_EQ(findVisualItem(window, u"dodorMapView"_s), nullptr);
    EXPECT_TRUE(firstMap.isNull()) << "leaving the lens drops the map with its model and engine";
    page->setLens(u"galaxy"_s);
    pump();
    QQuickItem *again = findVisualItem(window, u"dodorMapView"_s);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->property("state").value<QObject *>(), nullptr) << "coming back makes a new map";
}

TEST_F(BoardPageViewsTest, TheTreeLensOpensAGroupAndFileTheseOpensTheFilingSheet)
{
    standard.setString(BoardViewModel::lensKey, u"tree"_s);
    homeReply = ScriptedReply::json(200, viewsHomeJson());
    projectReply = ScriptedReply::json(200, viewsTreeBoard());
    showPage();
    ASSERT_TRUE(waitUntil([&] { return page->detailState() == u"lens"_s; }));
    pump();
    EXPECT_TRUE(shows(u"dodorLensHeader"_s));
    EXPECT_FALSE(shows(u"dodorFileThese"_s)) << "the most overdue project is open";
    click(u"treeGroup_t-quotes"_s);
    EXPECT_TRUE(shows(u"treeNote_"_s + QString::fromLatin1(noteA)));
    EXPECT_TRUE(shows(u"standaloneTasksHeader"_s));
    render(u"tree-lens"_s);
    EXPECT_TRUE(findVisualItem(window, u"dodorLensPick_tree"_s)->property("checked").toBool());
    EXPECT_EQ(WindowReadability::unclearSegments(window->contentItem(), harness.grab()), QStringList()) << "the chosen lens stands out";

    // A note opens in the sheet with the full note page.
    Json row = journalEntryRow(0);
    row["id"] = noteA;
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, Json::array({row})));
    click(u"treeNote_"_s + QString::fromLatin1(noteA));
    ASSERT_TRUE(waitUntil([&] { return page->showsEntrySheet(); }));
    pump();
    ASSERT_TRUE(waitUntil([&] { return shows(u"chatDetailView"_s); }));
    render(u"note-sheet"_s);
    click(u"boardEntrySheetClose"_s);
    EXPECT_FALSE(page->showsEntrySheet());

    click(u"projectRow_unfiled"_s);
    ASSERT_TRUE(waitUntil([&] { return page->detailState() == u"lens"_s; }));
    pump();
    click(u"dodorFileThese"_s);
    EXPECT_TRUE(page->isTriaging());
    EXPECT_TRUE(shows(u"macUnfiledTriageSheet"_s)) << "the filing sheet opens over the page";
}

// The tree lens's groups, and the notes of a group opened, are one list the keys move through, the current row
// ringed; Return opens a group as a click does.
TEST_F(BoardPageViewsTest, TheKeysMoveThroughTheTreeLensGroupsAndNotes)
{
    standard.setString(BoardViewModel::lensKey, u"tree"_s);
    homeReply = ScriptedReply::json(200, viewsHomeJson());
    projectReply = ScriptedReply::json(200, viewsTreeBoard());
    showPage();
    ASSERT_TRUE(waitUntil([&] { return page->detailState() == u"lens"_s; }));
    pump();
    click(u"treeGroup_t-quotes"_s);
    ASSERT_TRUE(shows(u"treeNote_"_s + QString::fromLatin1(noteA)));
    ASSERT_TRUE(waitUntilAtRest(window));
    expectTheColumnWalks(harness, findVisualItem(window, u"macBoardTreeLens"_s), u"tree-lens-keys"_s);

    // Return on a group holding the keyboard opens or closes it.
    QQuickItem *unsorted = findVisualItem(window, u"treeGroup_"_s + MacBoardTreeLensState::unsortedKey);
    ASSERT_NE(unsorted, nullptr);
    unsorted->forceActiveFocus(Qt::TabFocusReason);
    const bool wasOpen = shows(u"treeNote_"_s + QString::fromLatin1(noteC));
    QTest::keyClick(window, Qt::Key_Return);
    pump();
    EXPECT_NE(shows(u"treeNote_"_s + QString::fromLatin1(noteC)), wasOpen) << "Return turns the unsorted group";
}

TEST_F(BoardPageViewsTest, TheFocusLensPlacesTwelveNeighboursAndShowsBack)
{
    standard.setString(BoardViewModel::lensKey, u"focus"_s);
    homeReply = ScriptedReply::json(200, viewsHomeJson());
    projectReply = ScriptedReply::json(200, viewsStarBoard());
    showPage();
    ASSERT_TRUE(waitUntil([&] { return page->detailState() == u"lens"_s; }));
    pump();
    EXPECT_FALSE(shows(u"focusBack"_s));
    const QString first = u"00000101-0000-4000-8000-0000000000aa"_s;
    click(u"focusNeighbour_"_s + first + u"#0"_s);
    EXPECT_FALSE(shows(u"focusBack"_s)) << "the first click pushes nothing";
    click(u"focusNeighbour_"_s + QString::fromLatin1(noteA) + u"#0"_s);
    EXPECT_TRUE(shows(u"focusBack"_s));
    EXPECT_EQ(page->vm()->focusedEntryId(), QString::fromLatin1(noteA));
    int neighbours = 0;
    for (int i = 0; i < 14; ++i)
        neighbours += findVisualItem(window, u"focusNeighbour_"_s + QString::number(0x100 + i + 1, 16).rightJustified(8, u'0')
                                                 + u"-0000-4000-8000-0000000000aa#"_s + QString::number(i)) != nullptr;
    EXPECT_EQ(neighbours, 12);
    render(u"focus-lens"_s);
}

TEST_F(BoardPageViewsTest, TheTriageSheetShowsLoadingTheListAndTheFinish)
{
    TriageSource source;
    source.holdLoad = Gate();
    source.batch = TriageSource::batchOf(3, 2);
    auto triage = std::make_unique<MacUnfiledTriageSheetState>(source.makeModel());
    QMetaObject::invokeMethod(window, "showTriage", Q_ARG(QVariant, QVariant::fromValue<QObject *>(triage.get())));
    pump();
    EXPECT_TRUE(shows(u"triageLoading"_s));
    EXPECT_FALSE(shows(u"triageSubtitle"_s));
    EXPECT_FALSE(shows(u"fileAllSuggestions"_s));
    render(u"triage-loading"_s);

    source.holdLoad->release();
    pump();
    EXPECT_TRUE(shows(u"triageList"_s));
    EXPECT_EQ(findVisualItem(window, u"fileAllLabel"_s)->property("text"), u"File all 3 suggestions"_s);
    EXPECT_TRUE(shows(u"triageUnmatched"_s));
    render(u"triage-list"_s);

    click(u"fileAllSuggestions"_s);
    ASSERT_TRUE(waitUntil([&] { return shows(u"triageFinished"_s); }));
    EXPECT_EQ(findVisualItem(window, u"triageFinishedTitle"_s)->property("text"), u"That's the batch"_s);
    render(u"triage-finished"_s);
    QMetaObject::invokeMethod(window, "clear");
    pump();
}

TEST_F(BoardPageViewsTest, TheDodorAlertShowsTheSentenceAndOkClearsIt)
{
    showPage();
    ASSERT_TRUE(waitUntil([&] { return shows(u"dodorSidebarList"_s); }));
    page->vm()->setStatusMessage(u"Organized into 3 categories"_s);
    pump();
    auto *alert = qobject_cast<QQuickWindow *>(window->findChild<QObject *>(u"dodorAlert"_s));
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(waitUntil([&] { return alert->isVisible(); }));
    EXPECT_EQ(alert->title(), u"Dodor"_s);
    EXPECT_EQ(alert->property("message"), u"Organized into 3 categories"_s);
    EXPECT_TRUE(alert->grabWindow().save(QDir(testOutputFolder()).filePath(u"dodor-alert.png"_s)));
    QQuickItem *ok = findVisualItem(alert, u"dodorAlertOk"_s);
    ASSERT_NE(ok, nullptr);
    QMetaObject::invokeMethod(ok, "clicked");
    pump();
    EXPECT_FALSE(page->vm()->statusMessage());
    EXPECT_FALSE(alert->isVisible());
}

TEST_F(BoardPageViewsTest, TheNoteSheetsCloseButtonAsksTheHostOnce)
{
    BoardEntrySheetState sheetState;
    QSignalSpy closes(&sheetState, &BoardEntrySheetState::closeRequested);
    QMetaObject::invokeMethod(window, "showEntrySheet", Q_ARG(QVariant, QVariant::fromValue<QObject *>(&sheetState)));
    pump();
    click(u"boardEntrySheetClose"_s);
    EXPECT_EQ(closes.count(), 1);
    EXPECT_TRUE(shows(u"boardEntrySheet"_s)) << "the host closes it";
    QMetaObject::invokeMethod(window, "clear");
    pump();
}

} // namespace board_page_views
} // namespace quorvel::test

namespace quorvel::test {
namespace board_page_views {

// The tree lens in the colour of each project colour the app offers, in Light and in Dark: the circle
// before each task stands out by 3:1 on the page.
TEST(BoardTreeLensColoursTest, EveryProjectColoursTaskMarksStandOutInBothAppearances)
{
    ProjectBoard board;
    board.tasks = {BoardTask{u"k1"_s, u"Call the supplier"_s, false}};
    MacBoardTreeLensState lensState;
    lensState.setBoard(board);
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        AppAppearance::shared().setForced(look);
        for (const char16_t *hex : Project::colorPalette) {
            const QString colour = QString::fromUtf16(hex);
            QmlHarness harness;
            harness.engine().addImportPath(u"qrc:/"_s);
            harness.engine().rootContext()->setContextProperty(u"testLens"_s, &lensState);
            QQuickWindow *window = harness.loadInline(QStringLiteral(
                "import TuvoCortivane\nimport TuvoCortivane.Appearance\nimport TuvoCortivane.Dodor\nimport QtQuick\n"
                "Window { width: 420; height: 240; visible: true; color: Palette.window\n"
                " MacBoardTreeLens { anchors.fill: parent; lensState: testLens; tint: \"%1\" } }").arg(colour).toUtf8());
            if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
                window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
            ASSERT_NE(window, nullptr) << colour.toStdString();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            const QStringList faint = WindowReadability::faintSymbols(window->contentItem(), window->grabWindow());
            EXPECT_EQ(faint, QStringList()) << colour.toStdString() << (look == ColorAppearance::dark ? " dark" : " light");
        }
    }
    AppAppearance::shared().setForced(ColorAppearance::light);
}

} // namespace board_page_views
} // namespace quorvel::test
