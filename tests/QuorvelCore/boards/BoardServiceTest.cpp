/*
 * Drives BoardService against a scripted backend: a test registers replies per path, runs a task
 * to its end, then looks at the recorded requests and at the service's cache members. Expiry is
 * tested by advancing the fixture's clock, not by waiting. Edits, regenerations and user changes
 * are checked for which caches they empty. Held replies suspend a load midway, so that an edit, a
 * sign-out or the end of the service can overtake it. The fixture's tests sign in first, since the
 * load parameters come from the current user.
 */
#include "PlanningGatewayFixture.h"

#include "boards/BoardService.h"
#include "EventWait.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace board_service {

using Json = nlohmann::ordered_json;

// Written in lower case here, while the expected request bodies carry the same id in upper case,
// so those comparisons also pin the letter case that is sent.
const QUuid projectX = QUuid::fromString(u"3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30"_s);
const QUuid projectY = QUuid::fromString(u"a0000000-0000-4000-8000-00000000000b"_s);

// A home board whose note total tells the answers apart.
ScriptedReply homeReply(int notes)
{
    return ScriptedReply::json(200, Json{{"projects", Json::array()},
                                         {"unfiled", {{"entryCount", 0}, {"openTaskCount", 0}, {"overdueTaskCount", 0}, {"themes", Json::array()}}},
                                         {"totals", {{"noteCount", notes}, {"openTaskCount", 0}, {"overdueTaskCount", 0}}}});
}

// Answers both the project and the area path, so a test tells its boards apart by name. computedAt
// is a parameter so that a test can send a date the decoder rejects.
ScriptedReply projectReply(const char *name, const char *computedAt = "2025-03-04T10:20:30.5Z")
{
    return ScriptedReply::json(200, Json{{"project", {{"name", name}}}, {"themes", Json::array()}, {"entries", Json::array()},
                                         {"tasks", Json::array()}, {"links", Json::array()}, {"computedAt", computedAt}});
}

ScriptedReply areasReply(int themes)
{
    return ScriptedReply::json(200, Json{{"areas", Json::array()}, {"ungroupedThemeCount", 0}, {"themeCount", themes}});
}

class BoardLoadingTest : public PlanningGatewayTest
{
protected:
    static inline const QByteArray home = "/rest/v1/rpc/fetch_home_board";
    static inline const QByteArray project = "/rest/v1/rpc/fetch_project_board";
    static inline const QByteArray areas = "/rest/v1/rpc/fetch_theme_areas";
    static inline const QByteArray area = "/rest/v1/rpc/fetch_area_board";

    // Built on the fixture's service, so a sign-in or sign-out published there reaches these
    // caches.
    BoardService boards{service};

    // Dereferences the id without a check, so it must not be called once the user is signed out.
    QUuid user() const { return *service.currentUserId(); }
    // Counts requests since the last clearRequests(). An unchanged count after a load means that
    // the cache answered it.
    qsizetype sent(const QByteArray &path) const { return backend.requestsTo("POST", path).size(); }
    // Needs at least one recorded request on the path. Json keeps its keys in insertion order and
    // compares them in that order, so the expected bodies fix the order of the parameters too.
    Json lastBody(const QByteArray &path) const { return backend.requestsTo("POST", path).last().json(); }

    // Loads every board once so that each cache holds a fresh entry.
    void loadAll()
    {
        backend.on("POST", home, homeReply(1));
        backend.on("POST", project, projectReply("P"));
        backend.on("POST", areas, areasReply(1));
        backend.on("POST", area, projectReply("A"));
        runTask(boards.homeBoard(user()));
        runTask(boards.projectBoard(projectX, user()));
        runTask(boards.themeAreas(user()));
        runTask(boards.areaBoard(u"area-1"_s, user()));
        // Later counts start from zero, but the replies stay registered and answer reloads until a
        // test scripts others for the same path.
        backend.clearRequests();
    }
    // True when all four caches are empty. A false result therefore proves only that something is
    // left, not that each cache survived.
    bool cachesEmpty() const
    {
        return !boards.homeCache && boards.projectCache.isEmpty() && !boards.areasCache && boards.areaBoardCache.isEmpty();
    }
};

TEST_F(BoardLoadingTest, BoardsAreServedFromTheCacheForSixtySecondsAndForcedLoadsReplaceThem)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("POST", home, homeReply(1));
    EXPECT_EQ(runTask(boards.homeBoard(user())).totals.noteCount, 1);
    EXPECT_EQ(lastBody(home), Json::parse(R"({"p_user_id":"2B5A1C9E-0000-4000-8000-0000000000CD"})"));

    // The reply with 2 is ready but has to stay unused at first: 10 s after the load the cached 1
    // is still served.
    backend.on("POST", home, homeReply(2));
    clock.advance(10s);
    EXPECT_EQ(runTask(boards.homeBoard(user())).totals.noteCount, 1);
    EXPECT_EQ(sent(home), 1);

    // Stale exactly at the expiry.
    clock.advance(50s);
    // 10 s and 50 s add up to an age of 60 s, so an entry is fresh only while its age is below the
    // limit.
    EXPECT_EQ(runTask(boards.homeBoard(user())).totals.noteCount, 2);
    EXPECT_EQ(sent(home), 2);

    backend.on("POST", home, homeReply(3));
    EXPECT_EQ(runTask(boards.homeBoard(user(), true)).totals.noteCount, 3);
    EXPECT_EQ(sent(home), 3);
    EXPECT_EQ(runTask(boards.homeBoard(user())).totals.noteCount, 3);

    // A failed forced refresh keeps serving the board it had.
    backend.on("POST", home, ScriptedReply::nginxUnavailable());
    EXPECT_ANY_THROW(runTask(boards.homeBoard(user(), true)));
    EXPECT_EQ(runTask(boards.homeBoard(user())).totals.noteCount, 3);
    // The four requests are the first load, the one after expiry, the forced one and the failed
    // forced one. The unforced reads in between add none.
    EXPECT_EQ(sent(home), 4);

    backend.on("POST", areas, areasReply(7));
    EXPECT_EQ(runTask(boards.themeAreas(user())).themeCount, 7);
    EXPECT_EQ(runTask(boards.themeAreas(user())).themeCount, 7);
    EXPECT_EQ(sent(areas), 1);
    EXPECT_EQ(lastBody(areas), Json::parse(R"({"p_user_id":"2B5A1C9E-0000-4000-8000-0000000000CD"})"));
}

TEST_F(BoardLoadingTest, ACachedBoardKeepsItsListsAcrossServes)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("POST", home, ScriptedReply::json(200, Json::parse(R"({
        "projects": [{"id": "P1", "name": "Roof", "entryCount": 1, "openTaskCount": 0, "overdueTaskCount": 0, "themes": []}],
        "unfiled": {"entryCount": 0, "openTaskCount": 0, "overdueTaskCount": 0, "themes": []},
        "totals": {"noteCount": 1, "openTaskCount": 0, "overdueTaskCount": 0}})")));
    backend.on("POST", areas, ScriptedReply::json(200, Json::parse(R"({
        "areas": [{"id": "A1", "name": "Home", "isUserEdited": false, "entryCount": 4, "openTaskCount": 1,
                   "overdueTaskCount": 0, "projectCount": 1, "lastActivity": "2025-03-04", "members": []}],
        "ungroupedThemeCount": 0, "themeCount": 1})")));
    // The first round fills the caches and the next two read from them. If serving a board moved
    // its lists out of the cache, the first round would still pass and a later one would find size
    // 0.
    for (int serve = 0; serve < 3; ++serve) {
        EXPECT_EQ(runTask(boards.homeBoard(user())).projects.size(), 1) << "serve " << serve;
        EXPECT_EQ(runTask(boards.themeAreas(user())).areas.size(), 1) << "serve " << serve;
    }
    EXPECT_EQ(sent(home), 1);
    EXPECT_EQ(sent(areas), 1);
}

TEST_F(BoardLoadingTest, ProjectAndAreaBoardsAreKeptPerKeyAndTheirParametersAreExact)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("POST", project, projectReply("Unfiled notes"));
    const ProjectBoard unfiled = runTask(boards.projectBoard(std::nullopt, user()));
    EXPECT_EQ(unfiled.project.name, u"Unfiled notes"_s);
    // Without a project the p_project_id key is left out altogether, not sent as null. The cache
    // still needs a key for this board and uses "unfiled".
    EXPECT_EQ(lastBody(project), Json::parse(R"({"p_user_id":"2B5A1C9E-0000-4000-8000-0000000000CD"})"));
    EXPECT_TRUE(boards.projectCache.contains(u"unfiled"_s));

    backend.on("POST", project, projectReply("X"));
    EXPECT_EQ(runTask(boards.projectBoard(projectX, user())).project.name, u"X"_s);
    EXPECT_EQ(lastBody(project),
              Json::parse(R"({"p_project_id":"3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30","p_user_id":"2B5A1C9E-0000-4000-8000-0000000000CD"})"));
    EXPECT_EQ(runTask(boards.projectBoard(std::nullopt, user())).project.name, u"Unfiled notes"_s);
    // One request for the unfiled board and one for projectX; the repeated unfiled load came from
    // its own entry, which projectX did not overwrite.
    EXPECT_EQ(sent(project), 2);

    backend.on("POST", area, projectReply("Area one"));
    runTask(boards.areaBoard(u"area-1"_s, user()));
    EXPECT_EQ(lastBody(area), Json::parse(R"({"p_area_id":"area-1","p_user_id":"2B5A1C9E-0000-4000-8000-0000000000CD"})"));
    clock.advance(30s);
    backend.on("POST", area, projectReply("Area two"));
    runTask(boards.areaBoard(u"area-2"_s, user()));
    clock.advance(30s);
    // area-1 expired now, area-2 has 30 s left.
    EXPECT_EQ(runTask(boards.areaBoard(u"area-2"_s, user())).project.name, u"Area two"_s);
    EXPECT_EQ(sent(area), 2);
    backend.on("POST", area, projectReply("Area one again"));
    EXPECT_EQ(runTask(boards.areaBoard(u"area-1"_s, user())).project.name, u"Area one again"_s);
    EXPECT_EQ(sent(area), 3);
}

TEST_F(BoardLoadingTest, AnUnreadableBoardFailsTheLoadAndStoresNothing)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    // The reply has status 200 and differs from a readable one only in its date, so the load fails
    // in decoding. Storing has to come after decoding for the cache to stay empty.
    backend.on("POST", project, projectReply("X", "04/03/2025"));
    try {
        runTask(boards.projectBoard(projectX, user()));
        ADD_FAILURE() << "the board was read";
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.description(), u"Unrecognised date format: 04/03/2025"_s);
    }
    EXPECT_TRUE(boards.projectCache.isEmpty());
}

TEST_F(BoardLoadingTest, ABoardAnsweredAfterItsServiceWentIsStillHandedToItsCaller)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    // Each is decoded on a worker after its reply: the service may be gone by either's end.
    struct Case
    {
        const char *name;
        QByteArray path;
        ScriptedReply reply;
        // Reduces each kind of board to a text, so that loads with different result types fit in
        // one table.
        std::function<QCoro::Task<QString>(BoardService &, QUuid)> load;
    };
    const std::vector<Case> cases{
        {"project board", project, projectReply("Late"),
         [](BoardService &b, QUuid u) -> QCoro::Task<QString> { co_return (co_await b.projectBoard(projectX, u)).project.name; }},
        {"home board", home, homeReply(7),
         [](BoardService &b, QUuid u) -> QCoro::Task<QString> {
             co_return QString::number((co_await b.homeBoard(u)).totals.noteCount);
         }},
        {"areas", areas, areasReply(5),
         [](BoardService &b, QUuid u) -> QCoro::Task<QString> { co_return QString::number((co_await b.themeAreas(u)).themeCount); }},
    };
    const QStringList expected{u"Late"_s, u"7"_s, u"5"_s};
    for (qsizetype i = 0; i < qsizetype(cases.size()); ++i) {
        const Case &c = cases.at(size_t(i));
        SCOPED_TRACE(c.name);
        ScriptedReply held = c.reply;
        held.hold = true;
        backend.on("POST", c.path, held);
        auto page = std::make_unique<BoardService>(service);
        std::optional<QString> answered;
        auto outcome = std::make_shared<TaskOutcome>();
        // The coroutine reaches page, answered and c through this lambda's reference captures, so
        // the lambda and those variables must outlive the task. They do, as the loop body waits
        // for the outcome before it ends.
        const auto load = [&]() -> QCoro::Task<> { answered = co_await c.load(*page, user()); };
        QCoro::Task<> loading = trackOutcome(load(), outcome);
        // Once the backend holds the reply, the request is known to be out. Resetting the service
        // before that would not test a load in flight.
        ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 1; }, 10000));
        // From here the load resumes without its service, so whatever runs after the reply may not
        // touch the service's members unguarded.
        page.reset();
        backend.releaseHeldReplies();
        ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 10000));
        ASSERT_FALSE(outcome->error);
        EXPECT_EQ(answered, expected.at(i));
    }
}

TEST_F(BoardLoadingTest, InvalidatingAProjectKeepsTheOtherProjectsBoards)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    loadAll();
    // From here the path answers "Y", so both projectY and the unfiled board are stored under that
    // name, next to the "P" that loadAll() stored for projectX.
    backend.on("POST", project, projectReply("Y"));
    runTask(boards.projectBoard(projectY, user()));
    runTask(boards.projectBoard(std::nullopt, user()));
    backend.clearRequests();

    boards.invalidateProject(projectX);
    EXPECT_FALSE(boards.homeCache);
    EXPECT_FALSE(boards.areasCache);
    EXPECT_TRUE(boards.areaBoardCache.isEmpty());
    // projectY is still answered from its entry with no request, while projectX, whose entry was
    // dropped, costs one. The order matters, as the count of 0 has to be read before projectX
    // loads.
    EXPECT_EQ(runTask(boards.projectBoard(projectY, user())).project.name, u"Y"_s);
    EXPECT_EQ(sent(project), 0);
    runTask(boards.projectBoard(projectX, user()));
    EXPECT_EQ(sent(project), 1);

    // No project means the "unfiled" entry here, not all projects: projectY's board stays.
    boards.invalidateProject(std::nullopt);
    EXPECT_FALSE(boards.projectCache.contains(u"unfiled"_s));
    EXPECT_TRUE(boards.projectCache.contains(BoardService::projectCacheKey(projectY)));
}

TEST_F(BoardLoadingTest, RenamesSendTheirParametersAndReadDuplicateOnlyFromThatWord)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    const QByteArray themeRename = "/rest/v1/rpc/rename_project_theme";
    const struct
    {
        Json answer;
        BoardService::ThemeRenameResult result;
    } cases[] = {
        {"duplicate", BoardService::ThemeRenameResult::duplicate},
        {"ok", BoardService::ThemeRenameResult::ok},
        {"", BoardService::ThemeRenameResult::ok},
    };
    for (const auto &c : cases) {
        // The previous round emptied the caches. Without refilling them, the check below would
        // pass in later rounds whatever the rename did.
        loadAll();
        backend.on("POST", themeRename, ScriptedReply::json(200, c.answer));
        EXPECT_EQ(runTask(boards.renameProjectTheme(u"t-1"_s, u"Quotes"_s, std::nullopt)), c.result) << c.answer.dump();
        // Emptied whatever the answer said.
        EXPECT_TRUE(cachesEmpty()) << c.answer.dump();
    }
    // The std::nullopt passed as third argument adds no key to the body. The area rename below
    // passes a text there and sends it as p_emoji.
    EXPECT_EQ(lastBody(themeRename), Json::parse(R"({"p_theme_id":"t-1","p_name":"Quotes"})"));

    const QByteArray areaRename = "/rest/v1/rpc/rename_theme_area";
    backend.on("POST", areaRename, ScriptedReply::json(200, "ok"));
    runTask(boards.renameThemeArea(u"a-1"_s, u"Home"_s, u"🏠"_s));
    EXPECT_EQ(lastBody(areaRename), Json::parse(R"({"p_area_id":"a-1","p_name":"Home","p_emoji":"🏠"})"));

    // An answer that is not text is a failure and leaves the caches.
    loadAll();
    // The request itself succeeds with 200, and reading the number as text is what fails. The
    // caches must therefore be emptied only after the answer has been read.
    backend.on("POST", themeRename, ScriptedReply::json(200, 3));
    EXPECT_ANY_THROW(runTask(boards.renameProjectTheme(u"t-1"_s, u"Quotes"_s, std::nullopt)));
    EXPECT_FALSE(cachesEmpty());
}

TEST_F(BoardLoadingTest, MergeAndDeleteReturnTheBackendsCountAndEmptyTheCachesOnlyOnSuccess)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    const QByteArray merge = "/rest/v1/rpc/merge_project_themes";
    const QByteArray remove = "/rest/v1/rpc/delete_project_theme";
    loadAll();
    backend.on("POST", remove, ScriptedReply::nginxUnavailable());
    EXPECT_ANY_THROW(runTask(boards.deleteProjectTheme(u"t-1"_s)));
    EXPECT_FALSE(cachesEmpty());
    // A non-empty cache somewhere is a weak check, so this load shows that projectX's board in
    // particular outlived the failed delete.
    runTask(boards.projectBoard(projectX, user()));
    EXPECT_EQ(sent(project), 0);

    backend.on("POST", remove, ScriptedReply::json(200, 4));
    EXPECT_EQ(runTask(boards.deleteProjectTheme(u"t-1"_s)), 4);
    EXPECT_EQ(lastBody(remove), Json::parse(R"({"p_theme_id":"t-1"})"));
    EXPECT_TRUE(cachesEmpty());

    loadAll();
    backend.on("POST", merge, ScriptedReply::json(200, 2));
    EXPECT_EQ(runTask(boards.mergeProjectThemes(u"t-1"_s, u"t-2"_s)), 2);
    EXPECT_EQ(lastBody(merge), Json::parse(R"({"p_source_theme_id":"t-1","p_target_theme_id":"t-2"})"));
    // The merge dropped the home board, so this load goes out again. The reply that loadAll()
    // scripted still answers it.
    runTask(boards.homeBoard(user()));
    EXPECT_EQ(sent(home), 1);
}

TEST_F(BoardLoadingTest, RegenerationSendsItsBodyAndReadsTheCreatedCountOrZero)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    const QByteArray themes = "/functions/v1/generate-project-themes";
    const QByteArray areaFunction = "/functions/v1/generate-theme-areas";

    loadAll();
    // A reply without themes_created is a success with a count of 0, so it empties the caches like
    // any other. With no project the body is an empty object.
    backend.on("POST", themes, ScriptedReply::json(200, Json{{"skipped", "too few"}}));
    EXPECT_EQ(runTask(boards.generateProjectThemes(std::nullopt)), 0);
    EXPECT_EQ(lastBody(themes), Json::object());
    EXPECT_TRUE(cachesEmpty());

    backend.on("POST", themes, ScriptedReply::json(200, Json{{"themes_created", 3}}));
    EXPECT_EQ(runTask(boards.generateProjectThemes(projectX)), 3);
    EXPECT_EQ(lastBody(themes), Json::parse(R"({"project_id":"3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30"})"));

    loadAll();
    // The failure leaves the caches filled, so the successful run below can show that it empties
    // them without another loadAll().
    backend.on("POST", areaFunction, ScriptedReply::nginxUnavailable());
    EXPECT_ANY_THROW(runTask(boards.generateThemeAreas()));
    EXPECT_FALSE(cachesEmpty());
    backend.on("POST", areaFunction, ScriptedReply::json(200, Json{{"areas_created", 2}, {"skipped", nullptr}}));
    EXPECT_EQ(runTask(boards.generateThemeAreas()), 2);
    EXPECT_EQ(lastBody(areaFunction), Json::parse(R"({"refresh":true})"));
    EXPECT_TRUE(cachesEmpty());
}

TEST_F(BoardLoadingTest, ALoadInFlightDuringAnEditStillStoresItsBoard)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    // Holding the reply lets the delete start, finish and empty the caches while the home load is
    // still waiting.
    ScriptedReply held = homeReply(5);
    held.hold = true;
    backend.on("POST", home, held);
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> loading = trackOutcome(boards.homeBoard(user()), outcome);
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 1; }, 10000));

    backend.on("POST", "/rest/v1/rpc/delete_project_theme", ScriptedReply::json(200, 1));
    runTask(boards.deleteProjectTheme(u"t-1"_s));
    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 10000));
    ASSERT_FALSE(outcome->error);

    // The request count stays at 1, the held load itself, so this 5 came from the cache. Emptying
    // the caches does not stop a load already under way from filling its entry afterwards.
    EXPECT_EQ(runTask(boards.homeBoard(user())).totals.noteCount, 5);
    EXPECT_EQ(sent(home), 1);
}

TEST_F(BoardLoadingTest, AnotherUserOrNoneEmptiesTheCachesAndALoadForThePreviousOneIsNotKept)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    loadAll();
    service.publishSignedIn(BackendUser::fromJson(Json{{"id", "9c000000-0000-4000-8000-000000000002"},
                                                       {"email", "grace@example.com"},
                                                       {"created_at", "2026-01-01T00:00:00Z"}}));
    EXPECT_TRUE(cachesEmpty());
    // user() now gives the new user's id. The request count of 1 shows that the first user's home
    // board is not served to them.
    runTask(boards.homeBoard(user()));
    EXPECT_EQ(sent(home), 1);

    // The previous user's board arrives after the switch: handed to its caller, not cached.
    ScriptedReply held = homeReply(8);
    held.hold = true;
    backend.on("POST", home, held);
    const QUuid previous = user();
    auto outcome = std::make_shared<TaskOutcome>();
    // The load is forced because the home board was cached just above. Unforced, it would be
    // answered at once, no reply would be held and the wait below would time out.
    QCoro::Task<> loading = trackOutcome(boards.homeBoard(previous, true), outcome);
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 1; }, 10000));
    service.publishSignedOut();
    EXPECT_TRUE(cachesEmpty());
    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 10000));
    // The check before the release shows that signing out empties the caches; this one shows that
    // the late reply does not fill them again.
    EXPECT_TRUE(cachesEmpty());
}

TEST(BoardServiceWithoutGatewayLoadsTest, LoadsAndEditsThrow)
{
    // Built without a gateway service. Both a load and a regeneration report that by throwing when
    // their task runs, not by returning an empty board or a count of 0.
    BoardService boards;
    EXPECT_ANY_THROW(runTask(boards.homeBoard(QUuid::createUuid())));
    EXPECT_ANY_THROW(runTask(boards.generateThemeAreas()));
}

} // namespace board_service
} // namespace quorvel::test
