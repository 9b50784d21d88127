/*
 * Tests the media page's state, its card model and the state of its detail sheet directly, with no
 * QML involved. The fixture gives the page a manual clock and fake fetch functions, so a load
 * starts when the test moves the clock past the wait or calls something that loads at once. The
 * fetcher then records the request and holds it open until the test answers or fails it, which
 * lets the tests look at the page in between. The tests of the card model and the sheet need
 * neither clock nor fetcher and build their object on their own.
 */
#include "MediaLibraryFakes.h"
#include "media/MediaPageReadOn.h"

#include "MacMediaDetailViewState.h"
#include "MacMediaLibraryViewState.h"
#include "MediaCardListModel.h"

#include "ManualClock.h"

#include "support/UuidText.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

class MacMediaLibraryViewStateTest : public ::testing::Test
{
protected:
    MacMediaLibraryViewStateTest()
    {
        // Matches the initial value of user, so the page and the callback it was given agree on
        // the account before the first load.
        page.setAccountId(QStringLiteral("USER-A"));
    }

    // Shows the page and answers its first load with `count` cards.
    void showWithCards(int count, bool hasMore = true)
    {
        page.appear();
        // Appearing does not fetch by itself; the first load goes out after the same 250 ms wait
        // as a change of filter.
        clock.advance(250ms);
        // An ASSERT in a helper returns from the helper alone, so the calling test still runs on
        // after a failure here.
        ASSERT_EQ(fetcher.pages.size(), 1);
        fetcher.pages.last()->answer(test::mediaPage(0, count, hasMore));
    }

    // The page's collaborators point at the clock, the fetcher and user, so these three are
    // declared before the page: they are built first and destroyed last.
    test::ManualClock clock;
    test::FakeMediaFetcher fetcher;
    // Read through the lambda whenever the page asks for it, so a test can switch the user halfway
    // through.
    std::optional<QString> user = QStringLiteral("USER-A");
    MacMediaLibraryViewState page{MacMediaLibraryViewState::Collaborators{
        [this] { return user; }, fetcher.fetchPage(), fetcher.fetchPreview(), &clock,
        [] { return QList<QPair<QUuid, QString>>{{test::mediaNoteId(900), QStringLiteral("Trips")}}; }}};
    // Listens to the card model for the whole test. In Fatal mode a row change that is announced
    // wrongly ends the run, so each test of this fixture also checks the model's signals.
    QAbstractItemModelTester modelTester{page.cards(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(MacMediaLibraryViewStateTest, typingLoadsOnceTheQueryHasBeenStillFor250ms)
{
    showWithCards(3);
    // Every change restarts the wait. The clock moves 100 ms after each one, 500 ms in all, yet no
    // two changes are 250 ms apart, so nothing is fetched.
    for (const char *typed : {"c", "ca", "cat", "cats", "cats!"}) {
        page.setSearch(QString::fromUtf8(typed));
        clock.advance(100ms);
    }
    EXPECT_EQ(fetcher.pages.size(), 1) << "nothing while typing";
    // The last change was already 100 ms ago; these 150 ms complete its 250.
    clock.advance(150ms);
    ASSERT_EQ(fetcher.pages.size(), 2);
    EXPECT_EQ(fetcher.pages.last()->query.search, QStringLiteral("cats!"));
    EXPECT_EQ(fetcher.pages.last()->offset, 0);

    // Spaces at either end change nothing; only spaces are no search at all.
    page.setSearch(QStringLiteral("  cats!\n"));
    clock.advance(1000ms);
    EXPECT_EQ(fetcher.pages.size(), 2);
    page.setSearch(QStringLiteral("   "));
    // The filter state and the empty text follow the search at once, while the fetch still waits
    // out its 250 ms.
    EXPECT_FALSE(page.isFiltered());
    EXPECT_EQ(page.emptyTitle(), QStringLiteral("A home for what catches your eye"));
    clock.advance(250ms);
    ASSERT_EQ(fetcher.pages.size(), 3);
    EXPECT_TRUE(fetcher.pages.last()->query.search.isEmpty());
}

TEST_F(MacMediaLibraryViewStateTest, contentFollowsLoadingResultsFiltersAndErrors)
{
    page.appear();
    // Nothing has been asked yet during the wait, so the page counts as empty and not as loading.
    EXPECT_EQ(page.contentState(), QStringLiteral("empty"));
    clock.advance(250ms);
    EXPECT_EQ(page.contentState(), QStringLiteral("loading"));
    EXPECT_TRUE(page.isLoading());
    fetcher.pages.last()->fail();
    EXPECT_EQ(page.contentState(), QStringLiteral("error"));
    EXPECT_EQ(page.errorMessage(), MediaLibraryViewModel::loadFailedMessage);
    // The clock is not moved after this call: trying again fetches without the wait.
    page.tryAgain();
    ASSERT_EQ(fetcher.pages.size(), 2);
    EXPECT_EQ(fetcher.pages.last()->offset, 0) << "the failed first page is what is fetched again";
    fetcher.pages.last()->answer(test::mediaPage(0, 0, false));
    EXPECT_EQ(page.contentState(), QStringLiteral("empty"));
    EXPECT_EQ(page.emptyText(), QStringLiteral("Photos and posts saved to your dodor on any device will appear here."));

    const QVariantList options = page.projectOptions();
    // The collaborators offer one project, and the entry for all projects comes in front of it.
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[0].toMap()[QStringLiteral("name")], QStringLiteral("All projects"));
    // The option carries its id as text, and the query below must turn it back into the same
    // QUuid.
    page.setProjectID(options[1].toMap()[QStringLiteral("id")].toString());
    EXPECT_TRUE(page.isFiltered());
    EXPECT_EQ(page.emptyTitle(), QStringLiteral("No matching media"));
    EXPECT_EQ(page.emptyText(), QStringLiteral("Try a different search or project."));
    clock.advance(250ms);
    ASSERT_EQ(fetcher.pages.size(), 3);
    EXPECT_EQ(fetcher.pages.last()->query.projectIDs, QList<QUuid>{test::mediaNoteId(900)});
    fetcher.pages.last()->answer(test::mediaPage(0, 0, false));

    page.clearFilters();
    EXPECT_FALSE(page.isFiltered());
    EXPECT_TRUE(page.projectID().isEmpty());
    // Pins the wait to exactly 250 ms: no fetch after 249, one fetch after 1 more.
    clock.advance(249ms);
    EXPECT_EQ(fetcher.pages.size(), 3);
    clock.advance(1ms);
    EXPECT_EQ(fetcher.pages.size(), 4);
}

TEST_F(MacMediaLibraryViewStateTest, aStaleResultIsDroppedAndTheNewestWins)
{
    page.appear();
    clock.advance(250ms);
    page.setSearch(QStringLiteral("dogs"));
    clock.advance(250ms);
    ASSERT_EQ(fetcher.pages.size(), 2);
    // The answers arrive in the wrong order: the newer request brings items 10 and 11, then the
    // older one brings items 0 to 4. The older answer must change neither the row count nor the
    // first card.
    fetcher.pages[1]->answer(test::mediaPage(10, 2, false));
    fetcher.pages[0]->answer(test::mediaPage(0, 5, false));
    ASSERT_EQ(page.cards()->rowCount(), 2);
    EXPECT_EQ(page.cards()->data(page.cards()->index(0), MediaCardListModel::EntryIdRole).toString(),
              upperText(test::mediaNoteId(10)));
}

TEST_F(MacMediaLibraryViewStateTest, pagingAsksOnceWhileLoadingAndAFailedPageStopsItUntilTryAgain)
{
    showWithCards(60);
    EXPECT_TRUE(page.showsSentinel());
    page.loadMore();
    page.loadMore();
    ASSERT_EQ(fetcher.pages.size(), 2) << "a second ask while the page is loading does nothing";
    // The next page starts a few cards before the end of the loaded ones, so an entry that moved
    // between two requests is not skipped.
    EXPECT_EQ(fetcher.pages.last()->offset, 60 - MediaPageReadOn::overlap);
    fetcher.pages.last()->fail();
    EXPECT_EQ(page.cards()->rowCount(), 60) << "the loaded cards stay";
    EXPECT_TRUE(page.showsErrorBelowGrid());
    EXPECT_FALSE(page.showsSentinel());
    // With cards loaded, a failed page shows its error below them; the error state for the whole
    // page is for a first load that failed.
    EXPECT_EQ(page.contentState(), QStringLiteral("grid"));

    page.tryAgain();
    ASSERT_EQ(fetcher.pages.size(), 3);
    EXPECT_EQ(fetcher.pages.last()->offset, 60 - MediaPageReadOn::overlap) << "the next page is what is fetched again";
    fetcher.pages.last()->answer(test::mediaPage(60 - MediaPageReadOn::overlap, 20, false));
    // With an overlap of 10 the reply holds items 50 to 69. The ten already loaded are not added
    // twice, so 60 + 20 - 10 = 70 cards remain.
    EXPECT_EQ(page.cards()->rowCount(), 70);
    EXPECT_FALSE(page.showsSentinel());
    EXPECT_FALSE(page.showsErrorBelowGrid());
}

TEST_F(MacMediaLibraryViewStateTest, theNoteOpensOnlyAfterTheSheetHasClosed)
{
    showWithCards(3);
    QSignalSpy opened(&page, &MacMediaLibraryViewState::openEntry);
    // Items count from 0, so index 1 is the second card.
    const QString second = upperText(test::mediaNoteId(1));

    page.select(second);
    ASSERT_TRUE(page.sheetOpen());
    EXPECT_EQ(page.detail()->title(), QStringLiteral("Saved item 1"));
    // Asks for the note through the sheet. The page remembers the request and emits openEntry once
    // sheetClosed reports that the sheet is gone.
    page.detail()->openEntry();
    EXPECT_FALSE(page.sheetOpen()) << "the sheet is asked to close";
    EXPECT_EQ(opened.count(), 0) << "but the note waits for it to be gone";
    page.sheetClosed();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().toString(), second);

    // Closed any other way: nothing opens.
    page.select(second);
    // No note was asked for from the sheet this time, and the request served above must not be
    // left over.
    page.sheetClosed();
    EXPECT_EQ(opened.count(), 1);

    // The context menu's entry opens at once.
    page.openNoteNow(second);
    EXPECT_EQ(opened.count(), 2);
}

TEST_F(MacMediaLibraryViewStateTest, anAccountChangeEmptiesTheGridClosesTheSheetAndLoadsAtOnce)
{
    showWithCards(3);
    QSignalSpy opened(&page, &MacMediaLibraryViewState::openEntry);
    // The clock stays still after this, so the search is waiting when the account changes; the
    // load for the new account has to carry it.
    page.setSearch(QStringLiteral("cats"));
    page.select(upperText(test::mediaNoteId(0)));
    // The callback's answer changes before the page is told, so the load started by setAccountId
    // already finds the new user.
    user = QStringLiteral("USER-B");
    page.setAccountId(QStringLiteral("USER-B"));
    EXPECT_FALSE(page.sheetOpen());
    EXPECT_EQ(page.cards()->rowCount(), 0);
    ASSERT_EQ(fetcher.pages.size(), 2) << "no debounce for an account change";
    EXPECT_EQ(fetcher.pages.last()->query.search, QStringLiteral("cats")) << "the filters stay";
    page.sheetClosed();
    EXPECT_EQ(opened.count(), 0);
}

TEST_F(MacMediaLibraryViewStateTest, leavingResetsAndComingBackLoadsAfterTheWait)
{
    showWithCards(3);
    page.disappear();
    EXPECT_EQ(page.cards()->rowCount(), 0);
    // Far longer than the wait, to show that leaving the page leaves no load pending.
    clock.advance(1000ms);
    EXPECT_EQ(fetcher.pages.size(), 1);
    page.appear();
    clock.advance(250ms);
    EXPECT_EQ(fetcher.pages.size(), 2);
    // The load before this one is still unanswered, so activation starts a new load even while
    // another is running.
    page.sceneBecameActive();
    EXPECT_EQ(fetcher.pages.size(), 3) << "activation loads without the wait";
}

TEST(MediaCardListModel, badgesSourceLinesAndLabels)
{
    // One row of the table below. An empty badge, count or source means that the card shows none.
    struct Case
    {
        const char *name;
        MediaLibraryItem item;
        QString badge;
        QString count;
        QString source;
        QString label;
    };
    const QList<Case> cases = {
        {"video", test::mediaItem(1, QStringLiteral("https://www.youtube.com/watch?v=a"), QStringLiteral("video"), 1, QStringLiteral("Clip")),
         QStringLiteral("play.fill"), {}, QStringLiteral("YouTube"), QStringLiteral("Clip, YouTube, video")},
        {"carousel of 5", test::mediaItem(2, QStringLiteral("https://instagram.com/p/x"), QStringLiteral("carousel"), 5, QStringLiteral("Trip")),
         QStringLiteral("square.on.square"), QStringLiteral("5"), QStringLiteral("Instagram"), QStringLiteral("Trip, Instagram")},
        {"single photo", test::mediaItem(3, {}, QStringLiteral("image"), 1, QStringLiteral("Cat")),
         {}, {}, QStringLiteral("Photos"), QStringLiteral("Cat, Photos")},
        {"unknown site", test::mediaItem(4, QStringLiteral("https://blog.example.org/post"), QStringLiteral("link"), 0, QStringLiteral("Post")),
         {}, {}, QStringLiteral("blog.example.org"), QStringLiteral("Post, Web")},
    };
    // The count is read through a model because it is available as a role, while the other three
    // come from static functions.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MediaCardListModel::badgeSymbol(c.item), c.badge);
        EXPECT_EQ(MediaCardListModel::sourceLine(c.item), c.source);
        EXPECT_EQ(MediaCardListModel::accessibleLabel(c.item), c.label);
        MediaCardListModel model;
        model.setItems({c.item});
        EXPECT_EQ(model.data(model.index(0), MediaCardListModel::BadgeCountRole).toString(), c.count);
    }
}

TEST(MacMediaDetailViewState, carouselWrapsAndClampsWhenTheListShrinks)
{
    MacMediaDetailViewState sheet;
    // The flag after the item says whether the preview request failed.
    sheet.present(test::mediaItem(1, QStringLiteral("https://instagram.com/p/x"), QStringLiteral("carousel"), 3), false);
    EXPECT_EQ(sheet.counterText(), QStringLiteral("1 of 3"));
    // Pages count from 0 and the counter from 1: stepping back from page 0 wraps to page 2, shown
    // as 3 of 3, whose picture is 2.png.
    sheet.step(-1);
    EXPECT_EQ(sheet.counterText(), QStringLiteral("3 of 3"));
    EXPECT_EQ(sheet.currentResourceText(), QStringLiteral("remote:https://img.example/1/2.png"));
    sheet.step(1);
    EXPECT_EQ(sheet.counterText(), QStringLiteral("1 of 3"));

    sheet.update(test::mediaItem(1, QStringLiteral("https://instagram.com/p/x"), QStringLiteral("carousel"), 5), false);
    // Four steps from page 0 reach page 4, the last of five.
    for (int i = 0; i < 4; ++i)
        sheet.step(1);
    sheet.setImageFailed(true);
    ASSERT_EQ(sheet.page(), 4);
    sheet.update(test::mediaItem(1, QStringLiteral("https://instagram.com/p/x"), QStringLiteral("carousel"), 2), false);
    // Page 4 no longer exists in a list of two, so the sheet moves to the new last page, 1, and
    // does not jump back to the first.
    EXPECT_EQ(sheet.page(), 1);
    EXPECT_EQ(sheet.counterText(), QStringLiteral("2 of 2"));
    sheet.step(1);
    EXPECT_FALSE(sheet.imageFailed()) << "paging clears the picture's failure";
}

TEST(MacMediaDetailViewState, linksFailureRowRetryAndSummary)
{
    MacMediaDetailViewState sheet;
    sheet.present(test::mediaItem(1, QStringLiteral("https://blog.example.org/a"), QStringLiteral("link"), 0), false);
    EXPECT_EQ(sheet.openLinkTitle(), QStringLiteral("Open original"));
    EXPECT_TRUE(sheet.showsFailureRow()) << "a link without any picture";
    QSignalSpy retries(&sheet, &MacMediaDetailViewState::retry);
    sheet.retryPreview();
    EXPECT_EQ(sheet.retryID(), 1);
    EXPECT_EQ(retries.count(), 1);

    MediaLibraryItem video = test::mediaItem(2, QStringLiteral("https://youtu.be/abc"), QStringLiteral("video"), 1);
    video.entry.aiSummary = QStringLiteral("From the model");
    sheet.present(video, false);
    EXPECT_EQ(sheet.openLinkTitle(), QStringLiteral("Open in YouTube"));
    EXPECT_FALSE(sheet.showsFailureRow());
    EXPECT_EQ(sheet.summary(), QStringLiteral("From the model"));
    // The assigned empty text counts as a summary that is present, so aiSummary no longer shows
    // through.
    video.entry.liveSummary = QString();
    sheet.update(video, true);
    EXPECT_TRUE(sheet.summary().isEmpty()) << "an empty live summary still wins";
    EXPECT_TRUE(sheet.showsFailureRow()) << "the preview request failed";

    // The defaults give an item with one picture and no link, which is what a saved photo looks
    // like.
    sheet.present(test::mediaItem(3), false);
    EXPECT_EQ(sheet.platformName(), QStringLiteral("Photos"));
    EXPECT_TRUE(sheet.link().isEmpty());
    EXPECT_EQ(sheet.imageCount(), 1);
    EXPECT_FALSE(sheet.showsFailureRow());
}

} // namespace
