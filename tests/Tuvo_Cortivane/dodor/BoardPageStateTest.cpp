/*
 * Runs the board page's state over the scripted backend and checks what its sidebar, header and
 * detail area show, then tests the focus and tree lenses by themselves. A page is built with its
 * launch switches, appear() starts the home and areas loads, and the first home load selects a
 * scope whose board loads next. Requests pass through the event loop in real time and need
 * waitUntil, while the delay of the launch switches moves only with the manual clock. So a test
 * loads first and advances the clock afterwards.
 */
#include "BoardFixtures.h"
#include "LogCapture.h"

#include "BoardSidebarRows.h"
#include "DodorBoardViewState.h"
#include "MacBoardFocusLensState.h"
#include "MacBoardTreeLensState.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace board_page_state {

using namespace board_fixtures;
using Json = nlohmann::ordered_json;

// The page over the backend double, with the launch switches it was started with.
class BoardPageStateTest : public BoardModelTest
{
protected:
    // The program name goes first, as in a real argument list, so the switches start at the second
    // place.
    std::unique_ptr<DodorBoardViewState> makePage(QStringList switches)
    {
        switches.prepend(u"tuvo-cortivane"_s);
        return std::make_unique<DodorBoardViewState>(DodorBoardViewState::Collaborators{service, boards, switches});
    }
    // Shows the page and waits for its first home load and the board it selects.
    void showAndLoad(DodorBoardViewState &page)
    {
        page.appear();
        // Home board and areas come from separate requests, so both have to be there, and the
        // selected board done loading, before a test looks at the page.
        ASSERT_TRUE(waitUntil([&] { return page.vm()->homeBoard() && page.vm()->areas() && !page.vm()->isLoadingBoard(); }));
    }
};

TEST_F(BoardPageStateTest, AFailedReloadKeepsTheBoardsShownAndSaysSoAlsoOnAPageBuiltAnew)
{
    // Holds loads outside the pages, and is declared first so that it outlives the pages that
    // point to it.
    BoardViewModel::KeptLoads kept;
    // The service is a parameter so that a second page can start with an empty cache and still
    // share the kept loads.
    const auto pageOver = [&](BoardService &service_) {
        return std::make_unique<DodorBoardViewState>(
            DodorBoardViewState::Collaborators{service, service_, {u"tuvo-cortivane"_s}, nullptr, &kept});
    };
    std::unique_ptr<DodorBoardViewState> page = pageOver(boards);
    showAndLoad(*page);
    page->setLens(u"tree"_s);
    ASSERT_TRUE(waitUntil([&] { return page->detailState() == u"lens"_s; }));
    EXPECT_TRUE(page->homeRefreshError().isEmpty());

    // Three ways to fail: an error status, a 200 whose JSON breaks off, and a reply cut short in
    // transfer. The boards from the one good load have to survive all three in turn.
    const struct
    {
        const char *name;
        ScriptedReply reply;
    } failures[] = {
        {"500", ScriptedReply::json(500, Json{{"code", "XX000"}, {"message", "internal server error"}})},
        {"bad JSON", ScriptedReply{.status = 200, .body = "{\"projects\": ["}},
        {"dropped connection", [] {
             ScriptedReply cut = ScriptedReply::json(200, homeJson(2));
             cut.truncate = true;
             return cut;
         }()},
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.name);
        homeReply = areasReply = projectReply = failure.reply;
        // Counted before the retry, so the wait cannot end on the idle state from before the
        // request went out.
        const qsizetype homeReads = sent(home);
        page->retryHome();
        ASSERT_TRUE(waitUntil([&] { return sent(home) > homeReads && !page->vm()->isLoadingHome(); }));
        EXPECT_EQ(page->sidebarState(), u"list"_s) << "the sidebar keeps its projects";
        EXPECT_EQ(page->homeRefreshError(), BoardViewModel::homeFailedText);
        page->retryBoard();
        ASSERT_TRUE(waitUntil([&] { return !page->vm()->isLoadingBoard() && page->vm()->boardError(); }));
        EXPECT_EQ(page->detailState(), u"lens"_s) << "the open board stays";
        EXPECT_EQ(page->boardRefreshError(), BoardViewModel::boardFailedText);

        // Shown again after its cache is gone: the page starts from the boards it had.
        BoardService uncached{service};
        std::unique_ptr<DodorBoardViewState> again = pageOver(uncached);
        const qsizetype before = sent(home);
        again->appear();
        ASSERT_TRUE(waitUntil([&] { return sent(home) > before && !again->vm()->isLoadingHome(); }));
        EXPECT_EQ(again->sidebarState(), u"list"_s);
        EXPECT_EQ(again->homeRefreshError(), BoardViewModel::homeFailedText);
        // The page goes before the service it uses, and events still queued get to run while that
        // service exists.
        again.reset();
        QCoreApplication::processEvents();
    }
}

TEST_F(BoardPageStateTest, LaunchSwitchesSelectAfterEightSecondsOfVirtualTime)
{
    struct Case
    {
        QStringList switches;
        std::optional<BoardScope> selected;
        const char *logLine;
    };
    // project(std::nullopt) is the scope of the unfiled notes, not a missing choice. The first
    // load picks it too, as those notes have 2 overdue tasks against Roof's 1, so a case that
    // expects it sees no change of selection. Area names match without regard to case and by a
    // part of the name: HOME finds Home life.
    const Case cases[] = {
        {{u"--focus-project"_s, QString::fromLatin1(roofId)}, BoardScope::project(QString::fromLatin1(roofId)), nullptr},
        {{u"--focus-project"_s, u"unfiled"_s}, BoardScope::project(std::nullopt), nullptr},
        // Kept as given: a project id that is no UUID, which loads nothing.
        {{u"--focus-project"_s, u"Unfiled"_s}, BoardScope::project(u"Unfiled"_s),
         "[MacBoardVM] loadBoard failed: not a project id"},
        {{u"--focus-area"_s, u"HOME"_s}, BoardScope::area(u"area-home"_s), nullptr},
        {{u"--focus-area"_s, u"Work"_s}, BoardScope::project(std::nullopt), "⚠️ --focus-area: no area matching \"work\""},
        // A switch without a value does nothing.
        {{u"--focus-project"_s}, BoardScope::project(std::nullopt), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.switches.join(u' ').toStdString());
        // Starts before the page exists, so a line logged at any point of the case is caught.
        LogCapture log;
        std::unique_ptr<DodorBoardViewState> page = makePage(c.switches);
        showAndLoad(*page);
        // The first load selected the most overdue card.
        EXPECT_EQ(page->vm()->selection(), BoardScope::project(std::nullopt));
        // Drops the requests of the first load, so the count of project requests below covers only
        // what the switch caused.
        backend.clearRequests();
        // One millisecond short of eight seconds and then exactly there: the switch acts at 8000
        // ms, not before.
        clock.advance(7999ms);
        EXPECT_EQ(page->vm()->selection(), BoardScope::project(std::nullopt));
        clock.advance(1ms);
        EXPECT_EQ(page->vm()->selection(), c.selected);
        ASSERT_TRUE(waitUntil([&] { return !page->vm()->isLoadingBoard(); }));
        if (c.logLine) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine)));
        }
        if (c.selected == BoardScope::project(u"Unfiled"_s)) {
            EXPECT_EQ(sent(project), 0);
            EXPECT_EQ(page->detailMessage(), u"Nothing in here yet"_s);
            // With no board loaded, picking a lens does not bring one up; the message stays and
            // the title falls back to Board.
            page->setLens(u"tree"_s);
            EXPECT_EQ(page->detailState(), u"message"_s);
            EXPECT_EQ(page->headerTitle(), u"Board"_s);
        }
        page->disappear();
    }
}

TEST_F(BoardPageStateTest, LeavingWithinEightSecondsDropsTheSwitchesAndTriageOpensAtOnce)
{
    // Both focus switches are given and neither may act, while triage has no delay and opens as
    // the page appears.
    std::unique_ptr<DodorBoardViewState> page =
        makePage({u"--focus-area"_s, u"home"_s, u"--focus-project"_s, QString::fromLatin1(roofId), u"--open-triage"_s});
    EXPECT_FALSE(page->isTriaging());
    showAndLoad(*page);
    EXPECT_TRUE(page->isTriaging());
    clock.advance(5s);
    page->disappear();
    // 5 s and 10 s make 15, well past the eight-second mark, yet the selection is still the one
    // from the first load.
    clock.advance(10s);
    EXPECT_EQ(page->vm()->selection(), BoardScope::project(std::nullopt));
}

TEST_F(BoardPageStateTest, HeaderSidebarAndDetailFollowTheModel)
{
    std::unique_ptr<DodorBoardViewState> page = makePage({});
    EXPECT_EQ(page->sidebarState(), u"empty"_s);
    EXPECT_EQ(page->lens(), u"galaxy"_s);
    EXPECT_EQ(page->detailState(), u"map"_s);
    showAndLoad(*page);
    EXPECT_EQ(page->sidebarState(), u"list"_s);
    EXPECT_EQ(page->areaRows().size(), 1);
    EXPECT_EQ(page->ungroupedLine(), u"1 of 7 themes aren't grouped yet"_s);
    // Two projects give three rows: the unfiled notes make the first, which is selected because
    // they have the most overdue tasks.
    ASSERT_EQ(page->projectRows().size(), 3);
    EXPECT_TRUE(qobject_cast<ProjectRowState *>(page->projectRows().first())->isSelected());
    EXPECT_TRUE(page->showsFileThese());
    EXPECT_TRUE(page->showsReorganise());

    // The alert and the note sheet are cleared by the page when they go.
    page->vm()->setStatusMessage(u"Grouped into 2 areas"_s);
    EXPECT_TRUE(page->showsAlert());
    page->dismissAlert();
    EXPECT_FALSE(page->vm()->statusMessage());
    page->vm()->setPresentedEntry(JournalEntry{});
    EXPECT_TRUE(page->showsEntrySheet());
    page->closeEntrySheet();
    EXPECT_FALSE(page->vm()->presentedEntry());

    page->setLens(u"tree"_s);
    // The chosen lens is written to the stored settings at once.
    EXPECT_EQ(standard.stringValue(BoardViewModel::lensKey), u"tree"_s);
    EXPECT_EQ(page->detailState(), u"lens"_s);
    // 4 entries, no theme.
    EXPECT_EQ(page->headerCounts(), u"4 notes · 0 themes"_s);

    // This board has a theme but no notes, while the area's own row counts 1 note and 3 projects;
    // that tells the two sources of the header apart.
    areaReply = ScriptedReply::json(200, Json{{"project", {{"name", "Area"}}}, {"themes", Json::array({Json{{"id", "t"}, {"name", "T"}}})},
                                                           {"entries", Json::array()}, {"tasks", Json::array()}, {"links", Json::array()}});
    const QList<QObject *> rowsBefore = page->projectRows();
    QObject *const areaRowBefore = page->areaRows().first();
    page->selectArea(u"area-home"_s);
    // A new selection marks the rows it has; it makes none again.
    EXPECT_EQ(page->projectRows(), rowsBefore);
    EXPECT_EQ(page->areaRows().first(), areaRowBefore);
    EXPECT_FALSE(qobject_cast<ProjectRowState *>(page->projectRows().first())->isSelected());
    // Read before the event loop runs again, so selectArea itself has to set the loading state.
    EXPECT_EQ(page->detailState(), u"loading"_s);
    EXPECT_FALSE(page->showsReorganise());
    EXPECT_FALSE(page->showsFileThese());
    ASSERT_TRUE(waitUntil([&] { return !page->vm()->isLoadingBoard(); }));
    // The title comes from the area's row, not from the name Area in the board reply.
    EXPECT_EQ(page->headerTitle(), u"Home life"_s);
    EXPECT_EQ(page->headerCounts(), u"1 note · 3 projects"_s);
    EXPECT_EQ(page->detailState(), u"message"_s) << "no entries and no tasks";
    EXPECT_EQ(page->detailMessage(), u"Nothing in here yet"_s);
    EXPECT_TRUE(qobject_cast<AreaRowState *>(page->areaRows().first())->isSelected());

    // An area's counts win; without one the board's are shown, with singular and plural apart.
    ProjectBoard board = *page->vm()->board();
    EXPECT_EQ(board.themes.size(), 1);
    page->selectProject(QString());
    // The reply changes after the selection was made, so retryBoard asks once more to get the new
    // one.
    projectReply = ScriptedReply::json(200, Json{{"project", {{"name", "U"}}}, {"themes", Json::array({Json{{"id", "t"}, {"name", "T"}}})},
                                                              {"entries", Json::array()}, {"tasks", Json::array()}, {"links", Json::array()}});
    page->retryBoard();
    ASSERT_TRUE(waitUntil([&] { return !page->vm()->isLoadingBoard() && page->vm()->board(); }));
    EXPECT_EQ(page->headerCounts(), u"0 notes · 1 theme"_s);

    // A failed reload of an empty board shows the error; a loaded non-empty board keeps its lens.
    projectReply = ScriptedReply::nginxUnavailable();
    // The board held here has no entries, so the error takes its place. In the first test, where
    // the board has notes, the lens stays.
    page->retryBoard();
    ASSERT_TRUE(waitUntil([&] { return !page->vm()->isLoadingBoard(); }));
    EXPECT_EQ(page->detailState(), u"error"_s);
}

TEST_F(BoardPageStateTest, ANewAccountGetsANewModel)
{
    std::unique_ptr<DodorBoardViewState> page = makePage({});
    showAndLoad(*page);
    // A QPointer turns null if the old model is deleted, so the comparison below never uses a
    // dangling pointer.
    QPointer<BoardViewModel> first = page->vm();
    // The page is already shown, so the new model has to load its home board without another
    // appear().
    service.publishSignedIn(BackendUser::fromJson(Json{{"id", "7b5a1c9e-0000-4000-8000-0000000000ef"}, {"email", "bo@example.com"},
                                                       {"created_at", "2026-01-01T00:00:00Z"}}));
    ASSERT_NE(page->vm(), first.data());
    EXPECT_FALSE(page->vm()->selection());
    ASSERT_TRUE(waitUntil([&] { return page->vm()->homeBoard().has_value(); }));
    // The id was published in lower case and goes out in upper case.
    EXPECT_EQ(backend.requestsTo("POST", home).last().json()["p_user_id"], "7B5A1C9E-0000-4000-8000-0000000000EF");
}

TEST_F(BoardPageStateTest, TheFocusLensPlacesNeighboursOnItsEllipse)
{
    // Halving the size does not halve the radii: 116 by 97 would become 58 by 48.5, but both stop
    // at 80.
    EXPECT_EQ(MacBoardFocusLensState::radii(400, 300), QSizeF(116, 97));
    EXPECT_EQ(MacBoardFocusLensState::radii(200, 150), QSizeF(80, 80));

    // B and C tie on links (2 each): B comes first on the board, so it is the centre.
    projectReply = ScriptedReply::json(200, boardJson("Linked", Json::array({linkJson(noteB, noteC, 0.5), linkJson(noteB, noteA, 0.0),
                                                                             linkJson(noteC, "missing", 0.3)})));
    // C gets its second link from a note that is not on the board, so such a link counts in the
    // tie.
    openBoard(BoardScope::project(QString::fromLatin1(roofId)));
    MacBoardFocusLensState lens;
    lens.setVm(&model);
    lens.setBoard(*model.board());
    lens.setWidth(400);
    lens.setHeight(300);
    ASSERT_TRUE(lens.hasCentre());
    EXPECT_EQ(lens.centreTitle(), u"B"_s);
    const QVariantList around = lens.neighbours();
    ASSERT_EQ(around.size(), 2);
    // Two neighbours: straight above and straight below the centre.
    const auto point = [](const QVariant &node) {
        const QVariantMap map = node.toMap();
        return QPointF(map.value(u"x"_s).toDouble(), map.value(u"y"_s).toDouble());
    };
    EXPECT_NEAR(point(around.at(0)).x(), 200, 1e-9);
    EXPECT_NEAR(point(around.at(0)).y(), 150 - 97, 1e-9);
    EXPECT_NEAR(point(around.at(1)).y(), 150 + 97, 1e-9);
    // Line opacity grows with the cosine, by 0.3 per unit from 0.18: C at 0.5 gives 0.18 + 0.15 =
    // 0.33, and A at 0 gives 0.18.
    EXPECT_NEAR(around.at(0).toMap().value(u"lineOpacity"_s).toDouble(), 0.33, 1e-9);
    EXPECT_NEAR(around.at(1).toMap().value(u"lineOpacity"_s).toDouble(), 0.18, 1e-9);

    // From a centre chosen by links the first click pushes nothing; the second does, Back returns.
    lens.focusNeighbour(QString::fromLatin1(noteC));
    EXPECT_FALSE(lens.showsBack());
    // C is now a centre chosen by a click, so moving on to A keeps C as the way back.
    lens.focusNeighbour(QString::fromLatin1(noteA));
    EXPECT_TRUE(lens.showsBack());
    lens.back();
    EXPECT_EQ(lens.centreTitle(), u"C"_s);
    EXPECT_FALSE(lens.showsBack());

    // Four neighbours: top, right, bottom, left.
    projectReply = ScriptedReply::json(200, Json{{"project", {{"name", "Star"}}}, {"themes", Json::array()},
        {"entries", Json::array({entryJson(noteA, "A"), entryJson(noteB, "B"), entryJson(noteC, "C"),
                                 entryJson("0000000d-0000-4000-8000-000000000004", "D"), entryJson("0000000e-0000-4000-8000-000000000005", "E")})},
        {"tasks", Json::array()},
        {"links", Json::array({linkJson(noteA, noteB, 0.9), linkJson(noteA, noteC, 0.8), linkJson(noteA, "0000000d-0000-4000-8000-000000000004", 0.7),
                               linkJson("0000000e-0000-4000-8000-000000000005", noteA, 0.6)})}});
    openBoard(BoardScope::project(QString::fromLatin1(gardenId)));
    // C is on this board too, so finding A in the centre shows that the focus from the clicks
    // above did not carry over.
    lens.setBoard(*model.board());
    const QVariantList star = lens.neighbours();
    ASSERT_EQ(star.size(), 4);
    // The places run clockwise from the top, strongest link first: B at y = 150 - 97 = 53, C at x
    // = 200 + 116 = 316. E is placed as well, although its link names A as the target.
    const QPointF expected[] = {{200, 53}, {316, 150}, {200, 247}, {84, 150}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(point(star.at(i)).x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(point(star.at(i)).y(), expected[i].y(), 1e-9) << i;
    }
    // A centre named by the model but not on the board: the most linked note, the model untouched.
    model.focusOn(u"ffffffff-0000-4000-8000-000000000000"_s);
    EXPECT_EQ(lens.centreTitle(), u"A"_s);
    EXPECT_EQ(model.focusedEntryId(), u"ffffffff-0000-4000-8000-000000000000"_s);

    lens.setBoard(ProjectBoard{});
    EXPECT_FALSE(lens.hasCentre());
    EXPECT_TRUE(lens.neighbours().isEmpty());
}

TEST_F(BoardPageStateTest, TheTreeLensGroupsByThemeAndKeepsOnlyExpandedGroups)
{
    ProjectBoard board;
    board.themes = {BoardTheme{u"t2"_s, u"Zeta"_s}, BoardTheme{u"t1"_s, u"Alpha"_s}, BoardTheme{u"t3"_s, u"Empty"_s}};
    // Zeta is listed before Alpha with the same sort order, and Empty comes last with the lowest,
    // so an unsorted list would fail.
    board.themes[0].sortOrder = 1;
    board.themes[1].sortOrder = 1;
    board.themes[2].sortOrder = 0;
    board.themes[1].contextLabel = u"from Garden"_s;
    board.entries = {BoardEntry{u"e1"_s, u"In alpha"_s}, BoardEntry{u"e2"_s, u"Loose"_s}, BoardEntry{u"e3"_s, u"Lost"_s}};
    board.entries[0].themeId = u"t1"_s;
    board.entries[2].themeId = u"gone"_s;
    board.entries[0].timestamp = QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);
    // k1 and k2 belong to e1, k3 and k4 to no note. In each pair one task is done, and only the
    // open one may show.
    board.tasks = {BoardTask{u"k1"_s, u"Open one"_s, false, {}, {}, u"e1"_s},
                   BoardTask{u"k2"_s, u"Done one"_s, true, {}, {}, u"e1"_s},
                   BoardTask{u"k3"_s, u"Free"_s, false},
                   BoardTask{u"k4"_s, u"Free and done"_s, true}};
    MacBoardTreeLensState tree;
    QStringList selected;
    QObject::connect(&tree, &MacBoardTreeLensState::entrySelected, [&](const QString &id) { selected.append(id); });
    tree.setBoard(board);

    // Each line reads title/count/entries handed out. A collapsed group keeps its count but hands
    // out no entries, so Alpha/1/0 becomes Alpha/1/1 once expanded.
    const auto summary = [&] {
        QStringList out;
        for (const QVariant &group : tree.groups()) {
            const QVariantMap map = group.toMap();
            out.append(map.value(u"title"_s).toString() + u'/' + QString::number(map.value(u"count"_s).toInt()) + u'/'
                       + QString::number(map.value(u"entries"_s).toList().size()));
        }
        return out;
    };
    // Lower sort order first, ties by name; the unthemed note last; a note of an unknown theme nowhere.
    EXPECT_EQ(summary(), (QStringList{u"Empty/0/0"_s, u"Alpha/1/0"_s, u"Zeta/0/0"_s, u"Unsorted/1/0"_s}));
    tree.toggleGroup(u"t1"_s);
    tree.toggleGroup(MacBoardTreeLensState::unsortedKey);
    EXPECT_TRUE(tree.expanded().contains(u"__unsorted__"_s));
    EXPECT_EQ(summary(), (QStringList{u"Empty/0/0"_s, u"Alpha/1/1"_s, u"Zeta/0/0"_s, u"Unsorted/1/1"_s}));
    const QVariantMap alphaNote = tree.groups().at(1).toMap().value(u"entries"_s).toList().first().toMap();
    EXPECT_EQ(alphaNote.value(u"tasks"_s).toStringList(), QStringList{u"Open one"_s});
    EXPECT_FALSE(alphaNote.value(u"dateText"_s).toString().isEmpty());
    EXPECT_EQ(tree.groups().at(1).toMap().value(u"contextLabel"_s), u"from Garden"_s);
    tree.toggleGroup(MacBoardTreeLensState::unsortedKey);
    EXPECT_FALSE(tree.expanded().contains(u"__unsorted__"_s));
    EXPECT_EQ(tree.standaloneTasks().size(), 1);
    // Selecting a note emits entrySelected and leaves the expanded groups as they were, with t1
    // still open.
    tree.selectEntry(u"e1"_s);
    EXPECT_EQ(selected, QStringList{u"e1"_s});
    EXPECT_EQ(tree.expanded(), QSet<QString>{u"t1"_s});
}

} // namespace board_page_state
} // namespace quorvel::test
