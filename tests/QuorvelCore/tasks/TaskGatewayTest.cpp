/*
 * Pins the exact HTTP requests the task gateway sends and how it turns replies into tasks,
 * contexts and people. Read tests script a GET reply, run one call and check both the query and
 * the decoded result; the task list reads need signIn() first, because signed out they answer
 * empty. Writes are table driven: each WriteCase holds a call and the request it must produce, and
 * one parameterised test runs them all against a fixed clock. The last tests cover failures, where
 * the database error has to reach the caller and stop a series of updates.
 */
#include "tasks/TaskGateway.h"

#include "SignedInGatewayFixture.h"

#include <QtCore/QUrl>

#include <functional>

namespace quorvel::test {
namespace {

// Given in upper case while most expected queries hold it in lower case, which shows that the
// gateway picks the text form itself.
const QUuid taskId = QUuid::fromString(u"6F1C2D3E-0000-4000-8000-0000000000C1");
const QUuid projectId = QUuid::fromString(u"BBBBBBBB-0000-4000-8000-0000000000F1");
const QByteArray tasksPath = "/rest/v1/journal_tasks";

// Builds a row without project_id or journal_entries, so a test adds just the parts it is about.
// The id is plain text, which lets a test pass one that is not a UUID.
nlohmann::ordered_json taskRow(const std::string &id, const std::string &owner)
{
    return {{"id", id},
            {"entry_id", "aaaaaaaa-0000-4000-8000-0000000000e1"},
            {"user_id", owner},
            {"title", "Call back"},
            {"priority", "high"},
            {"order", 0},
            {"is_completed", false},
            {"added_to_todo_list", true},
            {"created_at", "2026-03-01T10:00:00.123456+00:00"},
            {"scheduled_date", "2026-03-05"}};
}

class TaskGatewayTest : public SignedInGatewayTest
{
protected:
    TaskGatewayTest()
        : gateway(service)
    {
    }

    // Decodes the query so the expectations below can show commas, brackets and asterisks as they
    // are.
    static QString queryOf(const RecordedRequest &request) { return QUrl::fromPercentEncoding(request.rawQuery); }

    TaskGateway gateway;
};

// ---- reads ----------------------------------------------------------------------------------------

TEST_F(TaskGatewayTest, fetchTasksReadsOwnAndAssignedTasksWithTheirNotes)
{
    signIn();
    // A task owned by somebody else, with no project of its own. Its note carries the tag
    // _project_tasks and a project id, and the context must take the project from there.
    auto holderRow = taskRow("6f1c2d3e-0000-4000-8000-0000000000c2", "99999999-0000-4000-8000-000000000001");
    holderRow["project_id"] = nullptr;
    holderRow["journal_entries"] = {{"id", "aaaaaaaa-0000-4000-8000-0000000000e1"},
                                    {"title", "Projects"},
                                    {"tags", {"_project_tasks"}},
                                    {"project_id", "bbbbbbbb-0000-4000-8000-0000000000f1"}};
    auto ordinaryRow = taskRow("6f1c2d3e-0000-4000-8000-0000000000c1", lowerId.toStdString());
    ordinaryRow["journal_entries"] = {{"id", "aaaaaaaa-0000-4000-8000-0000000000e1"}, {"title", "Standup"}};
    // "task-3" does not parse as a UUID. That row is skipped while its neighbours are kept, so
    // three rows give two tasks.
    auto brokenId = taskRow("task-3", lowerId.toStdString());
    backend.on("GET", tasksPath, ScriptedReply::json(200, {ordinaryRow, brokenId, holderRow}));

    const TaskList list = runTask(gateway.fetchTasks(false));

    const RecordedRequest request = backend.requests().value(0);
    // The user id fills both halves of the or filter, own tasks and assigned ones. Sorting by id
    // after the day gives tasks of the same day a fixed order, without which pages taken by offset
    // could repeat or miss rows.
    EXPECT_EQ(queryOf(request), QStringLiteral("select=*,journal_entries(id,title,tags,project_id)"
                                               "&or=(user_id.eq.%1,assigned_to_user_id.eq.%1)"
                                               "&order=scheduled_date.asc.nullslast,id.asc&offset=0&limit=1000")
                                    .arg(QString::fromLatin1(lowerId)));
    ASSERT_EQ(list.tasks.size(), 2);
    EXPECT_EQ(list.contexts.size(), 2);
    const JournalTask &assigned = list.tasks[1];
    EXPECT_EQ(assigned.ownerUserId, QUuid::fromString(u"99999999-0000-4000-8000-000000000001"));
    // The reply has microseconds, but QDateTime holds milliseconds, so .123456 becomes 123.
    EXPECT_EQ(assigned.createdAt, QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 123), Qt::UTC));
    // For the tagged note the context has the project only: neither the note's id nor its title
    // "Projects" is passed on.
    EXPECT_EQ(list.contexts.value(assigned.id), (TaskContext{projectId, std::nullopt, std::nullopt}));
    // An ordinary note gives the reverse, its id and title with no project.
    EXPECT_EQ(list.contexts.value(taskId),
              (TaskContext{std::nullopt, list.tasks[0].entryId, QStringLiteral("Standup")}));
}

TEST_F(TaskGatewayTest, readsAskForExactlyTheseQueries)
{
    signIn();
    // An empty array serves all four reads. Each list read stops after its first page, so four
    // calls make four requests.
    backend.on("GET", tasksPath, ScriptedReply::json(200, nlohmann::ordered_json::array()));
    const QString user = QString::fromLatin1(lowerId);

    runTask(gateway.fetchTasks(true));
    runTask(gateway.fetchOwnTasks(false));
    runTask(gateway.fetchOwnTasks(true));
    // No matching row is an empty answer here, not an error.
    EXPECT_FALSE(runTask(gateway.fetchTask(taskId)));

    // The flag adds the added_to_todo_list filter and changes nothing else. The fetchOwnTasks
    // queries drop both the embedded note and the assigned half of the user filter.
    const QStringList expected{
        QStringLiteral("select=*,journal_entries(id,title,tags,project_id)&or=(user_id.eq.%1,assigned_to_user_id.eq.%1)"
                       "&added_to_todo_list=eq.true&order=scheduled_date.asc.nullslast,id.asc&offset=0&limit=1000")
            .arg(user),
        QStringLiteral("select=*&user_id=eq.%1&order=scheduled_date.asc.nullslast,id.asc&offset=0&limit=1000").arg(user),
        QStringLiteral("select=*&user_id=eq.%1&added_to_todo_list=eq.true&order=scheduled_date.asc.nullslast,id.asc"
                       "&offset=0&limit=1000")
            .arg(user),
        QStringLiteral("select=*&id=eq.6f1c2d3e-0000-4000-8000-0000000000c1&limit=1"),
    };
    // Has to be an ASSERT, because the loop below indexes the requests by the expected count.
    ASSERT_EQ(backend.requests().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(queryOf(backend.requests()[i]), expected[i]) << i;
}

TEST_F(TaskGatewayTest, signedOutReadsAnswerEmptyWithoutARequest)
{
    const TaskList list = runTask(gateway.fetchTasks(false));
    EXPECT_TRUE(list.tasks.isEmpty());
    EXPECT_TRUE(list.contexts.isEmpty());
    EXPECT_TRUE(runTask(gateway.fetchOwnTasks(false)).isEmpty());
    // This one is empty because no ids were asked for, not because of the missing sign-in: the
    // test of fetchUserInfos further down gets its answer without signing in.
    EXPECT_TRUE(runTask(gateway.fetchUserInfos({})).isEmpty());
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(TaskGatewayTest, aReplyThatDoesNotDecodeFailsTheWholeRead)
{
    signIn();
    auto row = taskRow("6f1c2d3e-0000-4000-8000-0000000000c1", lowerId.toStdString());
    // A null where a bool is required fails the read as a whole, unlike the malformed id above,
    // which costs only its own row.
    row["is_completed"] = nullptr;
    // array() is spelled out because braces around a single JSON value may be taken as that value
    // itself instead of a list of one.
    backend.on("GET", tasksPath, ScriptedReply::json(200, nlohmann::ordered_json::array({row})));
    EXPECT_TRUE(errorOf<JsonDecodingError>(gateway.fetchTasks(false)));
}

TEST_F(TaskGatewayTest, fetchUserInfosNamesPeopleFromTheirProfiles)
{
    // The four entries cover the name rules in turn: a full name is used as it is, an empty one
    // gives way to the email, a null one with no email becomes "Unknown", and an entry whose id is
    // not a UUID is left out.
    backend.on("POST", "/rest/v1/rpc/get_user_infos",
               ScriptedReply::json(200, {{{"id", "11111111-0000-4000-8000-000000000001"}, {"full_name", "Ada Lovelace"},
                                          {"email", "ada@example.com"}, {"avatar_url", "https://x.test/a.png"}},
                                         {{"id", "22222222-0000-4000-8000-000000000002"}, {"full_name", ""},
                                          {"email", "bob@example.com"}},
                                         {{"id", "33333333-0000-4000-8000-000000000003"}, {"full_name", nullptr}},
                                         {{"id", "not-a-uuid"}, {"full_name", "Ghost"}}}));
    const QUuid ada = QUuid::fromString(u"11111111-0000-4000-8000-000000000001");
    const QUuid bob = QUuid::fromString(u"22222222-0000-4000-8000-000000000002");
    const QUuid nobody = QUuid::fromString(u"33333333-0000-4000-8000-000000000003");

    const QHash<QUuid, SharedUserInfo> infos = runTask(gateway.fetchUserInfos({ada, bob, nobody}));

    const nlohmann::ordered_json params = backend.requests().value(0).json();
    ASSERT_TRUE(params.contains("p_user_ids"));
    // Collected into a set so the order in which the ids were sent does not matter.
    std::set<std::string> sent(params["p_user_ids"].begin(), params["p_user_ids"].end());
    EXPECT_EQ(sent, (std::set<std::string>{"11111111-0000-4000-8000-000000000001", "22222222-0000-4000-8000-000000000002",
                                           "33333333-0000-4000-8000-000000000003"}));
    ASSERT_EQ(infos.size(), 3);
    // The reply has no initials; "AL" is derived from "Ada Lovelace".
    EXPECT_EQ(infos.value(ada),
              (SharedUserInfo{ada, QStringLiteral("AL"), QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.com"),
                              QStringLiteral("https://x.test/a.png")}));
    EXPECT_EQ(infos.value(bob).name, u"bob@example.com");
    EXPECT_EQ(infos.value(nobody).name, u"Unknown");
}

// ---- writes ---------------------------------------------------------------------------------------

JournalTask writableTask()
{
    // Shared by the insert, update and upsert cases. The unset description and entry must be
    // absent from the body rather than null, and minimal is written as "low". insertTask also
    // sends was_auto_added, which the two entry task writes leave out.
    JournalTask task;
    task.id = taskId;
    task.title = QStringLiteral("Stand-alone");
    task.priority = TaskPriority::minimal;
    task.scheduledDate = QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC);
    return task;
}

// One write and the single request it must cause. The call takes the gateway as an argument
// because the cases are created before a fixture, and with it a gateway, exists.
struct WriteCase
{
    // Becomes part of the test's name, so it must be unique and use only characters that
    // GoogleTest accepts there.
    const char *name;
    std::function<QCoro::Task<>(TaskGateway &)> call;
    QByteArray method;
    const char *query;
    // An empty string differs from nullptr: the request is sent, but without a body, as for the
    // delete.
    const char *body; // nullptr: no request at all
    // The header only has to contain this text, so it may list further preferences.
    const char *prefer = "return=representation";
};

class TaskWrites : public TaskGatewayTest, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(TaskWrites, sendsExactlyThisRequest)
{
    const WriteCase &c = GetParam();
    // The 640 ms are there to be cut off: completed_at is expected as 09:15:27Z, where rounding
    // would give 09:15:28Z. The clock must be set before the call reads it.
    clock.advanceTo(QDateTime(QDate(2026, 3, 4), QTime(9, 15, 27, 640), Qt::UTC));
    // An update hears back the row it changed.
    backend.on(c.method.isEmpty() ? QByteArray("PATCH") : c.method, tasksPath,
               ScriptedReply::json(200, nlohmann::ordered_json::array({{{"id", "6f1c2d3e-0000-4000-8000-0000000000c1"}}})));
    runTask(c.call(gateway));
    // With nothing to send, the call must still complete normally and leave the backend untouched.
    if (!c.body) {
        EXPECT_TRUE(backend.requests().isEmpty());
        return;
    }
    ASSERT_EQ(backend.requests().size(), 1);
    const RecordedRequest &request = backend.requests().first();
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.path, tasksPath);
    EXPECT_EQ(queryOf(request), QString::fromUtf8(c.query));
    // Compares the dumped text, so key order, explicit nulls and number format all count. An empty
    // body is compared as an empty string and not parsed.
    EXPECT_EQ(request.body.isEmpty() ? std::string() : request.json().dump(), std::string(c.body));
    EXPECT_TRUE(request.header("Prefer").contains(c.prefer)) << request.header("Prefer").toStdString();
}

// The inserts receive their owner as an argument, and the write tests do not sign in.
const QUuid user = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB");
// Used by the delete, which filters by id and has no select part.
constexpr auto idFilter = "id=eq.6f1c2d3e-0000-4000-8000-0000000000c1";
// An update asks for the ids of the rows it changed.
constexpr auto changedIdFilter = "id=eq.6f1c2d3e-0000-4000-8000-0000000000c1&select=id";

// Two pairs are worth reading side by side. Reopening sends is_completed alone and leaves
// completed_at out, where completing sets both. updateTaskCompletion sends the same body as
// setTaskCompleted but writes the id in upper case.
INSTANTIATE_TEST_SUITE_P(
    Calls, TaskWrites,
    ::testing::Values(
        WriteCase{"complete", [](TaskGateway &g) { return g.setTaskCompleted(taskId, true); }, "PATCH", changedIdFilter,
                  R"({"is_completed":true,"completed_at":"2026-03-04T09:15:27Z"})"},
        WriteCase{"reopen", [](TaskGateway &g) { return g.setTaskCompleted(taskId, false); }, "PATCH", changedIdFilter,
                  R"({"is_completed":false})"},
        WriteCase{"completionByUpperCaseId", [](TaskGateway &g) { return g.updateTaskCompletion(taskId, true); }, "PATCH",
                  "id=eq.6F1C2D3E-0000-4000-8000-0000000000C1&select=id",
                  R"({"is_completed":true,"completed_at":"2026-03-04T09:15:27Z"})"},
        WriteCase{"quadrant", [](TaskGateway &g) { return g.setTaskQuadrant(taskId, EisenhowerQuadrant::q3); }, "PATCH",
                  changedIdFilter, R"({"eisenhower_quadrant":"delegate"})"},
        WriteCase{"todoList", [](TaskGateway &g) { return g.setTaskOnTodoList(taskId, true); }, "PATCH", changedIdFilter,
                  R"({"added_to_todo_list":true})"},
        WriteCase{"updateEverything",
                  [](TaskGateway &g) {
                      // 00:30 on 5 March at UTC+2 is 22:30 on 4 March in UTC, and the UTC day is
                      // the one written: 2026-03-04.
                      return g.updateTask(taskId, QStringLiteral("New"), FieldChange<QString>(QStringLiteral("Desc")),
                                          QDateTime(QDate(2026, 3, 5), QTime(0, 30), Qt::OffsetFromUTC, 7200),
                                          TaskPriority::minimal, FieldChange<QUuid>(projectId));
                  },
                  "PATCH", changedIdFilter,
                  R"({"title":"New","description":"Desc","scheduled_date":"2026-03-04","priority":"low",)"
                  R"("project_id":"bbbbbbbb-0000-4000-8000-0000000000f1"})"},
        WriteCase{"updateClearsWithNull",
                  [](TaskGateway &g) {
                      // std::nullopt leaves a field out of the body, while clearedField sends it
                      // as null. Mixing them up would either keep an old value or wipe one.
                      return g.updateTask(taskId, std::nullopt, clearedField<QString>(), std::nullopt, std::nullopt,
                                          clearedField<QUuid>());
                  },
                  "PATCH", changedIdFilter, R"({"description":null,"project_id":null})"},
        WriteCase{"updateNothingSendsNothing",
                  [](TaskGateway &g) {
                      // With no field to change the body would be empty, so the request is skipped
                      // altogether.
                      return g.updateTask(taskId, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
                  },
                  "PATCH", changedIdFilter, nullptr},
        WriteCase{"rankOnly", [](TaskGateway &g) { return g.setTaskSchedule(taskId, std::nullopt, 1.5); }, "PATCH",
                  changedIdFilter, R"({"list_rank":1.5})"},
        WriteCase{"rankAndDay",
                  [](TaskGateway &g) {
                      // The rank stays a floating point number in the JSON, so 1024 is written as
                      // 1024.0.
                      return g.setTaskSchedule(taskId, QDateTime(QDate(2026, 3, 6), QTime(0, 0), Qt::UTC), 1024.0);
                  },
                  "PATCH", changedIdFilter, R"({"list_rank":1024.0,"scheduled_date":"2026-03-06"})"},
        WriteCase{"insert", [](TaskGateway &g) { return g.insertTask(writableTask(), user); }, "POST", "",
                  R"({"id":"6f1c2d3e-0000-4000-8000-0000000000c1","user_id":"2b5a1c9e-0000-4000-8000-0000000000ab",)"
                  R"("title":"Stand-alone","priority":"low","order":0,"is_completed":false,"added_to_todo_list":false,)"
                  R"("scheduled_date":"2026-03-05","was_auto_added":false})",
                  "return=minimal"},
        WriteCase{"delete", [](TaskGateway &g) { return g.deleteTask(taskId); }, "DELETE", idFilter, ""},
        WriteCase{"insertEntryTask", [](TaskGateway &g) { return g.insertEntryTask(writableTask(), user); }, "POST", "",
                  R"({"id":"6f1c2d3e-0000-4000-8000-0000000000c1","user_id":"2b5a1c9e-0000-4000-8000-0000000000ab",)"
                  R"("title":"Stand-alone","priority":"low","order":0,"is_completed":false,"added_to_todo_list":false,)"
                  R"("scheduled_date":"2026-03-05"})",
                  "return=minimal"},
        WriteCase{"updateEntryTask",
                  [](TaskGateway &g) {
                      // Only the differences between the two tasks are sent. The title changed and
                      // the description went from text to nothing, hence a new title and a null;
                      // priority and day are equal and stay out.
                      JournalTask before = writableTask();
                      before.title = QStringLiteral("Stand-alone, as read");
                      before.description = QStringLiteral("Gone now");
                      return g.updateEntryTask(writableTask(), before, user);
                  },
                  "PATCH", changedIdFilter, R"({"title":"Stand-alone","description":null})"},
        WriteCase{"upsertEntryTask", [](TaskGateway &g) { return g.upsertEntryTask(writableTask(), user); }, "POST", "",
                  R"({"id":"6f1c2d3e-0000-4000-8000-0000000000c1","user_id":"2b5a1c9e-0000-4000-8000-0000000000ab",)"
                  R"("title":"Stand-alone","priority":"low","order":0,"is_completed":false,"added_to_todo_list":false,)"
                  R"("scheduled_date":"2026-03-05"})",
                  "resolution=merge-duplicates"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TaskGatewayTest, setListRanksStopsAtTheFirstFailure)
{
    nlohmann::ordered_json conflict{{"code", "23503"}, {"message", "violates foreign key"}};
    int calls = 0;
    // Counts the requests and refuses the second with a foreign key violation. The other replies
    // name a row, which tells the gateway that its update changed something.
    backend.on("PATCH", tasksPath, [&](const RecordedRequest &) {
        return ++calls == 2 ? ScriptedReply::json(409, conflict)
                            : ScriptedReply::json(200, nlohmann::ordered_json::array({{{"id", "x"}}}));
    });
    const QUuid second = QUuid::fromString(u"6F1C2D3E-0000-4000-8000-0000000000C2");
    const QUuid third = QUuid::fromString(u"6F1C2D3E-0000-4000-8000-0000000000C3");

    // The ranks go out one request at a time. After the second fails the third is never sent, and
    // nothing is sent to undo the first, so a caller can be left with part of the list written.
    const std::optional<BackendError> error =
        errorOf<BackendError>(gateway.setListRanks({{taskId, 1.0}, {second, 2.0}, {third, 3.0}}));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), u"23503");
    ASSERT_EQ(backend.requests().size(), 2);
    EXPECT_EQ(queryOf(backend.requests()[1]), u"id=eq.6f1c2d3e-0000-4000-8000-0000000000c2&select=id");
    // An empty list succeeds without a request, so the count stays at 2.
    runTask(gateway.setListRanks({}));
    EXPECT_EQ(backend.requests().size(), 2);
}

TEST_F(TaskGatewayTest, aDuplicateInsertPassesTheDatabaseErrorThrough)
{
    // 23505 is PostgreSQL's unique violation. A plain insert reports it with both code and HTTP
    // status; merging with an existing row is asked for only by upsertEntryTask, through its
    // Prefer header.
    backend.on("POST", tasksPath, ScriptedReply::json(409, {{"code", "23505"}, {"message", "duplicate key"}}));
    const std::optional<BackendError> error = errorOf<BackendError>(gateway.insertTask(writableTask(), user));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), u"23505");
    EXPECT_EQ(error->status(), 409);
}

} // namespace
} // namespace quorvel::test
