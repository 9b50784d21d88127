/*
 * Gives the board tests their scripted JSON replies and a fixture that ties a backend double to a
 * board service and a view model. SetUp registers the routes, and a handler reads its reply member
 * when a request comes in, so a test changes what the next load gets by assigning that member.
 * Loads run through the event loop: a test starts one and then waits for the model to settle.
 */
#pragma once

#include "PlanningGatewayFixture.h"

#include "BoardViewModel.h"

#include "boards/BoardService.h"
#include "EventWait.h"

#include <QtTest/QTest>

#include <functional>

namespace quorvel::test {
namespace board_fixtures {

using Json = nlohmann::ordered_json;

inline const char *const roofId = "3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30";
inline const char *const gardenId = "A0000000-0000-4000-8000-00000000000B";
inline const char *const noteA = "0000000a-0000-4000-8000-000000000001";
inline const char *const noteB = "0000000b-0000-4000-8000-000000000002";
inline const char *const noteC = "0000000c-0000-4000-8000-000000000003";

// When color is null the key is left out of the row, so the reply lacks it rather than holding a
// null.
inline Json homeProject(const char *id, const char *name, int open, int overdue, const char *color = nullptr)
{
    Json row{{"id", id}, {"name", name}, {"entryCount", 3}, {"openTaskCount", open}, {"overdueTaskCount", overdue},
             {"themes", Json::array()}};
    if (color)
        row["color"] = color;
    return row;
}

// Roof (1 overdue) comes before Garden; the unfiled notes (2 overdue) come first of all when there are any.
inline Json homeJson(int unfiledNotes, int noteTotal = 9)
{
    // Garden stands first although Roof has the overdue task, so the order shown must come from
    // sorting. Json::array is spelled out because a brace list made of string-led pairs would turn
    // into an object.
    return Json{{"projects", Json::array({homeProject(gardenId, "Garden", 1, 0), homeProject(roofId, "Roof", 0, 1, "#50C878")})},
                {"unfiled", {{"entryCount", unfiledNotes}, {"openTaskCount", 0}, {"overdueTaskCount", 2}, {"themes", Json::array()}}},
                {"totals", {{"noteCount", noteTotal}, {"openTaskCount", 1}, {"overdueTaskCount", 3}}}};
}

inline Json areasJson(int themeCount)
{
    // One area over three projects. ungroupedThemeCount is fixed at 1, so a themeCount of 7 reads
    // as 1 of 7.
    Json area{{"id", "area-home"}, {"name", "Home life"}, {"isUserEdited", false}, {"entryCount", 1}, {"openTaskCount", 0},
              {"overdueTaskCount", 0}, {"projectCount", 3}, {"members", Json::array()}};
    return Json{{"areas", Json::array({area})}, {"ungroupedThemeCount", 1}, {"themeCount", themeCount}};
}

inline Json entryJson(const char *id, const char *title)
{
    return Json{{"id", id}, {"title", title}, {"snippet", ""}, {"openTaskCount", 0}};
}

inline Json linkJson(const char *source, const char *target, double cosine)
{
    return Json{{"sourceId", source}, {"targetId", target}, {"cosine", cosine}};
}

// Entries A, B, C (and a second A that loses to the first); links tell the pairs apart by cosine.
inline Json boardJson(const char *name, Json links = Json::array())
{
    // The list has four entries but three ids, so a plain count of entries gives 4.
    return Json{{"project", {{"name", name}}},
                {"themes", Json::array()},
                {"entries", Json::array({entryJson(noteA, "A"), entryJson(noteB, "B"), entryJson(noteC, "C"),
                                         entryJson(noteA, "A again")})},
                {"tasks", Json::array()},
                {"links", links}};
}

class BoardModelTest : public PlanningGatewayTest
{
protected:
    static inline const QByteArray home = "/rest/v1/rpc/fetch_home_board";
    static inline const QByteArray areas = "/rest/v1/rpc/fetch_theme_areas";
    static inline const QByteArray project = "/rest/v1/rpc/fetch_project_board";
    static inline const QByteArray area = "/rest/v1/rpc/fetch_area_board";
    static inline const QByteArray themesFunction = "/functions/v1/generate-project-themes";
    static inline const QByteArray areasFunction = "/functions/v1/generate-theme-areas";

    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test goes on without a user
        // and routes.
        if (!signIn())
            GTEST_SKIP() << "the service does not publish a signed-in user in this build";
        // Each route answers with what the test holds at the time of the request.
        backend.on("POST", home, [this](const RecordedRequest &) { return homeReply; });
        backend.on("POST", areas, [this](const RecordedRequest &) { return areasReply; });
        // projectHandler, when set, answers in place of projectReply, for a test whose answer
        // depends on the request.
        backend.on("POST", project, [this](const RecordedRequest &request) {
            return projectHandler ? projectHandler(request) : projectReply;
        });
        backend.on("POST", area, [this](const RecordedRequest &) { return areaReply; });
    }

    static bool waitUntil(const std::function<bool()> &done) { return test::waitUntil(done, 10000); }
    qsizetype sent(const QByteArray &path) const { return backend.requestsTo("POST", path).size(); }
    // The board paths in the order they were asked for.
    QList<QByteArray> boardPaths() const
    {
        QList<QByteArray> paths;
        for (const RecordedRequest &request : backend.requests())
            if (request.path == home || request.path == project || request.path == areas)
                paths.append(request.path);
        return paths;
    }
    // Selects a scope and waits for its board.
    void openBoard(const BoardScope &scope)
    {
        // The wait would also end on a board that was already open, so it relies on the new load
        // being marked as running before setSelection returns.
        model.setSelection(scope);
        ASSERT_TRUE(waitUntil([&] { return !model.isLoadingBoard() && model.board(); }));
    }

    ScriptedReply homeReply = ScriptedReply::json(200, homeJson(2));
    ScriptedReply areasReply = ScriptedReply::json(200, areasJson(7));
    ScriptedReply projectReply = ScriptedReply::json(200, boardJson("Board"));
    ScriptedReply areaReply = ScriptedReply::json(200, boardJson("Area board"));
    std::function<ScriptedReply(const RecordedRequest &)> projectHandler;
    BoardService boards{service};
    // Declared after boards because it is built with it; on the way out the model goes first.
    BoardViewModel model{service, boards};
};

} // namespace board_fixtures
} // namespace quorvel::test
