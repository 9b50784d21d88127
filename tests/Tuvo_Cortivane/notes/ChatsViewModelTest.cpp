/*
 * Runs ChatsViewModel against a scripted backend, a clock advanced by hand and an in-memory note
 * store, and checks its paging, refreshing, polling, filtering and behaviour on failure or
 * sign-out. The fixture signs a user in and installs a GET handler that answers from `pool`, so a
 * test fills the pool, makes a model, runs its tasks, then looks at the model's state and at the
 * requests the backend recorded. Tests that need a failure or a late answer install their own
 * handler in place of that one. Recorded requests add up, so a test clears them before the step
 * whose reads it counts.
 */
#include "ChatsViewModel.h"

#include "LogCapture.h"
#include "SignedInGatewayFixture.h"
#include "ListServerDouble.h"

#include "editing/EntryManualEditService.h"
#include "notes/InMemoryEntryDataStore.h"
#include "sharing/CollaborationService.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "EventWait.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QByteArray listEntriesPath = "/rest/v1/journal_entries";
// A fixed moment, independent of the test clock. Tests about how old a note is set its times from
// clock.now() instead.
const QDateTime newestListed(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

QUuid listedNoteId(int n)
{
    return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0')));
}

// A row of the n-th newestListed note (a minute older per step), owned by the signed-in user.
Json listedRow(int n, const char *status = "completed", Json extra = Json::object())
{
    Json row{{"id", lowerText(listedNoteId(n)).toStdString()},
             {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
             {"title", ("Note " + std::to_string(n))},
             {"timestamp", newestListed.addSecs(-60 * n).toString(Qt::ISODate).toStdString()},
             {"raw_content", "Text of note " + std::to_string(n)},
             {"processing_status", status},
             {"source_type", "text"},
             {"created_at", "2026-03-01T10:00:00+00:00"},
             {"updated_at", "2026-03-01T10:05:00+00:00"}};
    // Keys in `extra` replace the defaults above, so a test can move a timestamp, change the owner
    // or add fields such as tags without building a whole row.
    row.update(extra);
    return row;
}

// The raw query is still percent-encoded as it went over the wire; it is decoded first so that
// tests can compare filters such as in.(a,b) as plain text.
QUrlQuery listQueryOf(const RecordedRequest &request)
{
    return QUrlQuery(QUrl::fromPercentEncoding(request.rawQuery));
}

class ChatsViewModelTest : public SignedInGatewayTest
{
protected:
    // The members below are already built when this body runs. The store gets the signed-in user's
    // id, and the pool handler is in place before a test can make its first model.
    ChatsViewModelTest()
    {
        signIn();
        store.userId = QUuid::fromString(QString::fromLatin1(upperId));
        servePool();
    }

    // With no arguments the list is unscoped. The model works with the fixture's own services,
    // clock and stores, so it must not outlive the test that made it.
    std::unique_ptr<ChatsViewModel> makeModel(std::optional<QUuid> project = std::nullopt,
                                              std::optional<QUuid> folder = std::nullopt)
    {
        return std::make_unique<ChatsViewModel>(
            ChatsViewModel::Collaborators{service, &collaboration, &manualEdits, &notifications, &clock, &uuids},
            project, folder);
    }

    // Answers reads of journal_entries from `pool` (newestListed first) as the backend would: a range, an "in"
    // list or one row by id.
    void servePool()
    {
        // The handler looks at `pool` and `replacements` when a request arrives, not when it is
        // installed, so tests may change both between reads. Calling servePool() again puts it
        // back after a test has installed another handler for the same path.
        backend.on("GET", listEntriesPath, [this](const RecordedRequest &request) {
            const QUrlQuery query = listQueryOf(request);
            // Reads that name ids are answered first, because they carry no range and must not be
            // cut by offset and limit.
            if (const QStringList wanted = request.idsNamed(); !wanted.isEmpty()) {
                Json rows = Json::array();
                for (const Json &row : pool) {
                    // Only a row that is in the pool can be answered; a replacement changes what
                    // an id returns but does not add a note. Range reads ignore the replacements,
                    // so a test can let a note finish for the polling read alone.
                    if (wanted.contains(QString::fromStdString(row["id"].get<std::string>())))
                        rows.push_back(replacements.value(QString::fromStdString(row["id"].get<std::string>()), row));
                }
                // This Accept type asks PostgREST for one bare object instead of an array. With no
                // match it answers 406 with code PGRST116, which is how a reload of a missing note
                // fails here.
                if (request.header("Accept").contains("vnd.pgrst.object")) {
                    if (rows.empty())
                        return ScriptedReply::json(406, Json{{"code", "PGRST116"}, {"message", "0 rows"}});
                    return ScriptedReply::json(200, rows[0]);
                }
                return ScriptedReply::json(200, rows);
            }
            // A page read on after a note holds the notes after it.
            const Json after = rowsAfterKey(Json(pool), request);
            // A capped backend cuts the range itself, as PostgREST does.
            if (backend.maxRows > 0)
                return ScriptedReply::json(200, after);
            // A parameter that is absent reads as 0, so a range request without a limit would get
            // an empty page.
            const int offset = query.queryItemValue(u"offset"_s).toInt();
            const int limit = query.queryItemValue(u"limit"_s).toInt();
            Json rows = Json::array();
            for (int at = offset; at < offset + limit && at < int(after.size()); ++at)
                rows.push_back(after.at(at));
            return ScriptedReply::json(200, rows);
        });
    }

    // Replaces the pool with notes from..from+count-1. Ascending n means descending time, so the
    // rows already stand in the order the list query asks for.
    void fillPool(int count, int from = 0)
    {
        pool.clear();
        for (int n = from; n < from + count; ++n)
            pool.append(listedRow(n));
    }

    // Counts reads of the notes only; the POST for shared notes that goes out with a refresh is
    // not among them.
    QList<RecordedRequest> entryReads() const { return backend.requestsTo("GET", listEntriesPath); }

    static QList<QUuid> ids(const QList<JournalEntry> &entries)
    {
        QList<QUuid> result;
        for (const JournalEntry &entry : entries)
            result.append(entry.id);
        return result;
    }

    // Must be kept newest first: the handler serves ranges by position and does not sort.
    QList<Json> pool;
    // Rows the "in" and single reads answer instead of the pool's, by lower-case id.
    QHash<QString, Json> replacements;
    // Declaration order matters from here on: the store takes `uuids`, and the edit service takes
    // both, so each must be built before the member that uses it.
    SequentialUuidSource uuids;
    InMemoryEntryDataStore store{clock, uuids};
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{store, clock, uuids}};
    CollaborationService collaboration{service};
};

// A refresh reads every loaded row again: in one request where the server answers it whole, in as many as
// its row cap needs where it does not, and the list stays as long as it was and goes on where it did.
TEST_F(ChatsViewModelTest, aRefreshReadsEveryLoadedRowAgainThroughTheServersCap)
{
    const struct
    {
        const char *name;
        int available;
        qsizetype cap; // 0: the server answers whatever is asked
        bool counts;
        int loadMores;
        qsizetype loaded;
        // Worked through for 200 loaded rows and a cap of 40: the first answer holds rows 0 to 39,
        // the next read starts at 39 and asks for 161, and so on. Each page repeats one row and so
        // brings 39 new ones, while offset plus limit stays at 200, down to the last read of 195
        // and 5.
        QList<QPair<int, int>> refreshReads; // offset and limit
        bool hasMoreAfter;
    } cases[] = {
        {"uncapped", 120, 0, true, 2, 120, {{0, 120}}, true},
        {"short list", 10, 0, true, 0, 10, {{0, 50}}, false},
        // Each page after the first starts at the last row of the one before.
        {"capped at 40, counted", 230, 40, true, 3, 200, {{0, 200}, {39, 161}, {78, 122}, {117, 83}, {156, 44}, {195, 5}}, true},
        {"capped at 40, uncounted", 230, 40, false, 3, 200, {{0, 200}, {39, 161}, {78, 122}, {117, 83}, {156, 44}, {195, 5}}, true},
        {"capped at 40, read to the end", 130, 40, true, 2, 130, {{0, 130}, {39, 91}, {78, 52}, {117, 13}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.maxRows = c.cap;
        backend.countsCappedRows = c.counts;
        fillPool(c.available);
        auto model = makeModel();
        runTask(model->refresh());
        for (int page = 0; page < c.loadMores; ++page)
            runTask(model->loadMore());
        ASSERT_EQ(model->entries().size(), c.loaded);
        // Forgets the reads that built the list, so that only those of the second refresh are
        // compared below.
        backend.clearRequests();

        runTask(model->refresh());
        const QList<RecordedRequest> reads = entryReads();
        ASSERT_EQ(reads.size(), c.refreshReads.size());
        for (qsizetype i = 0; i < reads.size(); ++i) {
            // The whole query text is compared, so the order of its parameters counts too. A
            // refresh goes by offset, unlike loadMore(), which continues after the last note's
            // timestamp and id.
            EXPECT_EQ(QUrl::fromPercentEncoding(reads[i].rawQuery),
                      u"select=*&order=timestamp.desc,id.asc&offset=%1&limit=%2"_s.arg(c.refreshReads[i].first)
                          .arg(c.refreshReads[i].second));
        }
        const QList<QUuid> listed = ids(model->entries());
        EXPECT_EQ(listed.size(), c.loaded);
        // The rows shared by neighbouring pages must be merged: six pages of the 200-row case
        // carry 205 rows for 200 notes.
        EXPECT_EQ(QSet<QUuid>(listed.cbegin(), listed.cend()).size(), c.loaded) << "no note listed twice";
        EXPECT_EQ(model->hasMore(), c.hasMoreAfter);

        // The next page goes on where the list ends, up to the last note.
        while (model->hasMore())
            runTask(model->loadMore());
        EXPECT_EQ(model->entries().size(), c.available);
        EXPECT_EQ(model->entries().last().id, listedNoteId(c.available - 1));
        backend.clearRequests();
    }
    backend.maxRows = 0;
    backend.countsCappedRows = true;
}

TEST_F(ChatsViewModelTest, pagesSetHasMoreWhenFullAndDropRowsAlreadyListed)
{
    // One full page of 50 and ten notes beyond it, so the second page is short.
    fillPool(60);
    auto model = makeModel();
    runTask(model->refresh());
    EXPECT_EQ(model->entries().size(), 50);
    EXPECT_TRUE(model->hasMore());

    // A note arrives on the server between two pages: every row moves down by one.
    pool.prepend(listedRow(999, "completed", {{"timestamp", newestListed.addSecs(60).toString(Qt::ISODate).toStdString()}}));
    // By position, row 50 of the shifted pool is now note 49, which is already listed. A page
    // requested by offset 50 would therefore bring it a second time.
    backend.clearRequests();
    runTask(model->loadMore());
    // The page after the last row listed (note 49), by its timestamp and id: the row that moved down is not
    // asked for again.
    ASSERT_EQ(entryReads().size(), 1);
    const QString timestamp = newestListed.addSecs(-60 * 49).toString(Qt::ISODate);
    // Strictly older notes, or notes of the same moment with a greater id, which mirrors the sort
    // order timestamp.desc,id.asc. Without the second half, notes sharing note 49's timestamp
    // would be skipped.
    EXPECT_EQ(listQueryOf(entryReads().first()).queryItemValue(u"or"_s, QUrl::FullyDecoded),
              u"(timestamp.lt.\"%1\",and(timestamp.eq.\"%1\",id.gt.%2))"_s.arg(timestamp, lowerText(listedNoteId(49))));
    // The key already marks where the page begins, so the offset stays at 0; adding 50 to it would
    // skip notes.
    EXPECT_EQ(listQueryOf(entryReads().first()).queryItemValue(u"offset"_s), u"0"_s);
    EXPECT_EQ(listQueryOf(entryReads().first()).queryItemValue(u"limit"_s), u"50"_s);
    const QList<QUuid> listed = ids(model->entries());
    // The 50 notes loaded first plus notes 50 to 59. Note 999 is newer than the key, so reading on
    // does not bring it in.
    EXPECT_EQ(listed.size(), 60);
    EXPECT_EQ(QSet<QUuid>(listed.cbegin(), listed.cend()).size(), 60) << "no note listed twice";
    EXPECT_EQ(listed.last(), listedNoteId(59));
    EXPECT_FALSE(model->hasMore()) << "11 rows are a short page";

    backend.clearRequests();
    runTask(model->loadMore());
    EXPECT_TRUE(entryReads().isEmpty()) << "nothing more to ask for";

    // One note fewer than a page is enough to tell that the list has ended.
    fillPool(49);
    auto shortList = makeModel();
    runTask(shortList->refresh());
    EXPECT_FALSE(shortList->hasMore());
}

// A page read on that failed says so; the next read that succeeds (the same page asked again) ends the sentence.
TEST_F(ChatsViewModelTest, AFailedPageReadOnIsNoLongerSaidOnceAReadSucceeds)
{
    fillPool(60);
    auto model = makeModel();
    runTask(model->refresh());
    // loadMore() sends nothing once hasMore() is false, so without this the failure below would
    // never be provoked.
    ASSERT_TRUE(model->hasMore());
    backend.on("GET", listEntriesPath, ScriptedReply::json(503, Json{{"message", "unreachable"}}));
    runTask(model->loadMore());
    ASSERT_TRUE(model->errorMessage());
    EXPECT_EQ(model->entries().size(), 50);

    servePool();
    // This can only reach 60 if the failed attempt left hasMore() and the position in the list
    // untouched.
    runTask(model->loadMore());
    EXPECT_EQ(model->entries().size(), 60);
    EXPECT_FALSE(model->errorMessage()) << "the sentence outlived its cause";
    EXPECT_FALSE(model->loadFailed());
}

TEST_F(ChatsViewModelTest, noOlderPageIsAskedForWhileTheListReloads)
{
    fillPool(50);
    auto model = makeModel();
    runTask(model->refresh());
    ASSERT_TRUE(model->hasMore());

    // Holding the reply keeps the refresh in flight for as long as the test needs, so the state in
    // between can be examined.
    backend.on("GET", listEntriesPath, [this](const RecordedRequest &) {
        ScriptedReply reply = ScriptedReply::json(200, Json::array({pool.first()}));
        reply.hold = true;
        return reply;
    });
    backend.clearRequests();
    auto outcome = std::make_shared<TaskOutcome>();
    auto reloading = trackOutcome(model->refresh(), outcome);
    // Waits until the refresh's request has reached the backend; only then is it certain that the
    // read counted below is its own.
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 1; }, 10000));
    EXPECT_TRUE(model->isLoading());
    // Must return at once without a request: a page keyed on the old list's last note may not fit
    // the list that the refresh is about to put in place.
    runTask(model->loadMore());
    EXPECT_EQ(entryReads().size(), 1);
    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 10000));
    EXPECT_FALSE(model->isLoading());
}

TEST_F(ChatsViewModelTest, processingNotesAreReadAgainEveryThreeSecondsUntilTheyFinish)
{
    // Sent a minute ago: well within "usually under a minute"'s stall bound.
    const std::string minuteAgo = clock.now().addSecs(-60).toString(Qt::ISODate).toStdString();
    // Computed once for both rounds. Each round moves the clock on by 39 seconds (3 + 3 + 3 + 30),
    // so in the second one the notes start out 99 seconds old and must still get the quick beat.
    const Json recent{{"updated_at", minuteAgo}};
    // Both outcomes must end the polling; a failed note is as finished as a completed one.
    for (const char *finalStatus : {"completed", "failed"}) {
        pool = {listedRow(0, "processing", recent), listedRow(1), listedRow(2, "pending", recent)};
        replacements.clear();
        auto model = makeModel();
        runTask(model->refresh());
        EXPECT_TRUE(model->isPolling());
        backend.clearRequests();

        // One millisecond short of the interval, so the single millisecond below pins the beat to
        // exactly three seconds.
        clock.advance(std::chrono::milliseconds(2999));
        EXPECT_TRUE(entryReads().isEmpty());
        // Set before the tick, so that the polling read is the first to see note 0 finished.
        replacements.insert(lowerText(listedNoteId(0)), listedRow(0, finalStatus, recent));
        clock.advance(std::chrono::milliseconds(1));
        ASSERT_TRUE(test::waitUntil([&] { return entryReads().size() == 1; }, 10000));
        const QString idFilter = listQueryOf(entryReads().first()).queryItemValue(u"id"_s);
        // Only unfinished notes are named, in list order; the completed note 1 is left out.
        EXPECT_EQ(idFilter, u"in.("_s + lowerText(listedNoteId(0)) + u","_s + lowerText(listedNoteId(2)) + u")"_s);
        // The request count rises before the answer has been taken in, so the model's own state is
        // waited for separately.
        ASSERT_TRUE(test::waitUntil([&] { return model->entries().first().processingStatus != ProcessingStatus::processing; }, 10000));
        EXPECT_TRUE(model->isPolling()) << "the pending note still runs";

        replacements.insert(lowerText(listedNoteId(2)), listedRow(2, finalStatus, recent));
        clock.advance(std::chrono::seconds(3));
        ASSERT_TRUE(test::waitUntil([&] { return entryReads().size() == 2; }, 10000));
        EXPECT_EQ(listQueryOf(entryReads().last()).queryItemValue(u"id"_s), u"in.("_s + lowerText(listedNoteId(2)) + u")"_s);
        ASSERT_TRUE(test::waitUntil([&] { return model->entries().last().processingStatus != ProcessingStatus::pending; }, 10000));

        // The next tick finds nothing in progress and the loop ends without a request.
        clock.advance(std::chrono::seconds(3));
        // Gives a request sent by mistake the chance to arrive before the count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(entryReads().size(), 2) << finalStatus;
        EXPECT_FALSE(model->isPolling()) << finalStatus;
        // Ten further intervals without a read show that the loop has ended and is not merely
        // late.
        clock.advance(std::chrono::seconds(30));
        EXPECT_EQ(entryReads().size(), 2) << finalStatus;
    }
}

// A note long past the stall bound is read again once a minute, not every three seconds for as long as the list
// is open; a note that comes in processing brings the quick beat back.
TEST_F(ChatsViewModelTest, stalledNotesAreReadAgainOnceAMinute)
{
    const std::string hourAgo = clock.now().addSecs(-3600).toString(Qt::ISODate).toStdString();
    // Both times are moved back an hour on the test clock, so the note is still unfinished but far
    // beyond the stall bound.
    pool = {listedRow(0, "processing", {{"timestamp", hourAgo}, {"updated_at", hourAgo}}), listedRow(1)};
    replacements.clear();
    auto model = makeModel();
    runTask(model->refresh());
    ASSERT_TRUE(model->isPolling());
    backend.clearRequests();

    clock.advance(ChatsViewModel::pollInterval * 5);
    QCoreApplication::processEvents();
    EXPECT_TRUE(entryReads().isEmpty()) << "a stalled note is not read every three seconds";
    // Adds the rest of the interval, so exactly one stalledPollInterval has passed since the
    // refresh.
    clock.advance(ChatsViewModel::stalledPollInterval - ChatsViewModel::pollInterval * 5);
    ASSERT_TRUE(test::waitUntil([&] { return entryReads().size() == 1; }, 10000));
    EXPECT_TRUE(model->isPolling()) << "it is still read now and then, and shows once it finishes";
}

TEST_F(ChatsViewModelTest, aReloadedNoteTakesItsPlaceByTimestamp)
{
    pool = {listedRow(0), listedRow(10)};
    auto model = makeModel();
    runTask(model->refresh());
    // The cases build on one another: each starts from the list the one before left behind, so
    // their order must not change.
    const struct
    {
        const char *why;
        Json row;
        QList<QUuid> order;
    } cases[] = {
        {"between two notes", listedRow(5), {listedNoteId(0), listedNoteId(5), listedNoteId(10)}},
        {"older than every note", listedRow(20), {listedNoteId(0), listedNoteId(5), listedNoteId(10), listedNoteId(20)}},
        {"the same moment as a listed note goes after it",
         listedRow(7, "completed", {{"timestamp", newestListed.addSecs(-600).toString(Qt::ISODate).toStdString()}}),
         {listedNoteId(0), listedNoteId(5), listedNoteId(10), listedNoteId(7), listedNoteId(20)}},
        {"a listed note is replaced in place",
         listedRow(5, "completed", {{"title", "Renamed"}}),
         {listedNoteId(0), listedNoteId(5), listedNoteId(10), listedNoteId(7), listedNoteId(20)}},
    };
    for (const auto &c : cases) {
        pool.append(c.row);
        // In the last case note 5 stands in the pool twice, and a single read answers the first
        // match. The replacement makes that match carry the new title.
        replacements.insert(QString::fromStdString(c.row["id"].get<std::string>()), c.row);
        backend.clearRequests();
        runTask(model->reloadEntry(QUuid::fromString(QString::fromStdString(c.row["id"].get<std::string>()))));
        ASSERT_EQ(entryReads().size(), 1) << c.why;
        EXPECT_EQ(listQueryOf(entryReads().first()).queryItemValue(u"id"_s),
                  u"eq."_s + QString::fromStdString(c.row["id"].get<std::string>()))
            << c.why;
        EXPECT_EQ(ids(model->entries()), c.order) << c.why;
    }
    EXPECT_EQ(model->entries().at(1).title, u"Renamed"_s);

    LogCapture log;
    // Note 99 is not in the pool, so the backend answers 406. The failure goes to the log only;
    // neither the list nor the error message changes.
    runTask(model->reloadEntry(listedNoteId(99)));
    EXPECT_EQ(model->entries().size(), 5);
    EXPECT_FALSE(model->errorMessage());
    EXPECT_TRUE(log.contains(u"[ChatsViewModel] reloadEntry("_s + upperText(listedNoteId(99)) + u") failed: "_s));
}

TEST_F(ChatsViewModelTest, aPageCopyWithTheListedUpdateTimeChangesNothing)
{
    pool = {listedRow(0), listedRow(1)};
    auto model = makeModel();
    runTask(model->refresh());
    // Attached after the refresh, so the signals of the first load are not counted.
    QSignalSpy changes(model.get(), &ListedEntries::entriesChanged);

    JournalEntry same = model->entries().first();
    same.title = u"Edited elsewhere"_s;
    // The copy has another title but the same updatedAt, and the time decides: an equal one means
    // nothing new, so no signal is sent.
    model->applyEntryUpdate(same);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(model->entries().first().title, u"Note 0"_s);

    // Carries over the edited title, so one second on updatedAt is all that separates the ignored
    // copy from the accepted one. Its new status also has to start the polling.
    JournalEntry newer = same;
    newer.updatedAt = same.updatedAt.addSecs(1);
    newer.processingStatus = ProcessingStatus::processing;
    model->applyEntryUpdate(newer);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(model->entries().first().title, u"Edited elsewhere"_s);
    EXPECT_TRUE(model->isPolling());

    // An update never adds a note: an id that is not listed is ignored, even with a newer time.
    JournalEntry unlisted = newer;
    unlisted.id = listedNoteId(42);
    model->applyEntryUpdate(unlisted);
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(ChatsViewModelTest, aBlankNoteComesFirstAndClearsSearchAndSourceFilter)
{
    const QUuid project = QUuid::fromString(u"DDDDDDDD-0000-4000-8000-0000000000D4"_s);
    const QUuid folder = QUuid::fromString(u"EEEEEEEE-0000-4000-8000-0000000000E5"_s);
    // The pool handler does not apply project or folder filters, so the scope is checked on the
    // request's query and not on the rows that come back.
    pool = {listedRow(0, "completed", {{"project_id", lowerText(project).toStdString()}})};
    auto model = makeModel(project, folder);
    runTask(model->refresh());
    EXPECT_EQ(listQueryOf(entryReads().first()).queryItemValue(u"project_id"_s), u"eq."_s + upperText(project));
    EXPECT_EQ(listQueryOf(entryReads().first()).queryItemValue(u"theme_id"_s), u"eq."_s + upperText(folder));
    // Both filters could hide a new, empty text note, so creating one must reset them.
    model->setSearchText(u"budget"_s);
    model->setSelectedSource(EntrySourceType::voice);

    const std::optional<JournalEntry> created = runTask(model->createBlankEntry());
    ASSERT_TRUE(created);
    EXPECT_EQ(created->title, u"Untitled"_s);
    EXPECT_EQ(created->projectId, project);
    EXPECT_EQ(created->themeId, folder);
    EXPECT_EQ(model->entries().first().id, created->id);
    EXPECT_EQ(model->searchText(), QString());
    EXPECT_FALSE(model->selectedSource());
    EXPECT_FALSE(model->isCreatingEntry());

    // Makes the next insert throw, once. The error's text ends up in the message, and the list
    // keeps its two notes: the one loaded and the blank one made before.
    store.failNextCallOf.insert(u"insertEntry"_s, std::make_exception_ptr(std::runtime_error("offline")));
    EXPECT_FALSE(runTask(model->createBlankEntry()));
    EXPECT_EQ(model->errorMessageText(), u"Couldn't create entry: offline"_s);
    EXPECT_EQ(model->entries().size(), 2);

    // A folder without its project narrows nothing.
    backend.clearRequests();
    auto unscoped = makeModel(std::nullopt, folder);
    runTask(unscoped->refresh());
    EXPECT_FALSE(listQueryOf(entryReads().first()).hasQueryItem(u"theme_id"_s));
}

TEST_F(ChatsViewModelTest, visibleRowsFollowTheFilters)
{
    const QString otherUser = u"7777aaaa-0000-4000-8000-000000000077"_s;
    const QUuid project = QUuid::fromString(u"DDDDDDDD-0000-4000-8000-0000000000D4"_s);
    // Notes 0, 1, 3 and 4 each hold "budget" in a different field and in varying case. Note 2
    // holds it too, but its _project_tasks tag keeps it hidden whatever the filters are.
    pool = {
        listedRow(0, "completed", {{"title", "Quarterly Budget"}}),
        listedRow(1, "completed", {{"ai_summary", "we cut the budget in half"}, {"source_type", "voice"}}),
        listedRow(2, "completed", {{"tags", {"finance", "_project_tasks"}}, {"raw_content", "budget tasks"}}),
        listedRow(3, "completed", {{"user_id", otherUser.toStdString()}, {"tags", {"budgeting"}}}),
        listedRow(4, "completed", {{"live_summary", "Live: BUDGET talk"}, {"project_id", lowerText(project).toStdString()}}),
        listedRow(5, "completed", {{"title", "Lunch"}}),
    };
    auto model = makeModel();
    runTask(model->refresh());
    const struct
    {
        const char *why;
        QString search;
        std::optional<EntrySourceType> source;
        bool ownOnly;
        std::optional<QUuid> project;
        QList<int> shown;
    } cases[] = {
        {"no filter hides only the project-task holders", {}, {}, false, {}, {0, 1, 3, 4, 5}},
        {"search over title, summaries and tags", u" \n Budget \n"_s, {}, false, {}, {0, 1, 3, 4}},
        {"a query may run across fields", u"lunch text"_s, {}, false, {}, {5}},
        {"own notes only", {}, {}, true, {}, {0, 1, 4, 5}},
        {"source", {}, EntrySourceType::voice, false, {}, {1}},
        {"project", u"budget"_s, {}, false, project, {4}},
    };
    for (const auto &c : cases) {
        // Every case sets all four filters, so nothing carries over from the case before.
        model->setSearchText(c.search);
        model->setSelectedSource(c.source);
        model->setHideSharedWithMe(c.ownOnly);
        model->setFilterProjectId(c.project);
        QList<QUuid> expected;
        for (int n : c.shown)
            expected.append(listedNoteId(n));
        EXPECT_EQ(ids(model->visibleEntries()), expected) << c.why;
    }
    EXPECT_TRUE(model->hasSharedEntries());
    // Each source appears once, and voice comes before text although the newest note is a text
    // one: the order is not that of the list.
    EXPECT_EQ(model->availableSources(), (QList<EntrySourceType>{EntrySourceType::voice, EntrySourceType::text}));

    // Nobody signed in: own-only keeps everything, and nothing counts as shared.
    model->setSearchText({});
    model->setHideSharedWithMe(true);
    model->setFilterProjectId(std::nullopt);
    service.publishSignedOut();
    // The six loaded notes less the hidden note 2. The source filter needs no reset, since the
    // last case left it unset.
    EXPECT_EQ(model->visibleEntries().size(), 5);
    EXPECT_FALSE(model->hasSharedEntries());
}

TEST_F(ChatsViewModelTest, aPageForTheAccountSignedInBeforeIsDropped)
{
    pool = {listedRow(0)};
    auto model = makeModel();
    runTask(model->refresh());
    // Answers with note 7, which the list does not hold, so a late page that was wrongly applied
    // would show at once.
    backend.on("GET", listEntriesPath, [](const RecordedRequest &) {
        ScriptedReply reply = ScriptedReply::json(200, Json::array({listedRow(7)}));
        reply.hold = true;
        return reply;
    });
    auto outcome = std::make_shared<TaskOutcome>();
    auto reloading = trackOutcome(model->refresh(), outcome);
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 1; }, 10000));
    service.publishSignedOut();
    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 10000));
    EXPECT_EQ(ids(model->entries()), QList<QUuid>{listedNoteId(0)});
    // Dropping the page must still end the loading state, or the list would seem to load forever.
    EXPECT_FALSE(model->isLoading());
}

TEST_F(ChatsViewModelTest, aListReleasedWhileItsPageIsHeldIsNeverTouchedWhenItComes)
{
    // The page goes (another sidebar route, a sign-out) while its first page of notes is on its way.
    pool = {listedRow(0)};
    auto model = makeModel();
    runTask(model->refresh());
    backend.clearRequests();
    backend.on("GET", listEntriesPath, [](const RecordedRequest &) {
        // The late row is in processing: if the destroyed list still took it in, it would start
        // polling and betray itself by a request.
        ScriptedReply reply = ScriptedReply::json(200, Json::array({listedRow(0, "processing")}));
        reply.hold = true;
        return reply;
    });
    auto outcome = std::make_shared<TaskOutcome>();
    auto refreshing = trackOutcome(model->refresh(), outcome);
    // The shared notes are asked for alongside.
    ASSERT_TRUE(test::waitUntil([&] {
        return backend.heldReplyCount() == 1 && !backend.requestsTo("POST", "/rest/v1/rpc/get_shared_entries_for_user").isEmpty();
    }, 10000));

    // Destroys the model while its refresh is still waiting for the answer. The task must
    // nevertheless finish, and without an error.
    model.reset();
    backend.clearRequests();
    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 10000));
    EXPECT_FALSE(outcome->error);
    clock.advance(std::chrono::seconds(30)); // no re-read of the processing note by a list that is gone
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.requests().isEmpty()) << backend.requests().value(0).path.toStdString();
}

TEST_F(ChatsViewModelTest, aFailedPageKeepsTheListAndSaysWhy)
{
    pool = {listedRow(0), listedRow(1)};
    auto model = makeModel();
    runTask(model->refresh());
    backend.on("GET", listEntriesPath, ScriptedReply::json(500, Json{{"message", "database unavailable"}}));
    LogCapture log;
    runTask(model->refresh());
    // A failed refresh replaces nothing: the rows of the last good load stay on show beside the
    // message.
    EXPECT_EQ(model->entries().size(), 2);
    EXPECT_TRUE(model->errorMessage());
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(log.contains(u"[ChatsVM] fetch failed: "_s));
}

TEST_F(ChatsViewModelTest, theListRefreshesWhenNotesAreAnnounced)
{
    pool = {listedRow(0)};
    auto model = makeModel();
    // No refresh is called here; the model has to be listening from its construction on. The work
    // starts in the background, hence the wait instead of runTask().
    notifications.post(u"JournalEntriesRefreshed"_s);
    ASSERT_TRUE(test::waitUntil([&] { return model->entries().size() == 1; }, 10000));
    EXPECT_EQ(entryReads().size(), 1);
}

TEST_F(ChatsViewModelTest, theNewestRefreshWinsWhenAnswersArriveInReverseOrder)
{
    // The first refresh's answer (an older list, without the note just made) is still on its way when the
    // second refresh's answer lands. (A list of its own reads once first, so the script below replaces the pool's.)
    runTask(makeModel()->refresh());
    int reads = 0;
    backend.on("GET", listEntriesPath, [&reads](const RecordedRequest &) {
        ++reads;
        // The first read gets the older list and is held, the second is answered at once, so the
        // answers arrive in reverse order.
        if (reads == 1)
            return ScriptedReply::heldUntilReleased(ScriptedReply::json(200, Json::array({listedRow(1)})));
        return ScriptedReply::json(200, Json::array({listedRow(0), listedRow(1)}));
    });
    auto model = makeModel();
    auto first = std::make_shared<TaskOutcome>();
    auto firstRun = trackOutcome(model->refresh(), first);
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 1; }, 10000));
    // Unlike loadMore(), a refresh is not turned away while another one is running; it takes over
    // from it.
    runTask(model->refresh());
    EXPECT_EQ(ids(model->entries()), (QList<QUuid>{listedNoteId(0), listedNoteId(1)}));
    // The superseded refresh is still waiting here, but it no longer counts as loading.
    EXPECT_FALSE(model->isLoading());

    backend.releaseHeldReply();
    ASSERT_TRUE(test::waitUntil([&] { return first->done; }, 10000));
    EXPECT_EQ(ids(model->entries()), (QList<QUuid>{listedNoteId(0), listedNoteId(1)})) << "the older answer is dropped";
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(model->hasLoaded());
}

TEST_F(ChatsViewModelTest, onlyASucceededLoadCountsAsLoaded)
{
    runTask(makeModel()->refresh());
    backend.on("GET", listEntriesPath, ScriptedReply::json(503, Json{{"message", "unreachable"}}));
    auto model = makeModel();
    runTask(model->refresh());
    EXPECT_TRUE(model->errorMessage());
    EXPECT_FALSE(model->hasLoaded()) << "an empty list after a failure is no empty notebook";
    // An empty answer is a success: it marks the list as loaded and clears the error, so an empty
    // list now does mean that there are no notes.
    backend.on("GET", listEntriesPath, ScriptedReply::json(200, Json::array()));
    runTask(model->refresh());
    EXPECT_TRUE(model->hasLoaded());
    EXPECT_FALSE(model->errorMessage());
}

} // namespace
} // namespace quorvel::test
