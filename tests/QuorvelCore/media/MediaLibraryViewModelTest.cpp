#include "Gate.h"
#include "TaskRunner.h"

#include "media/MediaLibraryViewModel.h"
#include "support/FireAndForget.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvel::test {
namespace {

struct PageCall
{
    MediaLibraryQuery query;
    qint64 offset = 0;
    Gate gate;
    std::optional<MediaLibraryPage> page;

    void answer(MediaLibraryPage reply)
    {
        page = std::move(reply);
        gate.release();
    }
    void fail() { gate.release(); }
};

struct PreviewCall
{
    QUuid entryId;
    bool refresh = false;
    Gate gate;
    std::optional<MediaPreview> preview;

    void answer(MediaPreview reply)
    {
        preview = std::move(reply);
        gate.release();
    }
    void fail() { gate.release(); }
};

QCoro::Task<MediaLibraryPage> awaitPage(std::shared_ptr<PageCall> call)
{
    co_await call->gate;
    if (!call->page)
        throw std::runtime_error("page failed");
    co_return *call->page;
}

QCoro::Task<MediaPreview> awaitPreview(std::shared_ptr<PreviewCall> call)
{
    co_await call->gate;
    if (!call->preview)
        throw std::runtime_error("preview failed");
    co_return *call->preview;
}

QUuid noteId(int index)
{
    return QUuid(QStringLiteral("%1-0000-4000-8000-000000000001").arg(index, 8, 16, QLatin1Char('0')));
}

MediaLibraryItem item(int index, const QString &owner = QStringLiteral("user-a"), bool withLink = true)
{
    MediaLibraryItem result;
    result.entry.id = noteId(index);
    result.entry.userId = owner;
    if (withLink)
        result.entry.linkAttachments = {EntryLinkAttachment{QStringLiteral("https://example.org/clip/%1").arg(index), {}, {}}};
    return result;
}

MediaLibraryPage page(int first, int count, bool hasMore)
{
    MediaLibraryPage result;
    for (int i = first; i < first + count; ++i)
        result.entries.append(item(i));
    result.hasMore = hasMore;
    return result;
}

MediaPreview preview(const char *status = "ready")
{
    MediaPreview result;
    result.status = QString::fromUtf8(status);
    result.title = QStringLiteral("Clip");
    return result;
}

class MediaLibraryViewModelTest : public ::testing::Test
{
protected:
    MediaLibraryViewModelTest()
    {
        query.search = QStringLiteral("clips");
    }

    // Starts an operation that waits on the gates; it finishes when the test releases them.
    void start(QCoro::Task<> task) { fireAndForget(std::move(task), QStringLiteral("test")); }

    // Loads a first page of `count` items (has_more true) for the current user.
    void loadFirstPage(int count = 60)
    {
        start(model.load(query));
        pages.last()->answer(page(0, count, true));
    }

    std::optional<QString> user = QStringLiteral("USER-A");
    QList<std::shared_ptr<PageCall>> pages;
    QList<std::shared_ptr<PreviewCall>> previews;
    MediaLibraryQuery query;
    MediaLibraryViewModel model{
        [this] { return user; },
        [this](MediaLibraryQuery q, qint64 offset) {
            auto call = std::make_shared<PageCall>();
            call->query = std::move(q);
            call->offset = offset;
            pages.append(call);
            return awaitPage(call);
        },
        [this](QUuid id, bool refresh) {
            auto call = std::make_shared<PreviewCall>();
            call->entryId = id;
            call->refresh = refresh;
            previews.append(call);
            return awaitPreview(call);
        }};
};

TEST_F(MediaLibraryViewModelTest, FirstPageThenFurtherPagesAdvanceByEveryRowReceived)
{
    start(model.load(query));
    EXPECT_TRUE(model.isLoading());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0]->offset, 0);
    pages[0]->answer(page(0, 60, true));
    EXPECT_EQ(model.items().size(), 60);
    EXPECT_EQ(model.offset(), 60);
    EXPECT_TRUE(model.hasMore());
    EXPECT_EQ(model.pagingRevision(), 1);
    EXPECT_EQ(model.previewRevision(), 1);
    EXPECT_FALSE(model.isLoading());
    // "user-a" is the signed-in "USER-A" in other letter case: not shared with the user.
    EXPECT_FALSE(model.items()[0].entry.isSharedWithMe);

    start(model.loadMore());
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[1]->offset, 60);
    MediaLibraryPage next = page(55, 10, true); // five repeats, five new
    next.entries.append(item(70, QStringLiteral("someone-else"))); // repeated within the page
    next.entries.append(item(70, QStringLiteral("someone-else")));
    pages[1]->answer(next);
    EXPECT_EQ(model.items().size(), 66);
    EXPECT_EQ(model.offset(), 72);
    EXPECT_EQ(model.items()[0].id(), noteId(0));
    EXPECT_TRUE(model.items().last().entry.isSharedWithMe);
    EXPECT_EQ(model.pagingRevision(), 2);
    EXPECT_EQ(model.previewRevision(), 1); // only first pages raise it
}

TEST_F(MediaLibraryViewModelTest, EmptyPageEndsTheListAndLoadMoreWaitsForARunningLoad)
{
    start(model.load(query));
    start(model.loadMore()); // a load is running
    EXPECT_EQ(pages.size(), 1);
    pages[0]->answer(MediaLibraryPage{{}, true});
    EXPECT_FALSE(model.hasMore());
    start(model.loadMore());
    EXPECT_EQ(pages.size(), 1);
}

TEST_F(MediaLibraryViewModelTest, SameListingKeepsItsCardsAndAnotherQueryEmptiesAtOnce)
{
    loadFirstPage(3);
    start(model.load(query));
    EXPECT_EQ(model.items().size(), 3);
    pages.last()->answer(page(10, 2, false));
    EXPECT_EQ(model.items().size(), 2);

    MediaLibraryQuery other = query;
    other.projectIDs = {noteId(99)};
    start(model.load(other));
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_EQ(pages.last()->query, other);
}

TEST_F(MediaLibraryViewModelTest, SignedOutLoadEndsReset)
{
    user.reset();
    start(model.load(query));
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_FALSE(model.query());
    EXPECT_FALSE(model.isLoading());
    EXPECT_TRUE(model.hasMore());
}

TEST_F(MediaLibraryViewModelTest, AnAccountSwitchWhileAPageIsOutResetsTheModel)
{
    loadFirstPage(3);
    start(model.loadMore());
    user = QStringLiteral("USER-B");
    pages.last()->answer(page(3, 5, true));
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_FALSE(model.query());
    EXPECT_FALSE(model.ownerID());
    EXPECT_FALSE(model.isLoading());
}

TEST_F(MediaLibraryViewModelTest, RetryRepeatsTheKindOfLoadThatFailed)
{
    start(model.load(query));
    pages.last()->fail();
    EXPECT_EQ(model.errorMessage(), MediaLibraryViewModel::loadFailedMessage);
    EXPECT_FALSE(model.isLoading());
    start(model.retry());
    EXPECT_FALSE(model.errorMessage()); // cleared when the next load starts
    EXPECT_EQ(pages.last()->offset, 0);
    pages.last()->answer(page(0, 60, true));

    start(model.loadMore());
    pages.last()->fail();
    EXPECT_EQ(model.items().size(), 60);
    start(model.retry());
    EXPECT_EQ(pages.last()->offset, 60);
    EXPECT_EQ(pages.size(), 4);
}

TEST_F(MediaLibraryViewModelTest, AnOlderLoadsLateResultIsIgnored)
{
    start(model.load(query));
    start(model.load(query));
    ASSERT_EQ(pages.size(), 2);
    pages[0]->answer(page(0, 60, true));
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_TRUE(model.isLoading()); // the older load does not touch it
    pages[1]->answer(page(100, 2, false));
    EXPECT_EQ(model.items().size(), 2);
    EXPECT_FALSE(model.isLoading());

    // A failure of an older load shows nothing either.
    start(model.load(query));
    start(model.load(query));
    pages[2]->fail();
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(MediaLibraryViewModelTest, FivePreviewRequestsRunThreeAtATimeInRequestOrder)
{
    loadFirstPage(6);
    for (int i = 0; i < 5; ++i)
        model.requestPreview(noteId(i), false);
    ASSERT_EQ(previews.size(), 3);
    EXPECT_EQ(model.runningPreviewCount(), 3);
    EXPECT_EQ(model.queuedPreviewCount(), 2);

    previews[1]->answer(preview());
    ASSERT_EQ(previews.size(), 4);
    EXPECT_EQ(previews[3]->entryId, noteId(3));
    EXPECT_EQ(model.items()[1].preview, preview());
    previews[0]->fail();
    ASSERT_EQ(previews.size(), 5);
    EXPECT_EQ(previews[4]->entryId, noteId(4));
    EXPECT_TRUE(model.previewFailures().contains(noteId(0)));
    previews[2]->answer(preview("unavailable"));
    EXPECT_TRUE(model.previewFailures().contains(noteId(2)));
    EXPECT_EQ(model.items()[2].preview->status, QStringLiteral("unavailable"));
    EXPECT_EQ(model.runningPreviewCount(), 2);
}

TEST_F(MediaLibraryViewModelTest, EachNoteGetsOneAutomaticAttemptAndRefreshesQueueOnce)
{
    loadFirstPage(3);
    model.requestPreview(noteId(77), false); // not listed
    EXPECT_TRUE(previews.isEmpty());

    model.requestPreview(noteId(0), false);
    model.requestPreview(noteId(0), true); // running: no second fetch
    EXPECT_EQ(previews.size(), 1);
    previews[0]->fail();
    model.requestPreview(noteId(0), false); // already attempted
    EXPECT_EQ(previews.size(), 1);
    model.requestPreview(noteId(0), true);
    ASSERT_EQ(previews.size(), 2);
    EXPECT_TRUE(previews[1]->refresh);
    EXPECT_FALSE(model.previewFailures().contains(noteId(0))); // taken out while it runs
}

TEST_F(MediaLibraryViewModelTest, ALinklessNoteIsNeverFetchedNorRecorded)
{
    start(model.load(query));
    MediaLibraryPage reply;
    reply.entries = {item(0, QStringLiteral("user-a"), false), item(1)};
    pages.last()->answer(reply);
    model.requestPreview(noteId(0), false);
    model.requestPreview(noteId(0), true);
    EXPECT_TRUE(previews.isEmpty());
}

TEST_F(MediaLibraryViewModelTest, AResetCancelsRunningPreviewsAndDropsTheirLateResults)
{
    loadFirstPage(5);
    for (int i = 0; i < 5; ++i)
        model.requestPreview(noteId(i), false);
    model.reset();
    EXPECT_EQ(model.runningPreviewCount(), 0);
    EXPECT_EQ(model.queuedPreviewCount(), 0);
    EXPECT_TRUE(model.items().isEmpty());
    previews[0]->answer(preview("unavailable"));
    previews[1]->fail();
    EXPECT_TRUE(model.previewFailures().isEmpty());
    EXPECT_EQ(previews.size(), 3); // nothing queued started
}

TEST_F(MediaLibraryViewModelTest, PreviewsOfAnotherAccountAreDropped)
{
    loadFirstPage(2);
    model.requestPreview(noteId(0), false);
    model.requestPreview(noteId(1), false);
    user = QStringLiteral("USER-B");
    previews[0]->answer(preview("unavailable"));
    previews[1]->fail();
    EXPECT_FALSE(model.items()[0].preview);
    EXPECT_TRUE(model.previewFailures().isEmpty());
}

} // namespace
} // namespace quorvel::test
