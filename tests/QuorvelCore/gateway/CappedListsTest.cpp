/*
 * Checks that lists longer than a server's row limit are read completely and without repeats, and
 * that a failed page fails the whole load. The scripted backend cuts its replies at a set number
 * of rows, so the services, gateways and stores on top must ask for further pages until they have
 * what they want. kinds() describes the lists that are read whole as data: two tests loop over
 * that table and two others borrow its first entry. The last test holds replies back to steer
 * overlapping loads by hand.
 */
#include "SignedInGatewayFixture.h"

#include "EventWait.h"
#include "ListServerDouble.h"

#include "dictation/DictationService.h"
#include "dodormap/DodorMapService.h"
#include "inbox/NotificationsService.h"
#include "notes/NoteRowGateway.h"
#include "folders/ThemeDataStore.h"
#include "planning/ProjectsViewModel.h"
#include "sharing/CollaborationService.h"
#include "support/UuidSource.h"
#include "tasks/SupabaseDataStores.h"
#include "tasks/TaskGateway.h"
#include "tasks/TaskStore.h"
#include "tasks/TodoGateway.h"

#include <QtCore/QUrlQuery>
#include <QtCore/QTimeZone>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// A hosted backend answers at most this many rows, whatever the request asks.
constexpr qsizetype serverCap = 1000;

// The index becomes the first group as eight hex digits and the tail becomes the last group:
// uuidOf(255) gives 000000ff-0000-4000-8000-000000000000. Different tails keep ids of different
// kinds apart at the same index.
std::string uuidOf(int i, const char *tail = "000000000000")
{
    return QStringLiteral("%1-0000-4000-8000-%2").arg(i, 8, 16, QLatin1Char('0')).arg(QLatin1String(tail)).toStdString();
}

// Every list the app reads whole, each longer than the server's cap, through the object that shows it.
class CappedListsTest : public SignedInGatewayTest
{
protected:
    CappedListsTest() { backend.maxRows = serverCap; }

    // One list as data: rows is how many the server holds, row builds the i-th, and load must
    // return exactly that number. The optional keeps a failed load apart from a list that is
    // merely short.
    struct ListKind
    {
        const char *name;
        QByteArray method;
        QByteArray path;
        int rows;
        std::function<Json(int)> row;
        // Loads the list as the app does; the rows it holds, or nullopt when the load reported a failure.
        std::function<std::optional<qsizetype>()> load;
    };

    // The tasks entry must stay first, since two tests take it with first(). The row builders copy
    // user because they outlive this call; the load functions use the fixture's members, so they
    // must not outlive the test.
    QList<ListKind> kinds()
    {
        const std::string user = lowerId.toStdString();
        return {
            {"tasks", "GET", "/rest/v1/journal_tasks", 2500,
             [user](int i) {
                 return Json{{"id", uuidOf(i, "0000000000c1")}, {"user_id", user}, {"title", "Task " + std::to_string(i)},
                             {"priority", "medium"}, {"order", i}, {"is_completed", i % 5 == 0},
                             {"added_to_todo_list", i % 2 == 0}, {"created_at", "2026-03-01T10:00:00+00:00"},
                             {"journal_entries", nullptr}};
             },
             [this]() -> std::optional<qsizetype> {
                 runTask(taskStore.load(true));
                 // Trouble is read from errorMessage because the store reports a failed load there
                 // instead of throwing.
                 if (taskStore.errorMessage())
                     return std::nullopt;
                 // The counts the pages show are worked out from the whole list.
                 EXPECT_EQ(taskStore.todoListTasks().size(), 1250);
                 EXPECT_EQ(std::count_if(taskStore.tasks().cbegin(), taskStore.tasks().cend(),
                                         [](const JournalTask &task) { return task.isCompleted; }),
                           500);
                 return taskStore.tasks().size();
             }},
            {"projects", "GET", "/rest/v1/projects", 1500,
             [user](int i) {
                 return Json{{"id", uuidOf(i, "0000000000b1")}, {"user_id", user}, {"name", "Project " + std::to_string(i)},
                             {"keywords", Json::array()}, {"color", "#9B59B6"}, {"emoji", "📚"}, {"is_hidden", false},
                             {"created_at", "2026-01-05T09:00:00+00:00"}, {"updated_at", "2026-01-05T09:00:00+00:00"}};
             },
             [this]() -> std::optional<qsizetype> {
                 runTask(projects.load());
                 if (projects.errorMessage())
                     return std::nullopt;
                 return projects.count();
             }},
            {"folders", "GET", "/rest/v1/project_themes", 1200,
             [](int i) { return Json{{"id", uuidOf(i, "0000000000f1")}, {"name", "Folder " + std::to_string(i)}, {"sort_order", i}}; },
             [this]() { return rowsOrFailure(themes.fetchThemes(QUuid::fromString(QString::fromLatin1(upperId)))); }},
            {"to-dos", "GET", "/rest/v1/todos", 1100,
             [user](int i) {
                 return Json{{"id", uuidOf(i, "0000000000d1")}, {"user_id", user}, {"title", "To-do"}, {"completed", false},
                             {"priority", 0}, {"position", i}, {"created_at", "2026-01-05T09:00:00+00:00"},
                             {"updated_at", "2026-01-05T09:00:00+00:00"}};
             },
             [this]() { return rowsOrFailure(todos.fetchTodos(std::nullopt)); }},
            {"map project links", "POST", "/rest/v1/rpc/fetch_project_links", 1300,
             [](int i) { return Json{{"a", uuidOf(i)}, {"b", nullptr}, {"cosine", 0.5}}; },
             [this]() { return rowsOrFailure(map.projectLinks(true)); }},
            {"map note links", "POST", "/rest/v1/rpc/fetch_dodor_links", 3100,
             [](int i) { return Json{{"sourceEntryId", uuidOf(i)}, {"targetEntryId", uuidOf(i + 1)}, {"cosine", 0.7}}; },
             [this]() { return rowsOrFailure(map.dodorLinks(true)); }},
            {"map note cards", "POST", "/rest/v1/rpc/fetch_entry_cards", 1400,
             [](int i) { return Json{{"id", uuidOf(i)}, {"title", "Note"}, {"snippet", "…"}, {"openTaskCount", 0}}; },
             [this]() {
                 QStringList ids;
                 for (int i = 0; i < 1400; ++i)
                     ids.append(QString::fromStdString(uuidOf(i)));
                 return rowsOrFailure(map.entryCards(ids));
             }},
            {"people", "POST", "/rest/v1/rpc/get_collaborators", 1700,
             [](int i) {
                 return Json{{"connection_id", uuidOf(i, "0000000000a1")}, {"collaborator_id", uuidOf(i, "0000000000a2")},
                             {"email", "p" + std::to_string(i) + "@example.com"}, {"connected_at", "2026-01-05T09:00:00+00:00"}};
             },
             [this]() -> std::optional<qsizetype> {
                 // This load never throws: a failure keeps the list it had (none here).
                 runTask(collaboration.loadCollaborators());
                 // Only an empty list stands for failure, so one cut short after its first page
                 // would come back as 1000 and be noticed.
                 return collaboration.collaborators().isEmpty() ? std::nullopt : std::optional(collaboration.collaborators().size());
             }},
            {"people's names", "POST", "/rest/v1/rpc/get_user_infos", 1600,
             [](int i) { return Json{{"id", uuidOf(i, "0000000000e1")}, {"full_name", "Person " + std::to_string(i)}}; },
             [this]() {
                 QSet<QUuid> ids;
                 for (int i = 0; i < 1600; ++i)
                     ids.insert(QUuid::fromString(QString::fromStdString(uuidOf(i, "0000000000e1"))));
                 return rowsOrFailure(taskGateway.fetchUserInfos(ids));
             }},
        };
    }

    // Serves the loaders that throw on failure. The task is taken by value because it can be moved
    // but not copied, and an exception becomes nullopt so that the table has one way to report
    // failure.
    template<typename List>
    static std::optional<qsizetype> rowsOrFailure(QCoro::Task<List> loading)
    {
        try {
            return runTask(std::move(loading)).size();
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }

    static QString offsetOf(const RecordedRequest &request)
    {
        return QUrlQuery(QString::fromUtf8(request.rawQuery)).queryItemValue(u"offset"_s);
    }

    // The order of declaration matters: taskData uses collaboration and uuids, and taskStore uses
    // taskData, so what is used must be constructed first.
    SequentialUuidSource uuids;
    CollaborationService collaboration{service};
    SupabaseTaskDataStore taskData{service, collaboration, &uuids};
    TaskStore taskStore{TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone::utc()}};
    ProjectsViewModel projects{service, nullptr, &uuids};
    ThemeGateway themes{service};
    TodoGateway todos{service};
    DodorMapService map{service};
    TaskGateway taskGateway{service};
};

TEST_F(CappedListsTest, EveryRowOfAListLongerThanTheServersCapIsShown)
{
    signIn();
    for (const ListKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Json rows = Json::array();
        for (int i = 0; i < kind.rows; ++i)
            rows.push_back(kind.row(i));
        // The whole list is scripted as one reply; the cap set in the constructor cuts it into
        // pages.
        backend.on(kind.method, kind.path, ScriptedReply::json(200, rows));
        backend.clearRequests();

        EXPECT_EQ(kind.load(), kind.rows);
        // Division rounded up: 2500 rows take 3 requests and 3100 take 4. Pages overlap by one
        // row, so n full pages cover 999n + 1 rows, and 3 pages reach 2998. A list of exactly 3000
        // rows would need a fourth request where this formula gives 3, so row counts in the table
        // must stay clear of such totals.
        EXPECT_EQ(backend.requestsTo(kind.method, kind.path).size(), (kind.rows + serverCap - 1) / serverCap);
    }
}

TEST_F(CappedListsTest, AFailedPageFailsTheLoadInsteadOfShowingAShortList)
{
    signIn();
    for (const ListKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Json rows = Json::array();
        for (int i = 0; i < kind.rows; ++i)
            rows.push_back(kind.row(i));
        // The handler copies rows because it stays registered after this pass of the loop has
        // ended.
        backend.on(kind.method, kind.path, [rows](const RecordedRequest &request) {
            // The second page starts at the last row of the first.
            if (offsetOf(request) == QString::number(serverCap - 1))
                return ScriptedReply::json(503, Json{{"message", "upstream timed out"}});
            return ScriptedReply::json(200, rows);
        });
        backend.clearRequests();
        EXPECT_EQ(kind.load(), std::nullopt);
        // The failed page is not asked for again and no third page follows, even for lists that
        // need three or more.
        EXPECT_EQ(backend.requestsTo(kind.method, kind.path).size(), 2); // the failure is the second page's
    }
}

// The lists that show the newest rows, a page at a time, under a server whose cap is far below what they ask
// for: each gets every row it asked for, none twice, and a page knows whether more follow.
TEST_F(CappedListsTest, EveryRowAskedForComesUnderACapBelowThePageAndNoneTwice)
{
    signIn();
    const std::string user = lowerId.toStdString();
    const auto noteRow = [user](int i) {
        return Json{{"id", uuidOf(i, "0000000000e5")}, {"user_id", user}, {"title", "Note " + std::to_string(i)}, {"raw_content", "Text"},
                    {"timestamp", "2026-03-01T10:00:00+00:00"}, {"processing_status", "completed"},
                    {"source_type", "text"}, {"created_at", "2026-03-01T10:00:00+00:00"},
                    {"updated_at", "2026-03-01T10:00:00+00:00"}};
    };
    const auto idsOf = [](const QList<JournalEntry> &notes) {
        QStringList ids;
        for (const JournalEntry &note : notes)
            ids.append(note.id.toString(QUuid::WithoutBraces));
        return ids;
    };
    DictationService dictations{service};
    NotificationsService inbox{NotificationsService::Collaborators{service, [](const QUuid &) {}}};
    NoteRowGateway notes{service};
    // rows is what the server holds and wanted is what the read must return. In all entries but
    // the last, rows is larger, so reading past the limit would show up as too many ids.
    struct Reader
    {
        const char *name;
        QByteArray path;
        int rows;
        std::function<Json(int)> row;
        int wanted;
        // The ids read, in order.
        std::function<QStringList()> read;
    };
    // The read functions capture the services above by reference, so they can be called only while
    // this test's scope lasts.
    const QList<Reader> readers{
        {"dictation history", "/rest/v1/dictations", 230,
         [user](int i) {
             return Json{{"id", uuidOf(i, "0000000000d7")}, {"user_id", user}, {"raw_text", "raw"},
                         {"cleaned_text", "Dictated " + std::to_string(i)}, {"language", "en"},
                         {"created_at", "2026-01-05T08:00:00.000+00:00"}};
         },
         200,
         [&] {
             QStringList ids;
             for (const DictationRecord &record : runTask(dictations.fetchRecent(200)))
                 ids.append(record.id.toString(QUuid::WithoutBraces));
             return ids;
         }},
        {"inbox", "/rest/v1/notifications", 80,
         [](int i) {
             return Json{{"id", uuidOf(i, "0000000000a9")}, {"recipient_id", "2B5A1C9E-0000-4000-8000-0000000000AB"},
                         {"type", "entry_shared"}, {"title", "Row " + std::to_string(i)}, {"read_at", nullptr},
                         {"created_at", "2025-03-01T09:30:00.123Z"}};
         },
         50,
         [&] {
             runTask(inbox.refresh(50));
             QStringList ids;
             for (const AppNotification &item : inbox.items())
                 ids.append(item.id.toString(QUuid::WithoutBraces));
             return ids;
         }},
        {"dashboard's recent notes", "/rest/v1/journal_entries", 60, noteRow, 40,
         [&] { return idsOf(runTask(notes.fetchRecentEntries(40))); }},
        {"link picker's notes", "/rest/v1/journal_entries", 320, noteRow, 300,
         [&] { return idsOf(runTask(notes.fetchOwnRecentEntries(QUuid::fromString(QString::fromLatin1(upperId)), 300))); }},
        {"a page of the notes list", "/rest/v1/journal_entries", 130, noteRow, 50,
         [&] {
             // Three pages walk the 130 rows by the key in next: 70, then 50, then the last 10
             // with more false. The middle page, rows 70 to 119, is returned, so both its start
             // and its end are checked.
             const NoteRowGateway::EntriesPage first = runTask(notes.fetchEntriesPage(std::nullopt, std::nullopt, std::nullopt, 70));
             EXPECT_TRUE(first.more);
             EXPECT_EQ(first.entries.size(), 70);
             const NoteRowGateway::EntriesPage page = runTask(notes.fetchEntriesPage(std::nullopt, std::nullopt, first.next, 50));
             EXPECT_TRUE(page.more);
             const NoteRowGateway::EntriesPage last = runTask(notes.fetchEntriesPage(std::nullopt, std::nullopt, page.next, 50));
             EXPECT_FALSE(last.more);
             EXPECT_EQ(last.entries.size(), 10);
             return idsOf(page.entries);
         }},
        {"notes by id (search hits, the map's notes)", "/rest/v1/journal_entries", 45, noteRow, 45,
         [&] {
             QList<QUuid> ids;
             for (int i = 0; i < 45; ++i)
                 ids.append(QUuid::fromString(QString::fromStdString(uuidOf(i, "0000000000e5"))));
             return idsOf(runTask(notes.fetchEntriesWithIds(ids)));
         }},
    };
    // With the setting on or off, a short reply must not be taken for the end of the list: under a
    // cap of 7, a request for 200 rows gets 7 at a time.
    for (const bool counts : {true, false}) {
        backend.maxRows = 7;
        backend.countsCappedRows = counts;
        for (const Reader &reader : readers) {
            SCOPED_TRACE(std::string(reader.name) + (counts ? ", counted" : ", uncounted"));
            Json rows = Json::array();
            for (int i = 0; i < reader.rows; ++i)
                rows.push_back(reader.row(i));
            // The notes list reads on by its order's key: its server applies the key's filter.
            std::unique_ptr<ListServerDouble> keyed;
            // The entry is recognised by its name here and again below. Renaming it means changing
            // both comparisons, or it loses its own server and its starting row.
            if (qstrcmp(reader.name, "a page of the notes list") == 0) {
                backend.maxRows = 0;
                // Owned outside the branch so that it still answers while read runs, and destroyed
                // at the end of this pass.
                keyed = std::make_unique<ListServerDouble>(
                    backend, "GET", reader.path, rows,
                    counts ? ListServerWay::capsAtSevenWithRange : ListServerWay::capsAtSevenWithoutRange);
            } else {
                backend.on("GET", reader.path, ScriptedReply::json(200, rows));
            }
            backend.clearRequests();

            const QStringList read = reader.read();
            // The returned page of the notes list follows a first page of 70, so its id 0 is
            // compared with row 70.
            const int first = qstrcmp(reader.name, "a page of the notes list") == 0 ? 70 : 0;
            // Stops the test on a wrong count, because the loop below indexes read up to wanted.
            ASSERT_EQ(read.size(), reader.wanted);
            // Comparing position by position catches a repeated, skipped or misplaced row, which
            // the count alone could hide.
            for (int i = 0; i < reader.wanted; ++i)
                EXPECT_EQ(read[i].toLower().toStdString(), rows[size_t(first + i)]["id"].get<std::string>()) << i;
            for (const RecordedRequest &request : backend.requestsTo("GET", reader.path))
                EXPECT_LE(QUrlQuery(QString::fromUtf8(request.rawQuery)).queryItemValue(u"limit"_s).toInt(),
                          std::max(reader.wanted, 1000))
                    << "no request asks for more than the reader wants";
        }
    }
}

// A task that moved down a page while the pages were read comes in both: it is listed once.
TEST_F(CappedListsTest, ATaskReadOnTwoPagesIsListedOnce)
{
    signIn();
    const ListKind tasks = kinds().first();
    Json rows = Json::array();
    // Index 1000 repeats row 999, so the 2500 rows hold 2499 different tasks. The copies lie on
    // either side of the page border, and since page two starts at index 999, that task arrives
    // three times in all.
    for (int i = 0; i < tasks.rows; ++i)
        rows.push_back(tasks.row(i == serverCap ? i - 1 : i));
    backend.on(tasks.method, tasks.path, ScriptedReply::json(200, rows));
    runTask(taskStore.load(true));
    EXPECT_EQ(taskStore.tasks().size(), tasks.rows - 1);
    QSet<QUuid> ids;
    for (const JournalTask &task : taskStore.tasks())
        ids.insert(task.id);
    // The distinct ids must match the list's size: 2499 entries with a repeat among them would
    // mean that another task was lost.
    EXPECT_EQ(ids.size(), tasks.rows - 1);
}

// Pages come in one by one while the test acts: every reply is kept back until it is let go.
TEST_F(CappedListsTest, LoadsAskedWhileTheFirstReadIsOutJoinItAndLoadingLastsUntilTheNewestEnds)
{
    signIn();
    const ListKind tasks = kinds().first();
    Json rows = Json::array();
    for (int i = 0; i < tasks.rows; ++i)
        rows.push_back(tasks.row(i));
    backend.on(tasks.method, tasks.path, [rows](const RecordedRequest &) {
        ScriptedReply reply = ScriptedReply::json(200, rows);
        // Holding each reply makes a load stand still after its request until the test releases
        // the page.
        reply.hold = true;
        return reply;
    });
    backend.clearRequests();
    // Lets replies go until no load is left; this takes several rounds because the next page is
    // asked for only after the last has arrived. Returns false when a wait runs out, so a stuck
    // load fails the test instead of hanging it.
    const auto answerUntilSettled = [&] {
        while (taskStore.loadsInFlight() > 0) {
            // The second condition covers the final page, after which the load ends and no further
            // reply is held.
            if (!waitUntil([&] { return backend.heldReplyCount() > 0 || taskStore.loadsInFlight() == 0; }, 30000))
                return false;
            backend.releaseHeldReplies();
        }
        return true;
    };

    // Five visits while the first read is out: one read of the list, and its answer shows.
    std::vector<QCoro::Task<>> visits;
    // The task is kept, not waited for: it has already started and now needs its first page.
    visits.push_back(taskStore.load(false));
    // The first read must be out before the other visits come, as it is the one they have to join.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }, 30000));
    for (int visit = 1; visit < 5; ++visit) {
        visits.push_back(taskStore.load(false));
        EXPECT_TRUE(taskStore.isLoading());
    }
    ASSERT_TRUE(answerUntilSettled());
    // Running the finished tasks to their end brings out an exception from any of the visits.
    for (QCoro::Task<> &visit : visits)
        runTask(std::move(visit));
    // 2500 rows take three pages, whereas five separate reads would have made fifteen requests.
    EXPECT_EQ(backend.requestsTo(tasks.method, tasks.path).size(), 3) << "one read of three pages";
    EXPECT_EQ(taskStore.tasks().size(), tasks.rows);
    EXPECT_TRUE(taskStore.hasLoaded());
    EXPECT_FALSE(taskStore.isLoading());

    // A refresh while an earlier one is out: the earlier read ends first and the list stays loading
    // until the newer has ended too.
    auto older = taskStore.load(true);
    // The older read's reply must be held before the newer read starts, so that index 0 below is
    // the older's.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }, 30000));
    // Unlike load(false), load(true) does not join a read that is out: it starts its own, and
    // loadsInFlight becomes 2.
    auto newer = taskStore.load(true);
    // Releasing index 0 alternates between the reads, as each one's next page queues behind the
    // other's: older 1, newer 1, older 2, newer 2, older 3. The fifth release ends the older read
    // and leaves the newer one waiting for its third page.
    while (taskStore.loadsInFlight() == 2) {
        // One page of each read in turn, the older's first.
        ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == taskStore.loadsInFlight(); }, 30000));
        // Without this check the newer read's last reply would be released too, and the state
        // tested below would be gone.
        if (taskStore.loadsInFlight() == 2)
            backend.releaseHeldReply(0);
    }
    EXPECT_EQ(taskStore.loadsInFlight(), 1);
    EXPECT_TRUE(taskStore.isLoading()) << "the newer read is still out";
    ASSERT_TRUE(answerUntilSettled());
    runTask(std::move(older));
    runTask(std::move(newer));
    EXPECT_EQ(taskStore.tasks().size(), tasks.rows);
    EXPECT_FALSE(taskStore.isLoading());
}

} // namespace
} // namespace quorvel::test
