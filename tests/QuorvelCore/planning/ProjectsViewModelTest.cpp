/*
 * Runs ProjectsViewModel on top of the service and a scripted backend, and checks the list it
 * shows, its error message, its log lines and the requests it sends. Replies can be held back,
 * which lets a test sign out, delete or load again between a request and its answer; the model
 * must then ignore or correct what arrives late. Failed loads, creates, saves and deletes appear
 * in errorMessage as well as in the log, while a failed suggestion is logged alone. Tests load the
 * list first when they need rows, then replace the scripted reply for the step they are about.
 */
#include "PlanningGatewayFixture.h"

#include "LogCapture.h"

#include "planning/ProjectsViewModel.h"
#include "support/UuidText.h"
#include "EventWait.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Lower case, as the backend sends ids; the requests the model sends carry them in upper case.
const char *const shedId = "3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30";
const char *const novelId = "a1b2c3d4-0000-4000-8000-00000000beef";

// Two rows as PostgREST sends them: microsecond "+00:00" times, one with a short offset.
Json projectRows()
{
    // The rows are already sorted by updated_at, newest first, as the load asks for them. Index 0
    // is the shed and index 1 the novel, and later tests rely on that.
    return Json::parse(R"([
      {"id":"3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30","user_id":"2b5a1c9e-0000-4000-8000-0000000000cd",
       "name":"Garden shed","description":null,"goal":"Finish the roof","deadline":null,"keywords":["wood","roof"],
       "color":"#50C878","emoji":"🏡","is_hidden":false,
       "created_at":"2026-02-01T08:12:45.123456+00:00","updated_at":"2026-04-18 19:03:07.9+00"},
      {"id":"a1b2c3d4-0000-4000-8000-00000000beef","user_id":"2b5a1c9e-0000-4000-8000-0000000000cd",
       "name":"Novel","description":"Chapters and notes","goal":null,"deadline":"2026-09-30","keywords":[],
       "color":"#9B59B6","emoji":"📚","is_hidden":false,
       "created_at":"2025-11-03T21:40:02.004512+00:00","updated_at":"2026-03-02T10:00:00.000001+00:00"}
    ])");
}

class ProjectsViewModelTest : public PlanningGatewayTest
{
protected:
    // The fixture's members are built before this one and destroyed after it, so the model can
    // hold on to them. Passing uuids makes the id of a newly created project predictable.
    ProjectsViewModel model{service, nullptr, &uuids};
};

// The row the backend answers for an insert or update: one object, its own times.
Json storedRow(const char *id, const char *name)
{
    // The remaining columns, such as goal and keywords, are those of the shed. The extra half
    // second in both times tells the backend's copy from the whole seconds the model sends.
    Json row = projectRows()[0];
    row["id"] = id;
    row["name"] = name;
    row["created_at"] = "2026-01-05T09:00:00.5+00:00";
    row["updated_at"] = "2026-01-05T09:00:00.5+00:00";
    return row;
}

// With this Accept header PostgREST answers a bare object instead of a list, and an error if there
// isn't exactly one row.
const char *const singleObjectAccept = "application/vnd.pgrst.object+json";

// PostgREST's answer when a single object was asked for and no row (or several) matched.
ScriptedReply notExactlyOneRow()
{
    return ScriptedReply::json(406, Json::parse(R"({"code":"PGRST116","details":"The result contains 0 rows","hint":null,"message":"JSON object requested, multiple (or no) rows returned"})"));
}

TEST_F(ProjectsViewModelTest, SignedOutLoadsAnEmptyListWithoutARequest)
{
    // The spy has to be attached before the load starts, or it would miss the first change.
    QSignalSpy loading(&model, &ProjectsViewModel::isLoadingChanged);
    runTask(model.load());
    EXPECT_TRUE(model.projects().isEmpty());
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_FALSE(model.isLoading());
    // Loading goes on and off again even when nothing is sent, so a view bound to it doesn't get
    // stuck.
    EXPECT_EQ(loading.size(), 2);
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(ProjectsViewModelTest, LoadsTheRowsInTheBackendsOrderAndIsLoadingOnlyMeanwhile)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    ScriptedReply held = ScriptedReply::json(200, projectRows());
    // The reply is kept back until it is released, which gives the test a moment at which the load
    // is certainly still running.
    held.hold = true;
    backend.on("GET", "/rest/v1/projects", held);

    QCoro::Task<> load = model.load();
    // Waiting processes events until the request has reached the backend; checking straight after
    // the call could come too early.
    ASSERT_TRUE(test::waitUntil([&] { return backend.requests().size() == 1; }, 5000));
    EXPECT_TRUE(model.isLoading());
    backend.releaseHeldReplies();
    runTask(std::move(load));

    EXPECT_FALSE(model.isLoading());
    ASSERT_EQ(model.count(), 2);
    EXPECT_EQ(model.projects()[0].name, u"Garden shed"_s);
    EXPECT_EQ(model.projects()[0].updatedAt, QDateTime(QDate(2026, 4, 18), QTime(19, 3, 7, 900), Qt::UTC));
    EXPECT_EQ(model.projects()[1].name, u"Novel"_s);
    // The id as second sort key keeps rows with equal times in a fixed order. Otherwise a row
    // could be repeated or lost between two pages of 1000.
    EXPECT_EQ(query(onlyRequest()), u"select=*&order=updated_at.desc,id.asc&offset=0&limit=1000"_s);
    EXPECT_EQ(model.project(QUuid::fromString(QLatin1String(novelId)))->description, u"Chapters and notes"_s);
    // No id and an id that isn't in the list give the same answer, so callers need no check
    // beforehand.
    EXPECT_EQ(model.project(std::nullopt), std::nullopt);
    EXPECT_EQ(model.project(QUuid::fromString(u"00000000-0000-4000-8000-000000000001"_s)), std::nullopt);
}

TEST_F(ProjectsViewModelTest, AFailedLoadKeepsTheListAndShowsTheErrorsOwnWords)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, projectRows()));
    runTask(model.load());
    ASSERT_EQ(model.count(), 2);

    backend.on("GET", "/rest/v1/projects", ScriptedReply::nginxUnavailable());
    // Created after the first load, so the count of one below belongs to the failed load.
    LogCapture log;
    runTask(model.load());

    EXPECT_EQ(model.count(), 2);
    EXPECT_FALSE(model.isLoading());
    ASSERT_TRUE(model.errorMessage());
    // A failed load shows the error's text without a lead-in, unlike create, save and delete,
    // which begin with "Couldn't".
    EXPECT_FALSE(model.errorMessage()->startsWith(u"Couldn't"_s));
    EXPECT_FALSE(model.errorMessage()->isEmpty());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(u"[ProjectsVM] fetch failed: "_s)) << log.lines()[0].toStdString();

    // The next load starts with the message cleared.
    backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, Json::array()));
    runTask(model.load());
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(model.count(), 0);
}

TEST_F(ProjectsViewModelTest, DeleteRemovesTheProjectOnlyAfterTheBackendConfirmed)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, projectRows()));
    runTask(model.load());
    const QUuid shed = QUuid::fromString(QLatin1String(shedId));

    // The backend refuses because journal entries still point to the project. The row must stay in
    // the list, as it still exists.
    backend.on("DELETE", "/rest/v1/projects",
               ScriptedReply::json(409, Json::parse(R"({"code":"23503","details":"Key is still referenced from table \"journal_entries\".","hint":null,"message":"update or delete on table \"projects\" violates foreign key constraint"})")));
    LogCapture log;
    EXPECT_FALSE(runTask(model.deleteProject(shed)));
    EXPECT_EQ(model.count(), 2);
    ASSERT_TRUE(model.errorMessage());
    EXPECT_TRUE(model.errorMessage()->startsWith(u"Couldn't delete the project: "_s)) << model.errorMessage()->toStdString();
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(u"[ProjectsVM] delete failed: "_s));

    backend.on("DELETE", "/rest/v1/projects", ScriptedReply::json(200, Json::array({projectRows()[0]})));
    EXPECT_TRUE(runTask(model.deleteProject(shed)));
    ASSERT_EQ(model.count(), 1);
    EXPECT_EQ(model.projects()[0].name, u"Novel"_s);
    const RecordedRequest sent = backend.requests().last();
    EXPECT_EQ(sent.method, "DELETE");
    // The filter uses the upper-case id, although the row was delivered with a lower-case one.
    EXPECT_EQ(query(sent), u"id=eq.3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30"_s);
    // A successful delete leaves an earlier message in place.
    EXPECT_TRUE(model.errorMessage());
}

TEST_F(ProjectsViewModelTest, AnotherAccountNeverSeesTheListOrALateReplyOfThePreviousOne)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    Json otherRows = Json::parse(R"([
      {"id":"c0ffee00-0000-4000-8000-0000000000b2","user_id":"7e1d0000-0000-4000-8000-0000000000b2",
       "name":"Берёзовая роща","description":null,"goal":null,"deadline":null,"keywords":[],
       "color":"#3498DB","emoji":"🌳","is_hidden":false,
       "created_at":"2026-05-01T08:00:00+00:00","updated_at":"2026-05-02T08:00:00+00:00"}])");
    const struct
    {
        const char *what;
        ScriptedReply lateReply;
    } cases[] = {
        {"the old account's rows", ScriptedReply::json(200, projectRows())},
        {"a 503 for the old account", ScriptedReply::nginxUnavailable()},
    };
    // One round per kind of late reply: old rows would put the wrong projects in the list, and an
    // old error would show a message to a user it doesn't concern.
    for (const auto &c : cases) {
        // The previous round ended signed out, so the first account has to be signed in again.
        ASSERT_TRUE(signIn());
        backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, projectRows()));
        runTask(model.load());
        ASSERT_EQ(model.count(), 2) << c.what;

        ScriptedReply late = c.lateReply;
        late.hold = true;
        backend.on("GET", "/rest/v1/projects", late);
        // Without this the wait below would be satisfied by the earlier load's request and not by
        // the stale one.
        backend.clearRequests();
        QCoro::Task<> stale = model.load();
        ASSERT_TRUE(test::waitUntil([&] { return backend.requests().size() == 1; }, 5000)) << c.what;

        // From here on the held reply belongs to an account that is gone. The list is emptied
        // right away and not at the next load, so the second user doesn't see it even for a
        // moment.
        service.publishSignedOut();
        EXPECT_EQ(model.count(), 0) << c.what << ": signing out empties the list at once";
        service.publishSignedIn(BackendUser::fromJson(
            Json{{"id", "7e1d0000-0000-4000-8000-0000000000b2"}, {"email", "lev@example.com"},
                 {"created_at", "2026-01-01T00:00:00Z"}}));
        // The request already held keeps its old answer; this reply is for the new account's load.
        backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, otherRows));
        runTask(model.load());
        ASSERT_EQ(model.count(), 1) << c.what;

        // The old answer is let through after the new list is in place, the order in which it
        // could do the most damage.
        backend.releaseHeldReplies();
        runTask(std::move(stale));
        ASSERT_EQ(model.count(), 1) << c.what;
        EXPECT_EQ(model.projects()[0].name, u"Берёзовая роща"_s) << c.what;
        EXPECT_EQ(model.errorMessage(), std::nullopt) << c.what;
        // The end of the stale load mustn't leave the loading flag on either.
        EXPECT_FALSE(model.isLoading()) << c.what;
        service.publishSignedOut();
    }
}

TEST_F(ProjectsViewModelTest, AProjectDeletedWhileALoadIsOnItsWayStaysDeleted)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    ScriptedReply held = ScriptedReply::json(200, projectRows());
    held.hold = true;
    backend.on("GET", "/rest/v1/projects", held);
    backend.on("DELETE", "/rest/v1/projects", ScriptedReply::json(200, Json::array({projectRows()[0]})));

    QCoro::Task<> load = model.load();
    ASSERT_TRUE(test::waitUntil([&] { return backend.requests().size() == 1; }, 5000));
    // The delete finishes while the load is held, and the held answer still contains the shed. The
    // model has to remember the deleted id, or the project would reappear.
    EXPECT_TRUE(runTask(model.deleteProject(QUuid::fromString(QLatin1String(shedId)))));
    backend.releaseHeldReplies();
    runTask(std::move(load));

    ASSERT_EQ(model.count(), 1);
    EXPECT_EQ(model.projects()[0].name, u"Novel"_s);

    // Once no load is running, a later load shows what the backend has again.
    backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, projectRows()));
    // That memory has to end with the running loads; if it lasted, a project that exists on the
    // backend again would stay hidden.
    runTask(model.load());
    EXPECT_EQ(model.count(), 2);
}

TEST_F(ProjectsViewModelTest, TheNewestLoadWinsWhenAnswersArriveInReverseOrder)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    // The handler holds a reference to this counter, which outlives the requests because the loads
    // finish inside the test.
    int reads = 0;
    backend.on("GET", "/rest/v1/projects", [&reads](const RecordedRequest &) {
        // The first load's answer predates the second project.
        if (++reads == 1)
            return ScriptedReply::heldUntilReleased(ScriptedReply::json(200, Json::array({projectRows()[0]})));
        return ScriptedReply::json(200, projectRows());
    });
    QCoro::Task<> older = model.load();
    // Waits for the held reply rather than for the request, so the first load has surely taken
    // answer number one before the second load starts.
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 1; }, 5000));
    runTask(model.load());
    EXPECT_EQ(model.count(), 2);
    // The older load is still waiting here. The flag follows the newest one, so a slow, outdated
    // request doesn't keep the view loading.
    EXPECT_FALSE(model.isLoading());
    backend.releaseHeldReply();
    runTask(std::move(older));
    EXPECT_EQ(model.count(), 2) << "the older answer is dropped";
}

TEST_F(ProjectsViewModelTest, CreateWhileSignedOutSendsNothing)
{
    // Unlike a signed-out load, which quietly shows an empty list, a create tells the user why
    // nothing was saved.
    EXPECT_EQ(runTask(model.create(u"Shed"_s, std::nullopt, {}, u"#50C878"_s, u"🏡"_s, false)), std::nullopt);
    EXPECT_EQ(model.errorMessage(), u"Not signed in"_s);
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(ProjectsViewModelTest, CreateInsertsOneRowAndPutsTheBackendsCopyInFront)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, projectRows()));
    runTask(model.load());
    // Drops the load's request, so that onlyRequest finds just the insert.
    backend.clearRequests();

    const char *const newId = "00000000-0000-4000-8000-000000000001";
    backend.on("POST", "/rest/v1/projects", ScriptedReply::json(201, storedRow(newId, "Balcony garden")));
    const std::optional<Project> created = runTask(
        model.create(u"Balcony garden"_s, u"Herbs"_s, {u"basil"_s}, u"#50C878"_s, u"🌿"_s, true));

    ASSERT_TRUE(created);
    ASSERT_EQ(model.count(), 3);
    // The new project goes to the front without another load, which matches the order by change
    // time.
    EXPECT_EQ(model.projects()[0].id, QUuid::fromString(QLatin1String(newId)));
    // The stored copy is the backend's: its times, not the ones sent.
    EXPECT_EQ(model.projects()[0].createdAt, QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0, 500), Qt::UTC));
    const RecordedRequest sent = onlyRequest();
    EXPECT_EQ(query(sent), u"select=*"_s);
    // The insert asks for one object and for the stored row to be sent back, because the model
    // lists that row and not its own draft.
    EXPECT_EQ(sent.header("Accept"), singleObjectAccept);
    EXPECT_TRUE(sent.header("Prefer").contains("return=representation")) << sent.header("Prefer").toStdString();
    const Json body = sent.json();
    // The id is made on this side and sent along, so it is known before the backend answers.
    EXPECT_EQ(body["id"], "00000000-0000-4000-8000-000000000001");
    EXPECT_EQ(body["user_id"], upperUser.toStdString());
    EXPECT_EQ(body["name"], "Balcony garden");
    EXPECT_EQ(body["description"], "Herbs");
    EXPECT_EQ(body["is_hidden"], true);
    // Fields without a value are left out of an insert; an update, by contrast, sends null for a
    // field the user has cleared.
    EXPECT_FALSE(body.contains("goal"));
    EXPECT_FALSE(body.contains("deadline"));
    // These are the test clock's times, sent in whole seconds. The stored copy above has the
    // backend's 09:00:00.5.
    EXPECT_EQ(body["created_at"], "2026-01-05T09:00:00Z");
    EXPECT_EQ(body["updated_at"], "2026-01-05T09:00:00Z");
}

TEST_F(ProjectsViewModelTest, CreateAndUpdateFailWhenTheBackendDoesNotAnswerExactlyOneRow)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, projectRows()));
    runTask(model.load());
    const Project shed = model.projects()[0];

    // The same three replies are used for the insert and the update. The two-row list is a success
    // by its status, so the model has to look at the content too.
    const struct
    {
        const char *what;
        ScriptedReply reply;
    } replies[] = {
        {"PGRST116", notExactlyOneRow()},
        {"a list where one object was asked for", ScriptedReply::json(200, projectRows())},
        {"a server error", ScriptedReply::nginxUnavailable()},
    };
    for (const auto &c : replies) {
        backend.on("POST", "/rest/v1/projects", c.reply);
        backend.on("PATCH", "/rest/v1/projects", c.reply);
        // Made afresh for each reply, so the two lines counted below are one for the create and
        // one for the save.
        LogCapture log;
        EXPECT_EQ(runTask(model.create(u"New"_s, std::nullopt, {}, u"#FF69B4"_s, u"📁"_s, false)), std::nullopt) << c.what;
        ASSERT_TRUE(model.errorMessage()) << c.what;
        EXPECT_TRUE(model.errorMessage()->startsWith(u"Couldn't create the project: "_s)) << c.what;

        EXPECT_FALSE(runTask(model.update(shed.id, ProjectChanges{.name = u"Renamed"_s}))) << c.what;
        // The later failure replaces the message of the create, as there is one message for the
        // whole model.
        EXPECT_TRUE(model.errorMessage()->startsWith(u"Couldn't save the project: "_s)) << c.what;
        EXPECT_EQ(model.count(), 2) << c.what;
        // The new name must not show up in the list before the backend has confirmed it.
        EXPECT_EQ(model.projects()[0].name, u"Garden shed"_s) << c.what;
        ASSERT_EQ(log.lines().size(), 2) << c.what;
        EXPECT_TRUE(log.lines()[0].startsWith(u"[ProjectsVM] create failed: "_s)) << c.what;
        EXPECT_TRUE(log.lines()[1].startsWith(u"[ProjectsVM] update failed: "_s)) << c.what;
    }
}

TEST_F(ProjectsViewModelTest, ACreateOrSaveThatWorksEndsTheErrorOfAnEarlierTryOnly)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, projectRows()));
    runTask(model.load());
    Project shed = model.projects()[0];

    backend.on("POST", "/rest/v1/projects", ScriptedReply::nginxUnavailable());
    EXPECT_EQ(runTask(model.create(u"New"_s, std::nullopt, {}, u"#FF69B4"_s, u"📁"_s, false)), std::nullopt);
    ASSERT_TRUE(model.errorMessage());
    backend.on("POST", "/rest/v1/projects", ScriptedReply::json(201, storedRow("00000000-0000-4000-8000-000000000002", "New")));
    ASSERT_TRUE(runTask(model.create(u"New"_s, std::nullopt, {}, u"#FF69B4"_s, u"📁"_s, false)));
    EXPECT_EQ(model.errorMessage(), std::nullopt) << "the create that worked ends its earlier failure";

    backend.on("PATCH", "/rest/v1/projects", ScriptedReply::nginxUnavailable());
    const ProjectChanges renamed{.name = u"Renamed"_s};
    EXPECT_FALSE(runTask(model.update(shed.id, renamed)));
    ASSERT_TRUE(model.errorMessage());
    // An update is answered with a list of one row, while the insert above gets a bare object.
    backend.on("PATCH", "/rest/v1/projects", ScriptedReply::json(200, Json::array({storedRow(shedId, "Renamed")})));
    EXPECT_TRUE(runTask(model.update(shed.id, renamed)));
    EXPECT_EQ(model.errorMessage(), std::nullopt) << "the save that worked ends its earlier failure";

    // A failed load still says so after a create that worked: the list may be old.
    backend.on("GET", "/rest/v1/projects", ScriptedReply::nginxUnavailable());
    runTask(model.load());
    // Kept as a copy, so the text can be compared after the create.
    const std::optional<QString> loadError = model.errorMessage();
    ASSERT_TRUE(loadError);
    backend.on("POST", "/rest/v1/projects", ScriptedReply::json(201, storedRow("00000000-0000-4000-8000-000000000003", "Third")));
    ASSERT_TRUE(runTask(model.create(u"Third"_s, std::nullopt, {}, u"#FF69B4"_s, u"📁"_s, false)));
    // A success clears just the message of its own kind of action. If it cleared this one, the
    // user would take an old list for a current one.
    EXPECT_EQ(model.errorMessage(), loadError);
}

TEST_F(ProjectsViewModelTest, UpdateSendsOnlyTheChangedColumnsWithNullForAClearedOne)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, projectRows()));
    runTask(model.load());
    backend.clearRequests();
    // Moves the clock from 09:00 to 11:00, so the updated_at sent below can't be mistaken for an
    // earlier time.
    clock.advance(std::chrono::hours(2));

    // The novel had a description; the user clears it and hides the project.
    Project edited = model.projects()[1];
    edited.description.reset();
    edited.isHidden = true;
    Json stored = storedRow(novelId, "Novel");
    stored["is_hidden"] = true;
    stored["description"] = nullptr;
    backend.on("PATCH", "/rest/v1/projects", ScriptedReply::json(200, Json::array({stored})));
    // The changes are worked out by comparing the listed project with the edited copy, so
    // untouched columns stay out of the request and can't overwrite edits made elsewhere.
    EXPECT_TRUE(runTask(model.update(edited.id, ProjectChanges::between(model.projects()[1], edited))));

    const RecordedRequest sent = onlyRequest();
    EXPECT_EQ(query(sent), u"id=eq.A1B2C3D4-0000-4000-8000-00000000BEEF&select=*"_s);
    // Compared as raw text, which fixes the order too. The cleared description has to be sent as
    // null, because a missing key would mean "unchanged"; updated_at is added by the model.
    EXPECT_EQ(sent.body, R"({"description":null,"is_hidden":true,"updated_at":"2026-01-05T11:00:00Z"})");

    // The list keeps its place and shows the row as stored.
    ASSERT_EQ(model.count(), 2);
    EXPECT_EQ(model.projects()[1].description, std::nullopt);
    EXPECT_TRUE(model.projects()[1].isHidden);

    // A project the list does not hold is saved without being added; an answer for another row is no save.
    const QUuid stranger = QUuid::fromString(u"00000000-0000-4000-8000-0000000000ff"_s);
    // The backend is still scripted to answer with the novel's row. Its id isn't the one asked
    // for, so this counts as a failed save.
    EXPECT_FALSE(runTask(model.update(stranger, ProjectChanges{.isHidden = true})));
    Json strangerRow = storedRow("00000000-0000-4000-8000-0000000000ff", "Stranger");
    backend.on("PATCH", "/rest/v1/projects", ScriptedReply::json(200, Json::array({strangerRow})));
    EXPECT_TRUE(runTask(model.update(stranger, ProjectChanges{.isHidden = true})));
    // The save of a project that isn't listed succeeds but doesn't add it, and the two listed rows
    // remain.
    EXPECT_EQ(model.count(), 2);
}

TEST_F(ProjectsViewModelTest, SuggestMetaAsksWithTheUpperCaseIdAndLowerCasesTheKeywords)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    const QUuid shed = QUuid::fromString(QLatin1String(shedId));
    backend.on("POST", "/functions/v1/suggest-project-meta",
               ScriptedReply::json(200, Json::parse(R"({"description":"Building a shed.","keywords":["Roof","CEDAR","wood"],"entry_count_used":7})")));
    const std::optional<ProjectMetaSuggestion> suggestion = runTask(model.suggestMeta(shed));
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->description, u"Building a shed."_s);
    // The keywords are put in lower case but keep the order of the reply.
    EXPECT_EQ(suggestion->keywords, (QStringList{u"roof"_s, u"cedar"_s, u"wood"_s}));
    EXPECT_EQ(suggestion->entryCountUsed, 7);
    EXPECT_EQ(onlyRequest().json(), Json::parse(R"({"project_id":"3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30"})"));

    // The first reply lacks the entry count, the second has a single text where a list is
    // expected. Either makes the whole suggestion unusable.
    const char *const badReplies[] = {
        R"({"description":"Building a shed.","keywords":["roof"]})",
        R"({"description":"Building a shed.","keywords":"roof","entry_count_used":2})",
    };
    for (const char *reply : badReplies) {
        backend.on("POST", "/functions/v1/suggest-project-meta", ScriptedReply::json(200, Json::parse(reply)));
        LogCapture log;
        EXPECT_EQ(runTask(model.suggestMeta(shed)), std::nullopt) << reply;
        // A suggestion is an extra, so its failure goes to the log, with the project's id, and
        // doesn't disturb the message shown to the user.
        EXPECT_EQ(model.errorMessage(), std::nullopt) << reply;
        ASSERT_EQ(log.lines().size(), 1) << reply;
        EXPECT_TRUE(log.lines()[0].startsWith(u"[ProjectsVM] suggestMeta failed for 3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30: "_s))
            << log.lines()[0].toStdString();
    }
}

TEST_F(ProjectsViewModelTest, AProjectCreatedForAnAccountThatSignedOutMeanwhileIsNotListed)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    ScriptedReply held = ScriptedReply::json(201, storedRow("00000000-0000-4000-8000-000000000001", "Late"));
    held.hold = true;
    backend.on("POST", "/rest/v1/projects", held);
    QCoro::Task<std::optional<Project>> creating = model.create(u"Late"_s, std::nullopt, {}, u"#FF69B4"_s, u"📁"_s, false);
    ASSERT_TRUE(test::waitUntil([&] { return backend.requests().size() == 1; }, 5000));
    // The insert has already reached the backend, so signing out can't undo it; just the handling
    // of the answer changes.
    service.publishSignedOut();
    backend.releaseHeldReplies();
    // The caller gets nothing even though the backend stored the row: the project belongs to the
    // account that left and must not appear in the list that follows.
    EXPECT_EQ(runTask(std::move(creating)), std::nullopt);
    EXPECT_EQ(model.count(), 0);
}

} // namespace
} // namespace quorvel::test
