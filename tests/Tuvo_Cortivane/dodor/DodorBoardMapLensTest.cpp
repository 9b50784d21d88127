/*
 * Checks the lens that connects the board page with the map, using a page on a scripted backend
 * and a map fixture. Selections on the page pass through the lens into the map's focused project,
 * area and board; focus requests from the map come back through its host actions and become page
 * selections. The lens is given its page and map first, and the tests wait for a running board
 * load before they go on.
 */
#include "BoardFixtures.h"
#include "DodorMapScreenFixture.h"

#include "DodorBoardMapLens.h"
#include "DodorBoardViewState.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace board_map_lens {

using namespace board_fixtures;

class DodorBoardMapLensTest : public BoardModelTest
{
protected:
    // Returns once home board and areas are there and the board opened by the first selection has
    // stopped loading, so that load does not disturb later request counts. EXPECT_TRUE is used
    // because gtest's ASSERT macros need a function returning void.
    std::unique_ptr<DodorBoardViewState> makeShownPage()
    {
        auto page = std::make_unique<DodorBoardViewState>(
            DodorBoardViewState::Collaborators{service, boards, {u"tuvo-cortivane"_s}});
        page->appear();
        EXPECT_TRUE(waitUntil([&] { return page->vm()->homeBoard() && page->vm()->areas() && !page->vm()->isLoadingBoard(); }));
        return page;
    }
    bool boardLoaded(DodorBoardViewState &page)
    {
        // Both parts are needed: the flag is also down after a failed load, and a board alone may
        // be the former one.
        return waitUntil([&] { return !page.vm()->isLoadingBoard() && page.vm()->board(); });
    }
};

TEST_F(DodorBoardMapLensTest, HandsTheSelectionToTheMapAndTurnsItsFocusRequestsIntoSelections)
{
    std::unique_ptr<DodorBoardViewState> page = makeShownPage();
    DodorMapScreenFixture map;
    // Declared after page and map, so it is destroyed before the two objects it was given pointers
    // to.
    DodorBoardMapLens lens;
    lens.setPage(page.get());
    lens.setMap(&map.make());
    ASSERT_EQ(page->vm()->selection(), BoardScope::project(std::nullopt));
    EXPECT_EQ(map.state->focusedProjectId(), u"unfiled"_s) << "the Unfiled card";
    EXPECT_TRUE(map.state->focusedBoard());

    page->selectProject(QString::fromLatin1(roofId));
    ASSERT_TRUE(boardLoaded(*page));
    EXPECT_EQ(map.state->focusedProjectId(), QString::fromLatin1(roofId));
    // The map speaks in text keys and the page in scopes, so the key has to be translated on its
    // way back.
    map.state->hostActions().focusProject(u"unfiled"_s);
    EXPECT_EQ(page->vm()->selection(), BoardScope::project(std::nullopt)) << "the unfiled notes, not a project \"unfiled\"";
    ASSERT_TRUE(boardLoaded(*page));

    map.state->hostActions().focusProject(std::nullopt);
    EXPECT_FALSE(page->vm()->selection());
    EXPECT_FALSE(map.state->focusedProjectId());
    EXPECT_TRUE(map.state->focusedBoard()) << "the opened board is still handed over";

    page->selectArea(u"area-home"_s);
    ASSERT_TRUE(boardLoaded(*page));
    EXPECT_FALSE(map.state->focusedProjectId());
    ASSERT_TRUE(map.state->focusedArea());
    EXPECT_EQ(map.state->focusedArea()->id, u"area-home"_s);

    EXPECT_TRUE(map.state->offersOrganizing());
    map.state->fileUnfiled();
    EXPECT_TRUE(page->isTriaging());
}

// A project whose board the page holds comes with it in one change: the map takes both at once, never the
// new project over the former board (which rebuilt the map twice, once wrongly).
TEST_F(DodorBoardMapLensTest, HandsAProjectAndItsHeldBoardInOneStep)
{
    std::unique_ptr<DodorBoardViewState> page = makeShownPage();
    DodorMapScreenFixture map;
    DodorBoardMapLens lens;
    lens.setPage(page.get());
    lens.setMap(&map.make());
    map.show({900, 700}); // a shown map hands its focus to its model
    // Visiting the roof and leaving it again is what makes the page hold its board; the single
    // step below depends on that.
    page->selectProject(QString::fromLatin1(roofId));
    ASSERT_TRUE(boardLoaded(*page));
    map.state->hostActions().focusProject(u"unfiled"_s);
    ASSERT_TRUE(boardLoaded(*page));

    QStringList seen;
    QObject::connect(&map.vm(), &DodorMapViewModel::focusChanged, &map.vm(),
                     [&] { seen.append(map.vm().focusedProjectIdText()); });
    page->selectProject(QString::fromLatin1(roofId));
    // There is no wait before this check: the board must be there when selectProject returns. A
    // second focus change would add a second entry to the list.
    ASSERT_TRUE(page->vm()->board()) << "the page held the roof's board";
    EXPECT_EQ(seen, QStringList{QString::fromLatin1(roofId)});
    EXPECT_EQ(map.state->focusedProjectId(), QString::fromLatin1(roofId));
    EXPECT_EQ(map.state->focusedBoard(), page->vm()->board());
}

TEST_F(DodorBoardMapLensTest, ShowsTheBannerOnlyWhileTheBoardFailedAndRetriesIt)
{
    std::unique_ptr<DodorBoardViewState> page = makeShownPage();
    DodorMapScreenFixture map;
    DodorBoardMapLens lens;
    lens.setPage(page.get());
    lens.setMap(&map.make());
    EXPECT_FALSE(lens.showsErrorBanner());

    projectReply = ScriptedReply::json(500, Json{{"message", "down"}});
    page->selectProject(QString::fromLatin1(roofId));
    ASSERT_TRUE(waitUntil([&] { return page->vm()->boardError().has_value(); }));
    EXPECT_TRUE(lens.showsErrorBanner());
    EXPECT_EQ(lens.errorText(), *page->vm()->boardError());

    projectReply = ScriptedReply::json(200, boardJson("Roof"));
    // Counted after the failed request, so the retry alone accounts for the one extra.
    const qsizetype before = sent(project);
    lens.retry();
    ASSERT_TRUE(boardLoaded(*page));
    EXPECT_EQ(sent(project), before + 1);
    EXPECT_FALSE(lens.showsErrorBanner());

    map.state->hostActions().focusProject(std::nullopt);
    const qsizetype now = sent(project);
    lens.retry();
    EXPECT_EQ(sent(project), now) << "no selection: nothing to retry";
}

// Areas do not survive the round trip: an area gives no key, and no key gives no selection. The
// key unfiled is taken by the scope without an id, so it never yields a project with that text as
// its id.
TEST(DodorBoardMapLensKeys, MapsSelectionsToProjectKeysAndBack)
{
    EXPECT_EQ(DodorBoardMapLens::focusedProjectKey(BoardScope::project(std::nullopt)), u"unfiled"_s);
    EXPECT_EQ(DodorBoardMapLens::focusedProjectKey(BoardScope::project(u"p"_s)), u"p"_s);
    EXPECT_EQ(DodorBoardMapLens::focusedProjectKey(BoardScope::area(u"a"_s)), std::nullopt);
    EXPECT_EQ(DodorBoardMapLens::focusedProjectKey(std::nullopt), std::nullopt);
    EXPECT_EQ(DodorBoardMapLens::selectionForKey(u"unfiled"_s), BoardScope::project(std::nullopt));
    EXPECT_EQ(DodorBoardMapLens::selectionForKey(u"p"_s), BoardScope::project(u"p"_s));
    EXPECT_EQ(DodorBoardMapLens::selectionForKey(std::nullopt), std::nullopt);
}

} // namespace board_map_lens
} // namespace quorvel::test
