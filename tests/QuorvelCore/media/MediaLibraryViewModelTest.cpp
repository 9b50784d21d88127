/*
 * Drives the media grid's view model through fake page and preview fetchers. In the first suite
 * each fetch is recorded and waits on a gate, so a test chooses when, and in which order, answers
 * and failures arrive; releasing a gate runs the model on at once, which is why the checks follow
 * directly. The second suite answers immediately from a list that changes after the first page,
 * and scrolls to the end to see whether notes are skipped or repeated.
 */
#include "Gate.h"
#include "TaskRunner.h"

#include "media/MediaLibraryViewModel.h"
#include "media/MediaPageReadOn.h"
#include "support/FireAndForget.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

#include <cctype>
#include <functional>
#include <stdexcept>

namespace quorvel::test {
namespace {

// One page fetch the model has made, with its arguments and the gate that holds back its answer.
// An open gate with no page stored means failure.
struct PageCall
{
    MediaLibraryQuery query;
    qint64 offset = 0;
    Gate gate;
    std::optional<MediaLibraryPage> page;

    // The page must be stored before the gate opens, because the release resumes the waiting
    // coroutine, which throws if it finds no page.
    void answer(MediaLibraryPage reply)
    {
        page = std::move(reply);
        gate.release();
    }
    // Leaves the page unset, which awaitPage turns into an exception.
    void fail() { gate.release(); }
};

// The counterpart of PageCall for a single note's preview, with the same rule that an empty result
// at release means failure.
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

// Takes the shared pointer by value, so the coroutine's own frame keeps the call and its gate
// alive for as long as it is suspended.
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

// Writes the index as eight hexadecimal digits: 10 gives 0000000a-0000-4000-8000-000000000001. The
// same index gives the same id, so a test can name a note without looking it up.
QUuid noteId(int index)
{
    return QUuid(QStringLiteral("%1-0000-4000-8000-000000000001").arg(index, 8, 16, QLatin1Char('0')));
}

// The default owner differs from the fixture's USER-A only in letter case. Without a link the card
// has nothing a preview could be fetched for.
MediaLibraryItem item(int index, const QString &owner = QStringLiteral("user-a"), bool withLink = true)
{
    MediaLibraryItem result;
    result.entry.id = noteId(index);
    result.entry.userId = owner;
    if (withLink)
        result.entry.linkAttachments = {EntryLinkAttachment{QStringLiteral("https://example.org/clip/%1").arg(index), {}, {}}};
    return result;
}

// Holds notes first to first + count - 1, so page(50, 20, true) covers notes 50 to 69.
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
        // load() runs as far as its page fetch before start() returns, so pages.last() is already
        // the call made here.
        start(model.load(query));
        pages.last()->answer(page(0, count, true));
    }

    std::optional<QString> user = QStringLiteral("USER-A");
    QList<std::shared_ptr<PageCall>> pages;
    QList<std::shared_ptr<PreviewCall>> previews;
    MediaLibraryQuery query;
    // Declared last because its callbacks use the members above: they exist before the model is
    // built and are destroyed after it. The user is read afresh on each call, so assigning to it
    // in mid-test acts as an account switch.
    MediaLibraryViewModel model{
        [this] { return user; },
        [this](MediaLibraryQuery q, qint64 offset) {
            // The call is recorded before the wait begins, so the test can inspect it as soon as
            // the model has asked.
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
    // A few rows before the end: the rows held it answers again show where the new ones begin.
    EXPECT_EQ(pages[1]->offset, 60 - MediaPageReadOn::overlap);
    MediaLibraryPage next = page(50, 20, true); // ten repeats, ten new
    next.entries.append(item(70, QStringLiteral("someone-else"))); // repeated within the page
    next.entries.append(item(70, QStringLiteral("someone-else")));
    pages[1]->answer(next);
    // Cards and rows are counted apart. The 60 held plus notes 60 to 69 and note 70 once make 71
    // cards. The offset also counts the second copy of note 70, which makes 72.
    EXPECT_EQ(model.items().size(), 71);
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
    // Claims more rows but brings none. The model has to treat that as the end, or scrolling would
    // ask for the same empty page again and again.
    pages[0]->answer(MediaLibraryPage{{}, true});
    EXPECT_FALSE(model.hasMore());
    start(model.loadMore());
    EXPECT_EQ(pages.size(), 1);
}

TEST_F(MediaLibraryViewModelTest, SameListingKeepsItsCardsAndAnotherQueryEmptiesAtOnce)
{
    loadFirstPage(3);
    // Reloading the same query leaves the three cards up until the answer comes. The answer then
    // replaces them: two cards remain, not five.
    start(model.load(query));
    EXPECT_EQ(model.items().size(), 3);
    pages.last()->answer(page(10, 2, false));
    EXPECT_EQ(model.items().size(), 2);

    // A changed query clears the grid before its answer arrives, so no card of the old listing
    // appears under the new one.
    MediaLibraryQuery other = query;
    other.projectIDs = {noteId(99)};
    start(model.load(other));
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_EQ(pages.last()->query, other);
}

TEST_F(MediaLibraryViewModelTest, SignedOutLoadEndsReset)
{
    // Without a user the load ends without a fetch, and the model is back in its starting state:
    // no query, not loading, more rows assumed.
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
    // The order is the point: the request goes out for USER-A, the account changes, and only then
    // does the page arrive. The owner must therefore be checked on arrival too, not just when
    // asking.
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
    // A failed further page leaves the cards already shown in place.
    EXPECT_EQ(model.items().size(), 60);
    start(model.retry());
    EXPECT_EQ(pages.last()->offset, 60 - MediaPageReadOn::overlap);
    // Four requests in all: the failed first load, its retry, the failed further page and its
    // retry.
    EXPECT_EQ(pages.size(), 4);
}

TEST_F(MediaLibraryViewModelTest, AnOlderLoadsLateResultIsIgnored)
{
    start(model.load(query));
    // Replaces the load above while that one is still waiting. The answers then come back in the
    // order asked, so the outdated one is first to reach the model.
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
    // Calls 2 and 3 are these two loads. Only the older one fails, and its error must not be shown
    // while the newer is still out.
    start(model.load(query));
    pages[2]->fail();
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(MediaLibraryViewModelTest, FivePreviewRequestsRunThreeAtATimeInRequestOrder)
{
    loadFirstPage(6);
    // Notes 0 to 2 start at once, while 3 and 4 wait for a slot.
    for (int i = 0; i < 5; ++i)
        model.requestPreview(noteId(i), false);
    ASSERT_EQ(previews.size(), 3);
    EXPECT_EQ(model.runningPreviewCount(), 3);
    EXPECT_EQ(model.queuedPreviewCount(), 2);

    previews[1]->answer(preview());
    ASSERT_EQ(previews.size(), 4);
    EXPECT_EQ(previews[3]->entryId, noteId(3));
    EXPECT_EQ(model.items()[1].preview, preview());
    // A failure frees its slot just as an answer does, so note 4 starts here.
    previews[0]->fail();
    ASSERT_EQ(previews.size(), 5);
    EXPECT_EQ(previews[4]->entryId, noteId(4));
    EXPECT_TRUE(model.previewFailures().contains(noteId(0)));
    // An unavailable preview is both stored on the card and listed as a failure. Notes 3 and 4 are
    // then the two still running.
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
    // The failed fetch used up this note's automatic attempt, so only an explicit refresh gets
    // another.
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
    // Note 0 has no link. Neither an automatic request nor a refresh may reach the fetcher for it.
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
    // These fetches were started before the reset. Their results must change nothing, and their
    // ending must not start the two notes that were queued.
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
    // No reset takes place here, so the cards are still listed. The answer and the failure are
    // each dropped because the current user is no longer the one they were fetched for.
    user = QStringLiteral("USER-B");
    previews[0]->answer(preview("unavailable"));
    previews[1]->fail();
    EXPECT_FALSE(model.items()[0].preview);
    EXPECT_TRUE(model.previewFailures().isEmpty());
}

// The list on the server: note numbers in its order. Another device changes it between the first page and
// the next; a server that ignores the offset answers its first rows whatever it is asked.
struct ListOnServer
{
    QList<int> rows;
    // Runs once, after the first answer has been put together.
    std::function<void(QList<int> &)> betweenPages;
    bool ignoresOffset = false;
    // Counts requests, both to time the change and to check at the end how many the model needed.
    int answered = 0;
};

QCoro::Task<MediaLibraryPage> answerFrom(std::shared_ptr<ListOnServer> server, qint64 offset)
{
    const qint64 from = server->ignoresOffset ? 0 : offset;
    MediaLibraryPage answer;
    for (qint64 i = from; i < std::min<qint64>(server->rows.size(), from + MediaLibraryPage::pageSize); ++i)
        answer.entries.append(item(server->rows.at(i)));
    // Worked out before the change below, so the first answer describes the list as it was when
    // read. An offset at or past the end gives an empty page with nothing more to come.
    answer.hasMore = from + MediaLibraryPage::pageSize < server->rows.size();
    if (++server->answered == 1 && server->betweenPages)
        server->betweenPages(server->rows);
    co_return answer;
}

// A named change to the server's list. The name becomes part of the test's name, and an empty
// function means that nothing changes.
struct ChangeElsewhere
{
    const char *name;
    std::function<void(QList<int> &)> change;
    bool ignoresOffset = false;
};

class MediaReadOnTest : public ::testing::TestWithParam<ChangeElsewhere>
{
};

// 200 media notes, 60 shown, then another device changes the list and the grid is scrolled to its end: every
// note below the first page that the server still holds is shown once, none added above is shown twice.
TEST_P(MediaReadOnTest, ScrollingToTheEndAfterAChangeElsewhereShowsEveryNoteOnce)
{
    auto server = std::make_shared<ListOnServer>();
    for (int i = 0; i < 200; ++i)
        server->rows.append(i);
    server->betweenPages = GetParam().change;
    server->ignoresOffset = GetParam().ignoresOffset;
    // The preview callback contains no co_await or co_return, so it is an ordinary function that
    // throws when called. Nothing in this test asks for a preview.
    MediaLibraryViewModel model(
        [] { return std::optional<QString>(QStringLiteral("USER-A")); },
        [server](MediaLibraryQuery, qint64 offset) { return answerFrom(server, offset); },
        [](QUuid, bool) -> QCoro::Task<MediaPreview> { throw std::runtime_error("no previews here"); });
    runTask(model.load(MediaLibraryQuery{}));
    // The limit of 50 rounds keeps a model that never reaches the end from hanging the test; the
    // check on hasMore() below then fails instead.
    for (int page = 0; page < 50 && model.hasMore(); ++page)
        runTask(model.loadMore());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(model.hasMore());

    // The first 60 notes are expected even if the server has since deleted them, because they were
    // already on screen. Of the rest, only those the server still holds count, and numbers from
    // 1000 up mark notes added above. A server that ignores the offset never gives out more than
    // its first page.
    QSet<QUuid> expected;
    for (int i = 0; i < 60; ++i)
        expected.insert(noteId(i));
    if (!GetParam().ignoresOffset)
        for (const int row : std::as_const(server->rows))
            if (row >= 60 && row < 1000)
                expected.insert(noteId(row));
    QSet<QUuid> shown;
    for (const MediaLibraryItem &shownItem : model.items())
        shown.insert(shownItem.id());
    // The set drops duplicates, so equal sizes mean that no card is repeated. Together, the two
    // checks after it show that the shown and expected notes are the same.
    EXPECT_EQ(shown.size(), model.items().size()) << "each note once";
    for (const QUuid &id : std::as_const(expected))
        EXPECT_TRUE(shown.contains(id)) << "a note never shown: " << id.toString().toStdString();
    EXPECT_EQ(shown.size(), expected.size()) << "no note added above is shown";
    // Each page costs a few requests at most, whatever happened between them.
    EXPECT_LE(server->answered, 4 * (int(expected.size()) / 50 + 2));
}

// Returns a change that can be applied later. The rows start out as 0 to 199 in order, so a
// position here is also the number of the note at it.
const auto removeAt = [](qsizetype from, qsizetype count) {
    return [from, count](QList<int> &rows) { rows.remove(from, count); };
};
// Each row goes in front of the last, so insertAtTop(5) leaves 1004 at the top and 1000 just above
// note 0. Numbers from 1000 up can't clash with the 200 original notes, and the test's filter
// relies on that.
const auto insertAtTop = [](int count) {
    return [count](QList<int> &rows) {
        for (int i = 0; i < count; ++i)
            rows.prepend(1000 + i);
    };
};

// The cases move the boundary between shown and unseen notes in either direction. With thirty
// deleted from position 5, note 60 moves up to position 30, so reading on from position 60 would
// skip notes 60 to 89. Rows added above push it down instead, and the next page repeats cards
// already shown.
INSTANTIATE_TEST_SUITE_P(
    Changes, MediaReadOnTest,
    ::testing::Values(ChangeElsewhere{"nothing", {}}, ChangeElsewhere{"two deleted above", removeAt(10, 2)},
                      ChangeElsewhere{"thirty deleted above, more than the overlap", removeAt(5, 30)},
                      ChangeElsewhere{"the last note shown deleted", removeAt(59, 1)},
                      ChangeElsewhere{"a hundred deleted across the end of the page", removeAt(20, 100)},
                      ChangeElsewhere{"every note shown deleted", removeAt(0, 60)},
                      ChangeElsewhere{"five added above", insertAtTop(5)},
                      ChangeElsewhere{"seventy added above, more than a page", insertAtTop(70)},
                      ChangeElsewhere{"two deleted and one added above",
                                      [](QList<int> &rows) {
                                          // Two notes go and one comes, so the notes below move up
                                          // by one place: note 60 ends at position 59.
                                          rows.remove(2, 2);
                                          rows.prepend(1000);
                                      }},
                      ChangeElsewhere{"a server that ignores the offset", {}, true}),
    [](const ::testing::TestParamInfo<ChangeElsewhere> &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "two deleted
        // above" becomes two_deleted_above.
        std::string name;
        // The cast in the loop is needed because isalnum is undefined for negative values, which a
        // plain char can hold.
        for (const char *c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

} // namespace
} // namespace quorvel::test
