/*
 * Covers the reading of filing suggestions from JSON and the BoardService calls that ask for
 * suggestions, assign an entry to a project or move it into a theme. The service tests script a
 * reply on the fixture's backend, run the task to its end, then compare the recorded request and
 * the state of the four board caches. Asking for suggestions must leave the caches filled, while a
 * successful assignment or move must empty them and a failed one must not.
 */
#include "PlanningGatewayFixture.h"

#include "boards/BoardService.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace unfiled_suggestions {

using Json = nlohmann::ordered_json;

// Builds a complete suggestion. Tests that need an incomplete one erase a key from the result, so
// every field the decoder requires has to be present here.
Json suggestionJson(const char *entryId, const char *projectName)
{
    return Json{{"entry_id", entryId},
                {"entry_title", "Standup notes"},
                {"project_id", "3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30"},
                {"project_name", projectName},
                {"confidence", 0.82},
                {"reason", "Mentions the roof"}};
}

TEST(UnfiledSuggestionRecordsTest, BatchesReadTheirDefaultsAndOneIncompleteSuggestionFailsTheWhole)
{
    // A missing key and an explicit null both read as zero or an empty list. The counts are taken
    // from their own keys and not from the array: the last case holds one suggestion but reports
    // an entryCount of 9.
    const struct
    {
        const char *json;
        qsizetype suggestions;
        qint64 entryCount;
        qint64 unmatchedCount;
    } cases[] = {
        {R"({})", 0, 0, 0},
        {R"({"suggestions":null,"entry_count":null,"unmatched_count":4})", 0, 0, 4},
        {R"({"suggestions":[{"entry_id":"e1","entry_title":"T","project_id":"p","project_name":"P","confidence":1,"reason":"r"}],"entry_count":9})",
         1, 9, 0},
    };
    for (const auto &c : cases) {
        const UnfiledSuggestionBatch batch = UnfiledSuggestionBatch::fromJson(Json::parse(c.json));
        EXPECT_EQ(batch.suggestions.size(), c.suggestions) << c.json;
        EXPECT_EQ(batch.entryCount, c.entryCount) << c.json;
        EXPECT_EQ(batch.unmatchedCount, c.unmatchedCount) << c.json;
    }

    // The first suggestion in the batch is complete and only the second lacks its reason, so the
    // throw shows that decoding gives up the whole batch and does not return the readable part.
    Json withoutReason = suggestionJson("e1", "Shed");
    withoutReason.erase("reason");
    const Json batch{{"suggestions", Json::array({suggestionJson("e0", "Shed"), withoutReason})}};
    EXPECT_THROW(UnfiledSuggestionBatch::fromJson(batch), JsonDecodingError);

    const UnfiledEntrySuggestion a = UnfiledEntrySuggestion::fromJson(suggestionJson("e1", "Shed"));
    UnfiledEntrySuggestion b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Changing the confidence alone must make two suggestions unequal, so the comparison has to
    // cover more than the ids.
    b.confidence = 0.5;
    EXPECT_NE(a, b);
}

// Adds a BoardService on top of the gateway fixture, together with helpers that fill and inspect
// its caches directly, without any backend traffic.
class BoardServiceFilingTest : public PlanningGatewayTest
{
protected:
    BoardService boards{service};

    // Puts an empty value into each cache. Presence is what counts here: an engaged optional or an
    // inserted key makes a cache non-empty even though its board holds nothing. One project key is
    // the id used by the filing test, but in capitals, so that entry must go even when the letter
    // case differs.
    void fillCaches()
    {
        boards.homeCache.emplace();
        boards.projectCache.insert(u"unfiled"_s, {});
        boards.projectCache.insert(u"3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30"_s, {});
        boards.areasCache.emplace();
        boards.areaBoardCache.insert(u"area"_s, {});
    }
    // True only when all four caches are empty. A false result means that at least one of them
    // still holds something.
    bool cachesEmpty() const
    {
        return !boards.homeCache && boards.projectCache.isEmpty() && !boards.areasCache && boards.areaBoardCache.isEmpty();
    }
};

TEST_F(BoardServiceFilingTest, SuggestionsAreAskedWithTheLimitAndLeaveTheCaches)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    fillCaches();
    backend.on("POST", "/functions/v1/suggest-entry-project",
               ScriptedReply::json(200, Json{{"suggestions", Json::array({suggestionJson("e1", "Shed")})},
                                             {"entry_count", 12}, {"unmatched_count", 3}}));
    const UnfiledSuggestionBatch batch = runTask(boards.suggestEntryProjects(60));
    ASSERT_EQ(batch.suggestions.size(), 1);
    EXPECT_EQ(batch.suggestions[0].project_name, u"Shed"_s);
    EXPECT_EQ(batch.unmatchedCount, 3);
    // The limit passed to the call is the whole request body.
    EXPECT_EQ(onlyRequest().json(), Json::parse(R"({"limit":60})"));
    EXPECT_FALSE(cachesEmpty());

    // A reply with status 200 still fails the call when its body is an array instead of the
    // expected object. The second reply covers a backend that cannot be reached.
    backend.on("POST", "/functions/v1/suggest-entry-project", ScriptedReply::json(200, Json::array()));
    EXPECT_ANY_THROW(runTask(boards.suggestEntryProjects(60)));
    backend.on("POST", "/functions/v1/suggest-entry-project", ScriptedReply::nginxUnavailable());
    EXPECT_ANY_THROW(runTask(boards.suggestEntryProjects(60)));
}

TEST_F(BoardServiceFilingTest, FilingWritesTheUsersChoiceAndDropsEveryBoardOnlyOnSuccess)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    fillCaches();
    backend.on("PATCH", "/rest/v1/journal_entries", ScriptedReply::nginxUnavailable());
    EXPECT_ANY_THROW(runTask(boards.assignEntryProject(u"7C1E0000-0000-4000-8000-0000000000AA"_s,
                                                       u"3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30"_s)));
    // The write failed, so the cached boards still match what the backend holds and must survive.
    EXPECT_FALSE(cachesEmpty());

    // Forgets the failed attempt, so that the request examined below is the one sent by the
    // successful call.
    backend.clearRequests();
    backend.on("PATCH", "/rest/v1/journal_entries", ScriptedReply::oneRowChanged());
    runTask(boards.assignEntryProject(u"7C1E0000-0000-4000-8000-0000000000AA"_s,
                                      u"3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30"_s));
    const RecordedRequest sent = onlyRequest();
    // The ids travel exactly as given.
    EXPECT_EQ(query(sent), u"id=eq.7C1E0000-0000-4000-8000-0000000000AA&select=id"_s);
    EXPECT_EQ(sent.json(), Json::parse(R"({"project_id":"3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30","project_assignment_source":"user_confirmed"})"));
    EXPECT_TRUE(cachesEmpty());
}

TEST_F(BoardServiceFilingTest, MovingIntoAFolderCallsTheProcedureAndDropsEveryBoardOnlyOnSuccess)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    const QByteArray procedure = "/rest/v1/rpc/move_entry_to_theme";
    fillCaches();
    backend.on("POST", procedure, ScriptedReply::nginxUnavailable());
    EXPECT_ANY_THROW(runTask(boards.moveEntryToTheme(u"7c1e0000-0000-4000-8000-0000000000aa"_s, u"f01d0000-0000-4000-8000-000000000001"_s)));
    EXPECT_FALSE(cachesEmpty());

    // An answer that is not the procedure's boolean is a failed call too.
    backend.on("POST", procedure, ScriptedReply::json(200, Json{{"moved", true}}));
    // This call passes no theme, yet it has to fail on the shape of the reply alone: an object
    // holding true is not the same as a bare true.
    EXPECT_ANY_THROW(runTask(boards.moveEntryToTheme(u"7c1e0000-0000-4000-8000-0000000000aa"_s, std::nullopt)));
    EXPECT_FALSE(cachesEmpty());

    backend.clearRequests();
    backend.on("POST", procedure, ScriptedReply::json(200, Json(true)));
    runTask(boards.moveEntryToTheme(u"7c1e0000-0000-4000-8000-0000000000aa"_s, u"f01d0000-0000-4000-8000-000000000001"_s));
    EXPECT_EQ(onlyRequest().json(),
              Json::parse(R"({"p_entry_id":"7c1e0000-0000-4000-8000-0000000000aa","p_theme_id":"f01d0000-0000-4000-8000-000000000001"})"));
    EXPECT_TRUE(cachesEmpty());

    // Out of every folder: only the note's id is sent.
    fillCaches();
    // The caches were emptied by the previous move and had to be refilled, or the last check would
    // prove nothing. The reply of true registered above still answers this call.
    backend.clearRequests();
    runTask(boards.moveEntryToTheme(u"7C1E0000-0000-4000-8000-0000000000AA"_s, std::nullopt));
    EXPECT_EQ(onlyRequest().json(), Json::parse(R"({"p_entry_id":"7C1E0000-0000-4000-8000-0000000000AA"})"));
    EXPECT_TRUE(cachesEmpty());
}

TEST(BoardServiceWithoutGatewayTest, KeepsCachesButRefusesBackendCalls)
{
    // A service built without a gateway can be constructed, but a call that needs the backend
    // throws.
    BoardService boards;
    EXPECT_ANY_THROW(runTask(boards.suggestEntryProjects(60)));
}

} // namespace unfiled_suggestions
} // namespace quorvel::test
